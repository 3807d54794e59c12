#pragma once

// PNG files of the layouts Qt's writer never makes, written with libpng in
// the test: grey with alpha, palettes with transparency, 16-bit samples,
// transparent key colours, Adam7 interlacing and an embedded ICC profile.

#include "OrientedFixtures.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <csetjmp>
#include <png.h>

#include <vector>

namespace pixolt::test {

struct PngLayout {
    int colourType; // PNG_COLOR_TYPE_...
    int bitDepth;   // 8 or 16; a palette is always 8
    // A tRNS chunk: the palette's alpha, or for grey and RGB the key colour
    // of the picture's first pixel.
    bool transparency = false;
    bool interlaced = false;
};

// Samples of a 16-bit file carry low bytes of their own, so that the scaling
// to 8 bits has work to do.
inline void PutSample(std::vector<png_byte>& row, int bitDepth, int value8, int x, int y) {
    row.push_back(png_byte(value8));
    if (bitDepth == 16) row.push_back(png_byte((x * 7 + y * 3) & 0xFF));
}

inline void AppendBytes(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

inline void FlushNothing(png_structp) {}

// libpng jumps back here on an error; the caller's vectors stay alive.
inline bool WriteSteps(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// `picture` (straight alpha) in `layout`, with `profile` in an iCCP chunk
// when given. A palette takes the picture's distinct colours (at most 256).
// Empty when libpng refuses.
inline QByteArray PngInLayout(const QImage& picture, const PngLayout& layout,
                              const QByteArray& profile = {}) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    const int type = layout.colourType;
    const bool grey = !(type & PNG_COLOR_MASK_COLOR);
    const bool alpha = type & PNG_COLOR_MASK_ALPHA;
    QList<QRgb> palette;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = argb.pixel(x, y);
            std::vector<png_byte>& row = rows[size_t(y)];
            if (type == PNG_COLOR_TYPE_PALETTE) {
                const QRgb entry = layout.transparency ? c : (c | 0xFF000000u);
                qsizetype index = palette.indexOf(entry);
                if (index < 0) {
                    index = palette.size();
                    palette.append(entry);
                }
                row.push_back(png_byte(index));
                continue;
            }
            if (grey) {
                PutSample(row, layout.bitDepth, qGray(c), x, y);
            } else {
                PutSample(row, layout.bitDepth, qRed(c), x, y);
                PutSample(row, layout.bitDepth, qGreen(c), x, y);
                PutSample(row, layout.bitDepth, qBlue(c), x, y);
            }
            if (alpha) PutSample(row, layout.bitDepth, qAlpha(c), x, y);
        }
    }
    if (palette.size() > 256) return {};

    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), layout.bitDepth, type,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (QRgb c : palette) {
        colours.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        alphas.push_back(png_byte(qAlpha(c)));
    }
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        if (layout.transparency)
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (layout.transparency) {
        // The key is compared with the samples as stored, 16 bits included.
        const auto sample = [&](int offset) {
            const png_byte* p = rows[0].data() + offset * (layout.bitDepth / 8);
            return png_uint_16(layout.bitDepth == 16 ? (p[0] << 8 | p[1]) : p[0]);
        };
        png_color_16 key{};
        if (grey) {
            key.gray = sample(0);
        } else {
            key.red = sample(0);
            key.green = sample(1);
            key.blue = sample(2);
        }
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (!profile.isEmpty())
        png_set_iCCP(png, info, "ICC", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(profile.constData()),
                     png_uint_32(profile.size()));
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    const bool written = WriteSteps(png, info, pointers.data());
    png_destroy_write_struct(&png, &info);
    return written ? out : QByteArray();
}

// A picture of every alpha value and many colours: each column has its own
// alpha (0 at the left, 255 at the right, both several times), each row its
// own colours.
inline QImage AlphaRamp(int w = 96, int h = 40) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + y * 11) % 256, (y * 59 + x) % 256, (x * y * 13) % 256,
                                 qBound(0, (x - 8) * 255 / (w - 17), 255)));
    return image;
}

// Flat patches of 8 x 8 pixels, few enough colours for a palette; the
// patches of the first row are half transparent, those of the second fully.
inline QImage PalettePatches(int w = 96, int h = 40) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = x / 8, py = y / 8;
            const int a = py == 0 ? 128 : py == 1 ? 0 : 255;
            image.setPixel(x, y, qRgba(px * 21, py * 50 + 20, (px * py * 17) % 256, a));
        }
    return image;
}

} // namespace pixolt::test
