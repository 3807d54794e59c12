// JPEG XL decoding with libjxl: the first frame, 8 bits a sample, turned
// upright as libjxl does by default (the header's size is the upright one).
// The file is fed in pieces until the decoder has what it asks for, so a
// header read stops after the first piece that holds the basic information.
// Pixels come out in sRGB: libjxl makes them so itself where the file leaves
// it the choice (XYB coding), and the file's profile converts them where it
// does not.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"

#include <QIODevice>

#include <algorithm>

#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <memory>

namespace pixolt::decode {

namespace {

constexpr qint64 kPieceBytes = 64 * 1024;

struct DecoderDestroy {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct RunnerDestroy {
    void operator()(void* r) const { JxlResizableParallelRunnerDestroy(r); }
};

// The size after the orientation libjxl applies: the last four of the eight
// orientations swap width and height.
QSize UprightSize(const JxlBasicInfo& info) {
    const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
    const qint64 w = transposed ? info.ysize : info.xsize;
    const qint64 h = transposed ? info.xsize : info.ysize;
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX) return {};
    return QSize(int(w), int(h));
}

// One decode, header only or to the first frame's pixels.
class Decoding {
public:
    Decoding(QIODevice& device, bool pixels) : device_(device), pixels_(pixels) {}

    bool Run(DecodeError* error) {
        decoder_.reset(JxlDecoderCreate(nullptr));
        if (!decoder_) return Fail(error, Kind::NoMemory, QStringLiteral("not enough memory"));
        const int events =
            JXL_DEC_BASIC_INFO | (pixels_ ? JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE : 0);
        if (JxlDecoderSubscribeEvents(decoder_.get(), events) != JXL_DEC_SUCCESS)
            return Fail(error, Kind::Unsupported,
                        QStringLiteral("JPEG XL decoder refused its setup"));
        if (pixels_) {
            runner_.reset(JxlResizableParallelRunnerCreate(nullptr));
            if (runner_ && JxlDecoderSetParallelRunner(decoder_.get(), JxlResizableParallelRunner,
                                                       runner_.get()) != JXL_DEC_SUCCESS)
                runner_.reset();
        }
        for (;;) {
            switch (JxlDecoderProcessInput(decoder_.get())) {
            case JXL_DEC_NEED_MORE_INPUT:
                if (!Feed())
                    return Fail(error, Kind::Truncated, QStringLiteral("truncated JPEG XL data"));
                break;
            case JXL_DEC_BASIC_INFO:
                if (!BasicInfo(error)) return false;
                if (!pixels_) return true;
                break;
            case JXL_DEC_COLOR_ENCODING:
                ColourEncoding();
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
                if (!OutBuffer(error)) return false;
                break;
            case JXL_DEC_FULL_IMAGE:
            case JXL_DEC_SUCCESS:
                if (image_.isNull() || !haveInfo_)
                    return Fail(error, Kind::Damaged,
                                QStringLiteral("JPEG XL file without a picture"));
                return true;
            case JXL_DEC_ERROR:
                return Fail(error, Kind::Damaged, QStringLiteral("unreadable JPEG XL data"));
            default:
                break; // an event not subscribed to; go on
            }
        }
    }

    QSize size() const { return size_; }
    QImage& image() { return image_; }
    // The ICC profile of the decoded pixels; empty when libjxl gives none.
    const QByteArray& profile() const { return profile_; }

private:
    static bool Fail(DecodeError* error, DecodeErrorKind kind, const QString& reason) {
        *error = {kind, reason};
        return false;
    }
    static bool Fail(DecodeError* error, const DecodeError& reason) {
        *error = reason;
        return false;
    }

    // Gives the decoder what it has not used and the next piece of the file.
    // The input is never marked closed: a decoder that then wants more than
    // the file holds asks for it, which tells a file cut short from damage.
    bool Feed() {
        const size_t unused = buffer_.isEmpty() ? 0 : JxlDecoderReleaseInput(decoder_.get());
        const QByteArray more = device_.read(kPieceBytes);
        if (more.isEmpty()) return false;
        buffer_ = buffer_.right(qsizetype(unused)) + more;
        if (JxlDecoderSetInput(decoder_.get(),
                               reinterpret_cast<const uint8_t*>(buffer_.constData()),
                               size_t(buffer_.size())) != JXL_DEC_SUCCESS)
            return false;
        return true;
    }

    bool BasicInfo(DecodeError* error) {
        JxlBasicInfo info;
        if (JxlDecoderGetBasicInfo(decoder_.get(), &info) != JXL_DEC_SUCCESS)
            return Fail(error, Kind::Damaged, QStringLiteral("unreadable JPEG XL data"));
        size_ = UprightSize(info);
        if (size_.isEmpty())
            return Fail(error, Kind::Damaged,
                        QStringLiteral("unreadable JPEG XL data (invalid image size)"));
        haveInfo_ = true;
        colourChannels_ = info.num_color_channels;
        if (!pixels_) return true;
        if (!WithinPixelLimit(size_.width(), size_.height()))
            return Fail(error, TooLargeError(size_.width(), size_.height()));
        if (runner_)
            JxlResizableParallelRunnerSetThreads(
                runner_.get(), JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize));
        return true;
    }

    // Asks for sRGB where the decoder has the choice (without it libjxl gives
    // linear light, too coarse in 8 bits), then keeps the profile the pixels
    // will be in. A profile libjxl cannot give leaves the pixels as they come.
    void ColourEncoding() {
        if (colourChannels_ == 3) {
            JxlColorEncoding srgb{};
            srgb.color_space = JXL_COLOR_SPACE_RGB;
            srgb.white_point = JXL_WHITE_POINT_D65;
            srgb.primaries = JXL_PRIMARIES_SRGB;
            srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
            srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
            JxlDecoderSetPreferredColorProfile(decoder_.get(), &srgb);
        }
        size_t length = 0;
        if (JxlDecoderGetICCProfileSize(decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                        &length) != JXL_DEC_SUCCESS ||
            length == 0 || length > size_t(kMaxProfileBytes))
            return;
        QByteArray profile(qsizetype(length), Qt::Uninitialized);
        if (JxlDecoderGetColorAsICCProfile(decoder_.get(), nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           reinterpret_cast<uint8_t*>(profile.data()),
                                           length) == JXL_DEC_SUCCESS)
            profile_ = std::move(profile);
    }

    bool OutBuffer(DecodeError* error) {
        if (!haveInfo_)
            return Fail(error, Kind::Damaged, QStringLiteral("unreadable JPEG XL data"));
        // R, G, B, A bytes, whatever the machine's byte order.
        image_ = AllocateImage(size_.width(), size_.height(), QImage::Format_RGBA8888, error);
        if (image_.isNull()) return false;
        const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN,
                                    size_t(image_.bytesPerLine())};
        size_t needed = 0;
        if (JxlDecoderImageOutBufferSize(decoder_.get(), &format, &needed) != JXL_DEC_SUCCESS ||
            needed > size_t(image_.sizeInBytes()) ||
            JxlDecoderSetImageOutBuffer(decoder_.get(), &format, image_.bits(),
                                        size_t(image_.sizeInBytes())) != JXL_DEC_SUCCESS)
            return Fail(error, Kind::Damaged, QStringLiteral("unreadable JPEG XL data"));
        return true;
    }

    QIODevice& device_;
    const bool pixels_;
    std::unique_ptr<JxlDecoder, DecoderDestroy> decoder_;
    std::unique_ptr<void, RunnerDestroy> runner_;
    QByteArray buffer_;
    bool haveInfo_ = false;
    uint32_t colourChannels_ = 0;
    QByteArray profile_;
    QSize size_;
    QImage image_;
};

} // namespace

DecodedImage DecodeJxl(QIODevice& device) {
    Decoding decoding(device, true);
    DecodeError error;
    if (!decoding.Run(&error)) return Failure(error, decoding.size());
    QImage& image = decoding.image();
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        return Failure({Kind::NoMemory, QStringLiteral("not enough memory")}, decoding.size());
    ConvertToSrgb(image, decoding.profile());
    FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = decoding.size();
    return result;
}

ImageHeader ReadJxlHeader(QIODevice& device) {
    Decoding decoding(device, false);
    DecodeError error;
    if (!decoding.Run(&error)) return HeaderFailure(error);
    ImageHeader header;
    header.size = decoding.size();
    // libjxl keeps the frame in floating point, three or four channels. The
    // declared size may reach 2^30 in each direction: counted no further
    // than the pixel limit, beyond which the picture is refused anyway.
    header.decoderBytes =
        std::min(qint64(header.size.width()) * header.size.height(), kMaxImagePixels + 1) * 16;
    return header;
}

} // namespace pixolt::decode
