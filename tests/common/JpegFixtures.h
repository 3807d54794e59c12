#pragma once

// JPEG files written in the test with libjpeg, so that their layout is
// known: baseline or progressive (libjpeg's standard scan script, whose first
// scan holds every component's DC coefficients), in colour, grey or CMYK,
// with an EXIF block or an ICC profile.

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <vector>

namespace pixolt::test {

enum class JpegColours { Rgb, Grey, Cmyk };

// One row of `picture` as the encoder takes it. CMYK is stored inverted
// with Adobe's marker, as Adobe's programs write it: K from the brightest
// channel, then C, M and Y so that the plain ink formula gives the colour back.
inline void JpegInputRow(const QImage& rgb, int y, JpegColours colours, std::vector<uchar>& row) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
        const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
        switch (colours) {
        case JpegColours::Rgb:
            row[size_t(3 * x)] = uchar(r);
            row[size_t(3 * x + 1)] = uchar(g);
            row[size_t(3 * x + 2)] = uchar(b);
            break;
        case JpegColours::Grey:
            row[size_t(x)] = uchar(qGray(line[x]));
            break;
        case JpegColours::Cmyk: {
            const int k = qMax(1, qMax(r, qMax(g, b)));
            row[size_t(4 * x)] = uchar(qMin(255, r * 255 / k));
            row[size_t(4 * x + 1)] = uchar(qMin(255, g * 255 / k));
            row[size_t(4 * x + 2)] = uchar(qMin(255, b * 255 / k));
            row[size_t(4 * x + 3)] = uchar(k);
            break;
        }
        }
    }
}

// A JPEG of `width` x `height` in `space` (`components` a pixel) at
// `quality`, with `profile` in APP2 markers and `exif` (a whole "Exif\0\0"
// block) in APP1 when they are not empty; `fill(y, row)` writes row y.
template <typename Fill>
QByteArray CompressJpeg(int width, int height, J_COLOR_SPACE space, int components, int quality,
                        bool progressive, const QByteArray& profile, const QByteArray& exif,
                        Fill fill) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outLength = 0;
    jpeg_mem_dest(&cinfo, &out, &outLength);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (!exif.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()),
                          unsigned(exif.size()));
    if (!profile.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(profile.constData()),
                               unsigned(profile.size()));
    std::vector<uchar> row(size_t(width) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        fill(int(cinfo.next_scanline), row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outLength));
    std::free(out);
    return bytes;
}

// `picture` at quality 90, with `profile` and `exif` as above.
inline QByteArray WriteJpeg(const QImage& picture, bool progressive,
                            JpegColours colours = JpegColours::Rgb, const QByteArray& profile = {},
                            const QByteArray& exif = {}) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int components[] = {3, 1, 4};
    const J_COLOR_SPACE spaces[] = {JCS_RGB, JCS_GRAYSCALE, JCS_CMYK};
    return CompressJpeg(
        rgb.width(), rgb.height(), spaces[int(colours)], components[int(colours)], 90, progressive,
        profile, exif, [&](int y, std::vector<uchar>& row) { JpegInputRow(rgb, y, colours, row); });
}

// Where each scan's SOS marker starts. The segments before the first scan
// are walked by their lengths; in entropy-coded data a 0xFF byte is only
// ever followed by 0x00, a restart marker or a real marker.
inline std::vector<qsizetype> ScanStarts(const QByteArray& jpeg) {
    std::vector<qsizetype> starts;
    qsizetype i = 2;
    while (i + 4 <= jpeg.size() && uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) != 0xDA)
        i += 2 + (uchar(jpeg[i + 2]) << 8 | uchar(jpeg[i + 3]));
    for (; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == 0xDA) starts.push_back(i);
    return starts;
}

} // namespace pixolt::test
