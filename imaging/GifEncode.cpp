// GIF encoding: libimagequant makes a palette of at most 256 colours for the
// picture and maps it with dithering; giflib writes the file. GIF knows only
// fully transparent and fully opaque pixels: alpha below 128 becomes the one
// transparent index, everything else is drawn opaque in its own colour.

#include "imaging/EncodeSupport.h"
#include "imaging/LiqHandles.h"

#include <QIODevice>

#include <gif_lib.h>
#include <libimagequant.h>

#include <climits>
#include <memory>
#include <vector>

namespace pixolt::encode {

namespace {

struct GifMapDeleter {
    void operator()(ColorMapObject* p) const { GifFreeMapObject(p); }
};

int WriteData(GifFileType* gif, const GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 n = device->write(reinterpret_cast<const char*>(data), length);
    return n < 0 ? 0 : static_cast<int>(n);
}

QString GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("giflib error %1").arg(code);
}

// The picture quantised: one palette index a pixel, the palette, and the
// transparent index (-1 when every pixel is opaque).
struct Indexed {
    std::vector<GifPixelType> pixels;
    std::vector<liq_color> palette;
    int transparent = -1;
};

int Distance(const liq_color& a, const uchar* rgba) {
    const int dr = a.r - rgba[0], dg = a.g - rgba[1], db = a.b - rgba[2];
    return dr * dr + dg * dg + db * db;
}

bool Quantize(const QImage& frame, Indexed* out, QString* error) {
    // Straight RGBA bytes, with alpha made binary: transparent pixels all the
    // same colour, so that they share one palette entry.
    QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return *error = QStringLiteral("not enough memory"), false;
    const int w = rgba.width(), h = rgba.height();
    bool anyTransparent = false;
    std::vector<void*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        uchar* p = rgba.scanLine(y);
        rows[y] = p;
        for (int x = 0; x < w; ++x, p += 4) {
            if (p[3] < 128) {
                p[0] = p[1] = p[2] = p[3] = 0;
                anyTransparent = true;
            } else {
                p[3] = 255;
            }
        }
    }

    LiqAttr attr(liq_attr_create());
    if (!attr) return *error = QStringLiteral("not enough memory"), false;
    // Room for the transparent entry in any case.
    liq_set_max_colors(attr.get(), anyTransparent ? 255 : 256);
    LiqImage image(liq_image_create_rgba_rows(attr.get(), rows.data(), w, h, 0));
    if (!image) return *error = QStringLiteral("cannot quantise the picture"), false;
    liq_result* rawResult = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult)
        return *error = QStringLiteral("cannot make a palette for the picture"), false;
    LiqResult result(rawResult);
    liq_set_dithering_level(result.get(), 1.0f);

    out->pixels.resize(static_cast<size_t>(w) * h);
    if (liq_write_remapped_image(result.get(), image.get(), out->pixels.data(),
                                 out->pixels.size()) != LIQ_OK)
        return *error = QStringLiteral("cannot map the picture to its palette"), false;
    const liq_palette* palette = liq_get_palette(result.get());
    out->palette.assign(palette->entries, palette->entries + palette->count);

    // One transparent entry; every transparent pixel on it, no opaque one.
    std::vector<bool> clear(out->palette.size());
    for (size_t i = 0; i < out->palette.size(); ++i) {
        clear[i] = out->palette[i].a < 128;
        if (clear[i] && out->transparent < 0) out->transparent = int(i);
    }
    if (anyTransparent && out->transparent < 0) {
        out->transparent = int(out->palette.size());
        out->palette.push_back({0, 0, 0, 0});
        clear.push_back(true);
    }
    for (int y = 0; y < h; ++y) {
        const uchar* p = static_cast<const uchar*>(rows[y]);
        GifPixelType* index = out->pixels.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x, p += 4) {
            if (p[3] == 0) {
                index[x] = GifPixelType(out->transparent);
            } else if (clear[index[x]]) {
                int best = -1, bestDistance = INT_MAX;
                for (size_t i = 0; i < out->palette.size(); ++i) {
                    if (clear[i]) continue;
                    const int d = Distance(out->palette[i], p);
                    if (d < bestDistance) best = int(i), bestDistance = d;
                }
                index[x] = GifPixelType(best < 0 ? 0 : best);
            }
        }
    }
    return true;
}

} // namespace

bool EncodeGif(const QImage& frame, QIODevice& out, QString* error) {
    if (frame.width() > 65535 || frame.height() > 65535) {
        *error = QStringLiteral("%1 x %2 pixels is beyond GIF's limit of 65535 a side")
                     .arg(frame.width())
                     .arg(frame.height());
        return false;
    }
    Indexed indexed;
    if (!Quantize(frame, &indexed, error)) return false;

    // A GIF colour table has a power-of-two size, at least 2.
    int tableSize = 2;
    while (tableSize < int(indexed.palette.size()))
        tableSize *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(tableSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < indexed.palette.size(); ++i)
        colours[i] = {indexed.palette[i].r, indexed.palette[i].g, indexed.palette[i].b};
    std::unique_ptr<ColorMapObject, GifMapDeleter> map(GifMakeMapObject(tableSize, colours.data()));
    if (!map) return *error = QStringLiteral("not enough memory"), false;

    int code = 0;
    GifFileType* gif = EGifOpen(&out, WriteData, &code);
    if (!gif) return *error = GifError(code), false;
    const int w = frame.width(), h = frame.height();
    bool ok = true;
    if (indexed.transparent >= 0) {
        EGifSetGifVersion(gif, true); // transparency needs GIF89a
    }
    ok = EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) == GIF_OK;
    if (ok && indexed.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = indexed.transparent;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, indexed.pixels.data() + size_t(y) * w, w) == GIF_OK;
    if (!ok) code = gif->Error;
    int closeCode = 0;
    if (EGifCloseFile(gif, &closeCode) == GIF_ERROR && ok) {
        ok = false;
        code = closeCode;
    }
    if (!ok) *error = GifError(code);
    return ok;
}

} // namespace pixolt::encode
