// Animated GIF output. Each frame is written as the rectangle that changed
// since the frame before it, the pixels inside it that stayed the same left
// transparent, so the viewer keeps what it shows there and LZW gets long
// runs. The colours: an animation of at most 255 colours in all is written
// with exactly those in one table; one whose frames have at most 255 each
// is written both with a table per frame (exact) and with one quantized
// table, and the smaller kept; any other gets one table that libimagequant
// makes from a sample of the frames. Frames drawn from a GIF are mapped to
// their nearest colours, without dithering: the source's own dither is in
// them, and more noise, changing from frame to frame, breaks LZW's runs, so
// a dithered file is larger and, measured against the frames given, no
// closer to them. Frames of a true-colour source (an animated WebP) are
// dithered, so that their smooth gradients do not turn into bands. The table may have fewer than
// 255 colours where libimagequant reaches kPaletteQuality with fewer: a smaller table means shorter
// codes. One entry is kept back for transparency. Where a frame clears pixels the one before it
// showed, that earlier frame covers the canvas and is disposed to the background, and the frame
// draws all it shows.

#include "imaging/Animation.h"
#include "imaging/LiqHandles.h"

#include <QBuffer>
#include <QIODevice>

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pixolt {

namespace {

constexpr int kMostColours = 255; // one entry of 256 stays for transparency
constexpr int kSampleFrames = 8;
// libimagequant's target quality (0-100, its own scale of the mean error):
// below 100 it stops adding colours once the palette is that close. At 98
// the animated workload's files come out some 3 % smaller than at 100,
// their frames still far closer to the ones given than other writers'.
constexpr int kPaletteQuality = 98;

// A frame's pixels as R, G, B, A bytes in one word each, alpha made binary:
// GIF shows a pixel or does not; every transparent pixel is the word 0.
using Pixels = std::vector<quint32>;

bool Opaque(quint32 p) {
    return p != 0;
}

Pixels Binary(const QImage& frame) {
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width(), h = rgba.height();
    Pixels out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* p = rgba.constScanLine(y);
        quint32* o = out.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x, p += 4) {
            if (p[3] < 128) {
                o[x] = 0;
            } else {
                uchar b[4] = {p[0], p[1], p[2], 255};
                std::memcpy(&o[x], b, 4);
            }
        }
    }
    return out;
}

// The opaque colours of `pixels` into `set`; false once there are more
// than kMostColours.
bool CollectColours(const Pixels& pixels, std::unordered_map<quint32, int>& set) {
    for (quint32 p : pixels) {
        if (!Opaque(p)) continue;
        if (set.emplace(p, 0).second && int(set.size()) > kMostColours) return false;
    }
    return true;
}

struct Colour {
    uchar r, g, b;
};

Colour ColourOf(quint32 p) {
    uchar b[4];
    std::memcpy(b, &p, 4);
    return {b[0], b[1], b[2]};
}

// A colour table and how pixels find their entry in it: exactly (a table of
// the colours there are), or through libimagequant's mapping.
struct Table {
    std::vector<Colour> colours;
    int transparent = -1;
    std::unordered_map<quint32, int> exact; // empty: mapped by `quantized`
    LiqResult quantized;
};

void AddTransparent(Table& table) {
    table.transparent = int(table.colours.size());
    table.colours.push_back({0, 0, 0});
}

Table ExactTable(std::unordered_map<quint32, int>& set) {
    Table table;
    for (auto& [pixel, index] : set) {
        index = int(table.colours.size());
        table.colours.push_back(ColourOf(pixel));
    }
    table.exact = std::move(set);
    AddTransparent(table);
    return table;
}

// A rectangle of a frame, and which of its pixels are left as they are
// shown already (written transparent).
struct Patch {
    QRect rect;
    Pixels pixels;
    std::vector<uchar> keep;
    bool Clear(size_t i) const { return keep[i] || !Opaque(pixels[i]); }
};

// The colours a patch draws into `set`; false once there are too many.
bool CollectDrawn(const Patch& patch, std::unordered_map<quint32, int>& set) {
    for (size_t i = 0; i < patch.pixels.size(); ++i) {
        if (patch.Clear(i)) continue;
        if (set.emplace(patch.pixels[i], 0).second && int(set.size()) > kMostColours) return false;
    }
    return true;
}

std::optional<Table> QuantizedTable(liq_attr* attr, const std::vector<const Pixels*>& sample,
                                    int width, float dithering, QString* error) {
    LiqHistogram histogram(liq_histogram_create(attr));
    if (!histogram) return *error = QStringLiteral("not enough memory"), std::nullopt;
    for (const Pixels* pixels : sample) {
        const int height = int(pixels->size() / size_t(width));
        LiqImage image(liq_image_create_rgba(attr, pixels->data(), width, height, 0));
        if (!image || liq_histogram_add_image(histogram.get(), attr, image.get()) != LIQ_OK)
            return *error = QStringLiteral("cannot quantise the animation"), std::nullopt;
    }
    liq_result* raw = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr, &raw) != LIQ_OK || !raw)
        return *error = QStringLiteral("cannot make a palette for the animation"), std::nullopt;
    Table table;
    table.quantized.reset(raw);
    liq_set_dithering_level(raw, dithering);
    const liq_palette* palette = liq_get_palette(raw);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        if (c.a < 128 && table.transparent < 0) table.transparent = int(i);
        table.colours.push_back({c.r, c.g, c.b});
    }
    if (table.transparent < 0) AddTransparent(table);
    return table;
}

// The indices of a patch in `table`: transparent pixels on its transparent
// entry, every other one on an opaque entry.
bool MapPatch(liq_attr* attr, Table& table, const Patch& patch, std::vector<GifPixelType>& out,
              QString* error) {
    const size_t n = patch.pixels.size();
    out.resize(n);
    if (!table.quantized) {
        for (size_t i = 0; i < n; ++i)
            out[i] =
                GifPixelType(patch.Clear(i) ? table.transparent : table.exact.at(patch.pixels[i]));
        return true;
    }
    LiqImage image(liq_image_create_rgba(attr, patch.pixels.data(), patch.rect.width(),
                                         patch.rect.height(), 0));
    if (!image ||
        liq_write_remapped_image(table.quantized.get(), image.get(), out.data(), n) != LIQ_OK)
        return *error = QStringLiteral("cannot map the animation to its palette"), false;
    for (size_t i = 0; i < n; ++i) {
        const quint32 p = patch.pixels[i];
        if (patch.Clear(i)) {
            out[i] = GifPixelType(table.transparent);
        } else if (out[i] == table.transparent) {
            const Colour c = ColourOf(p);
            int best = 0, bestDistance = INT_MAX;
            for (int k = 0; k < int(table.colours.size()); ++k) {
                if (k == table.transparent) continue;
                const int dr = table.colours[k].r - c.r, dg = table.colours[k].g - c.g,
                          db = table.colours[k].b - c.b;
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestDistance) best = k, bestDistance = d;
            }
            out[i] = GifPixelType(best);
        }
    }
    return true;
}

struct GifMapDeleter {
    void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};
using GifMap = std::unique_ptr<ColorMapObject, GifMapDeleter>;

GifMap MakeMap(const Table& table) {
    int size = 2;
    while (size < int(table.colours.size()))
        size *= 2;
    std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < table.colours.size(); ++i)
        colours[i] = {table.colours[i].r, table.colours[i].g, table.colours[i].b};
    return GifMap(GifMakeMapObject(size, colours.data()));
}

int WriteData(GifFileType* gif, const GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 n = device->write(reinterpret_cast<const char*>(data), length);
    return n < 0 ? 0 : static_cast<int>(n);
}

QString GifErrorText(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("giflib error %1").arg(code);
}

QRect Bounds(const Pixels& pixels, int width, const auto& counts) {
    const int height = int(pixels.size() / size_t(width));
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!counts(size_t(y) * width + x)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return QRect(0, 0, 1, 1); // GIF has no empty frame
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// How the frames are written: their patches and disposals, worked out from
// the pixels alone, the same for every colour table.
struct Plan {
    std::vector<Patch> patches;
    std::vector<int> disposal;
};

Plan MakePlan(const std::vector<Pixels>& frames, int width) {
    Plan plan;
    const size_t n = frames.size();
    plan.patches.resize(n);
    plan.disposal.assign(n, DISPOSE_DO_NOT);
    const QRect whole(0, 0, width, int(frames.front().size() / size_t(width)));
    // A frame that clears a pixel its predecessor shows needs that one disposed.
    for (size_t i = 1; i < n; ++i) {
        const Pixels &a = frames[i - 1], &b = frames[i];
        for (size_t k = 0; k < a.size(); ++k) {
            if (Opaque(a[k]) && !Opaque(b[k])) {
                plan.disposal[i - 1] = DISPOSE_BACKGROUND;
                break;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Pixels& now = frames[i];
        const bool fresh = i == 0 || plan.disposal[i - 1] == DISPOSE_BACKGROUND;
        QRect rect;
        if (plan.disposal[i] == DISPOSE_BACKGROUND || i == 0)
            rect = whole;
        else if (fresh)
            rect = Bounds(now, width, [&](size_t k) { return Opaque(now[k]); });
        else
            rect = Bounds(now, width, [&](size_t k) { return now[k] != frames[i - 1][k]; });
        Patch& patch = plan.patches[i];
        patch.rect = rect;
        patch.pixels.resize(size_t(rect.width()) * rect.height());
        patch.keep.assign(patch.pixels.size(), 0);
        for (int y = 0; y < rect.height(); ++y) {
            const size_t from = size_t(rect.top() + y) * width + rect.left();
            const size_t to = size_t(y) * rect.width();
            for (int x = 0; x < rect.width(); ++x) {
                const quint32 p = now[from + x];
                patch.pixels[to + x] = p;
                patch.keep[to + x] = !fresh && p == frames[i - 1][from + x];
            }
        }
    }
    return plan;
}

// Writes the file: one table for all (`global`), or one per frame.
QByteArray Write(const Animation& animation, const Plan& plan, liq_attr* attr, Table* global,
                 std::vector<Table>* perFrame, QString* error) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    int code = 0;
    GifFileType* gif = EGifOpen(&out, WriteData, &code);
    if (!gif) return *error = GifErrorText(code), QByteArray();
    EGifSetGifVersion(gif, true);
    const QSize size = animation.Size();
    GifMap screenMap = global ? MakeMap(*global) : GifMap();
    bool ok = EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, screenMap.get()) == GIF_OK;
    if (ok && animation.loopCount != 1) {
        const int repeats = animation.loopCount == 0 ? 0 : std::min(animation.loopCount - 1, 65535);
        const GifByteType loop[3] = {1, GifByteType(repeats & 0xFF), GifByteType(repeats >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    std::vector<GifPixelType> indices;
    for (size_t i = 0; ok && i < plan.patches.size(); ++i) {
        Table& table = global ? *global : (*perFrame)[i];
        const Patch& patch = plan.patches[i];
        if (!MapPatch(attr, table, patch, indices, error)) {
            EGifCloseFile(gif, nullptr);
            return {};
        }
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = plan.disposal[i];
        gcb.UserInputFlag = false;
        gcb.DelayTime = std::clamp((animation.frames[i].delayMs + 5) / 10, 1, 65535);
        gcb.TransparentColor = table.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
        GifMap local = global ? GifMap() : MakeMap(table);
        const QRect r = patch.rect;
        ok = ok && EGifPutImageDesc(gif, r.left(), r.top(), r.width(), r.height(), false,
                                    local.get()) == GIF_OK;
        for (int y = 0; ok && y < r.height(); ++y)
            ok = EGifPutLine(gif, indices.data() + size_t(y) * r.width(), r.width()) == GIF_OK;
    }
    if (!ok) code = gif->Error;
    int closeCode = 0;
    if (EGifCloseFile(gif, &closeCode) == GIF_ERROR && ok) {
        ok = false;
        code = closeCode;
    }
    if (!ok) return *error = GifErrorText(code), QByteArray();
    return bytes;
}

} // namespace

QByteArray EncodeGifAnimation(const Animation& animation, QString* error) {
    const QSize size = animation.Size();
    if (animation.frames.empty() || size.isEmpty())
        return *error = QStringLiteral("there is no picture to write"), QByteArray();
    if (size.width() > 65535 || size.height() > 65535)
        return *error = QStringLiteral("%1 x %2 pixels is beyond GIF's limit of 65535 a side")
                            .arg(size.width())
                            .arg(size.height()),
               QByteArray();
    std::vector<Pixels> frames;
    frames.reserve(animation.frames.size());
    for (const AnimationFrame& f : animation.frames) {
        if (f.image.size() != size)
            return *error = QStringLiteral("the frames differ in size"), QByteArray();
        frames.push_back(Binary(f.image));
    }
    const Plan plan = MakePlan(frames, size.width());

    LiqAttr attr(liq_attr_create());
    if (!attr) return *error = QStringLiteral("not enough memory"), QByteArray();
    liq_set_max_colors(attr.get(), kMostColours);
    liq_set_quality(attr.get(), 0, kPaletteQuality);

    std::unordered_map<quint32, int> all;
    bool few = true;
    for (const Pixels& f : frames)
        if (!(few = CollectColours(f, all))) break;
    if (few) {
        Table table = ExactTable(all);
        return Write(animation, plan, attr.get(), &table, nullptr, error);
    }

    // Each frame of few colours: a table per frame is exact; it is kept
    // where it comes out smaller than one quantized table.
    std::vector<Table> perFrame;
    for (size_t i = 0; i < plan.patches.size(); ++i) {
        std::unordered_map<quint32, int> own;
        if (!CollectDrawn(plan.patches[i], own)) {
            perFrame.clear();
            break;
        }
        perFrame.push_back(ExactTable(own));
    }

    std::vector<const Pixels*> sample;
    const size_t n = frames.size();
    const size_t step = std::max<size_t>(1, (n + kSampleFrames - 1) / kSampleFrames);
    for (size_t i = 0; i < n; i += step)
        sample.push_back(&frames[i]);
    std::optional<Table> global = QuantizedTable(attr.get(), sample, size.width(),
                                                 animation.fromPalette ? 0.0f : 1.0f, error);
    if (!global) return {};
    QByteArray one = Write(animation, plan, attr.get(), &*global, nullptr, error);
    if (perFrame.empty() || one.isEmpty()) return one;
    QString perFrameError;
    QByteArray each = Write(animation, plan, attr.get(), nullptr, &perFrame, &perFrameError);
    return !each.isEmpty() && each.size() < one.size() ? each : one;
}

} // namespace pixolt
