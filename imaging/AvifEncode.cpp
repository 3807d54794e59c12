// AVIF encoding with libavif and libaom: 8 bits, 4:2:0, an alpha plane when
// the frame has transparency. The JPEG quality picks the AV1 quantizer the
// way libavif's own quality setting does (100 lossless in the quantizer, 1
// the coarsest). libavif rather than libheif's AV1 encoder: it converts to
// YUV with libyuv and lets us choose libaom's speed. At speed 8 a 1280 x 1024
// picture takes about 0.9 s on one core (speed 6: 1.15 s for a file 10%
// smaller); the batch encodes in row order, so the encoder gets every core.

#include "imaging/EncodeSupport.h"

#include <QIODevice>
#include <QThread>

#include <avif/avif.h>

#include <memory>

namespace pixolt::encode {

namespace {

constexpr int kSpeed = 8;

struct ImageDestroy {
    void operator()(avifImage* i) const { avifImageDestroy(i); }
};
struct EncoderDestroy {
    void operator()(avifEncoder* e) const { avifEncoderDestroy(e); }
};

int Quantizer(int quality) {
    return ((100 - quality) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

QString ResultText(avifResult result) {
    return QStringLiteral("AVIF encoder: %1").arg(QString::fromUtf8(avifResultToString(result)));
}

} // namespace

bool EncodeAvif(const QImage& frame, int quality, const QByteArray& exif, const QByteArray& xmp,
                QIODevice& out, QString* error) {
    const bool alpha = HasTransparency(frame);
    // Byte-ordered pixels convert the same on every machine.
    const QImage image =
        frame.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    std::unique_ptr<avifImage, ImageDestroy> yuv(avifImageCreate(
        uint32_t(image.width()), uint32_t(image.height()), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!yuv) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, yuv.get());
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
    rgb.pixels = const_cast<uint8_t*>(image.constBits()); // libavif only reads them
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    avifResult result = avifImageRGBToYUV(yuv.get(), &rgb);
    if (result != AVIF_RESULT_OK) {
        *error = ResultText(result);
        return false;
    }

    // libavif finds the TIFF header in the block and writes its offset itself.
    if (!exif.isEmpty())
        avifImageSetMetadataExif(yuv.get(), reinterpret_cast<const uint8_t*>(exif.constData()),
                                 size_t(exif.size()));
    if (!xmp.isEmpty())
        avifImageSetMetadataXMP(yuv.get(), reinterpret_cast<const uint8_t*>(xmp.constData()),
                                size_t(xmp.size()));

    std::unique_ptr<avifEncoder, EncoderDestroy> encoder(avifEncoderCreate());
    if (!encoder) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    if (avifCodecName(AVIF_CODEC_CHOICE_AOM, AVIF_CODEC_FLAG_CAN_ENCODE))
        encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->speed = kSpeed;
    encoder->maxThreads = qMax(1, QThread::idealThreadCount());
    encoder->minQuantizer = encoder->maxQuantizer = Quantizer(quality);
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = Quantizer(quality);

    avifRWData bytes = AVIF_DATA_EMPTY;
    result = avifEncoderWrite(encoder.get(), yuv.get(), &bytes);
    bool ok = result == AVIF_RESULT_OK;
    if (!ok) {
        *error = ResultText(result);
    } else {
        const auto n = static_cast<qint64>(bytes.size);
        ok = out.write(reinterpret_cast<const char*>(bytes.data), n) == n;
        if (!ok) *error = QStringLiteral("write error");
    }
    avifRWDataFree(&bytes);
    return ok;
}

} // namespace pixolt::encode
