// TIFF encoding with libtiff. LZW and no compression keep the picture's
// colours and alpha (8-bit RGB, or RGBA with unassociated alpha; LZW with
// horizontal prediction, which most photos need to shrink at all). The fax
// codecs CCITT Group 3, Group 4 and CCITT run-length code bilevel pictures
// only: the picture is composited onto white and thresholded at half
// brightness into one bit a pixel, 0 white (min-is-white, as fax images are).

#include "imaging/EncodeSupport.h"
#include "imaging/EncoderParameters.h"
#include "imaging/TiffIo.h"

#include <QIODevice>

#include <algorithm>
#include <vector>

namespace pixolt::encode {

namespace {

bool SetCommonTags(TIFF* tif, const QImage& image) {
    return TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width())) &&
           TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height())) &&
           TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
           TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
           TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0) &&
           TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0);
}

bool WriteColour(TIFF* tif, const QImage& frame, uint16_t compression) {
    const bool alpha = HasTransparency(frame);
    // Byte order R, G, B (, A) on every machine. The predictor rewrites rows
    // in place, so the rows must be this function's own copy.
    QImage image = frame.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull()) return false;
    const uint16_t samples = alpha ? 4 : 3;
    if (!SetCommonTags(tif, image) || !TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) ||
        !TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) ||
        !TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) ||
        !TIFFSetField(tif, TIFFTAG_COMPRESSION, compression))
        return false;
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        if (!TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra)) return false;
    }
    if (compression == COMPRESSION_LZW &&
        !TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL))
        return false;
    if (!TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0))) return false;
    for (int y = 0; y < image.height(); ++y)
        if (TIFFWriteScanline(tif, image.scanLine(y), uint32_t(y), 0) < 0) return false;
    return true;
}

bool WriteBilevel(TIFF* tif, const QImage& frame, uint16_t compression) {
    const QImage image = CompositeOnWhite(frame);
    if (image.isNull()) return false;
    if (!SetCommonTags(tif, image) || !TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) ||
        !TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) ||
        !TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) ||
        !TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) ||
        !TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) ||
        !TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)))
        return false;
    std::vector<uint8_t> row(static_cast<size_t>((image.width() + 7) / 8));
    for (int y = 0; y < image.height(); ++y) {
        std::fill(row.begin(), row.end(), 0);
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Rec. 601 luma; darker than half is black (bit 1).
            const QRgb c = in[x];
            const int luma = (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
            if (luma < 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
    }
    return true;
}

} // namespace

bool EncodeTiff(const QImage& frame, quint32 compression, QIODevice& out, QString* error) {
    uint16_t tiffCompression = 0;
    bool bilevel = false;
    switch (compression) {
    case EncoderValueCompressionLZW:
        tiffCompression = COMPRESSION_LZW;
        break;
    case EncoderValueCompressionNone:
        tiffCompression = COMPRESSION_NONE;
        break;
    case EncoderValueCompressionCCITT3:
        tiffCompression = COMPRESSION_CCITTFAX3, bilevel = true;
        break;
    case EncoderValueCompressionCCITT4:
        tiffCompression = COMPRESSION_CCITTFAX4, bilevel = true;
        break;
    case EncoderValueCompressionRle:
        tiffCompression = COMPRESSION_CCITTRLE, bilevel = true;
        break;
    default:
        *error = QStringLiteral("unsupported TIFF compression value %1").arg(compression);
        return false;
    }
    tiff::Client client;
    client.device = &out;
    tiff::TiffHandle tif = tiff::Open(&client, "w");
    bool ok = tif != nullptr;
    if (ok) {
        ok = bilevel ? WriteBilevel(tif.get(), frame, tiffCompression)
                     : WriteColour(tif.get(), frame, tiffCompression);
        ok = ok && TIFFWriteDirectory(tif.get());
        tif.reset();
    }
    if (!ok) *error = client.firstError[0] ? client.Error() : QStringLiteral("write error");
    return ok;
}

} // namespace pixolt::encode
