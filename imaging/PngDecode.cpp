// PNG decoding with libpng: every colour type and bit depth, palettes with
// transparency, interlacing. An embedded ICC profile (iCCP) brings the
// picture into sRGB; the gamma and chromaticity chunks are not applied.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/PngSupport.h"

#include <QIODevice>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <vector>

namespace pixolt::decode {

namespace {

using libpng::Job;

void ReadData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<Job*>(png_get_io_ptr(png));
    const auto want = static_cast<qint64>(length);
    if (ReadFully(*job->device, reinterpret_cast<char*>(data), want) != want) {
        std::snprintf(job->message, sizeof job->message, "truncated PNG data");
        job->kind = DecodeErrorKind::Truncated;
        png_longjmp(png, 1);
    }
}

bool CreateStep(Job* job) {
    job->png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, job, libpng::OnError, libpng::OnWarning);
    if (!job->png) return false;
    job->info = png_create_info_struct(job->png);
    if (!job->info) return false;
    png_set_read_fn(job->png, job, ReadData);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread: the
    // picture needs no metadata, and libpng would otherwise allocate and
    // clear a buffer of whatever length a text or profile chunk declares.
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Except the colour space: an ICC profile, or the mark that the picture
    // is sRGB. libpng bounds the profile's inflated length.
    static const png_byte kColourChunks[] = "iCCP\0sRGB";
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_AS_DEFAULT, kColourChunks, 2);
    return true;
}

bool ReadInfoStep(Job* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_read_info(job->png, job->info);
    return true;
}

// Asks libpng for 8-bit BGRA (ARGB on big-endian machines) rows with
// straight alpha: QImage::Format_ARGB32 in memory.
bool TransformStep(Job* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png))) return false;
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png); // palette to RGB, low bit depths to 8, tRNS to alpha
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool hasAlpha =
        (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png);
        if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        if (hasAlpha)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != 4 * static_cast<size_t>(png_get_image_width(png, info)))
        png_error(png, "unexpected row layout");
    return true;
}

bool ReadImageStep(Job* job, png_bytepp rows) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_read_image(job->png, rows);
    // No png_read_end: chunks after the pixels do not change the picture.
    return true;
}

// The next row of a file that is not interlaced.
bool ReadRowStep(Job* job, png_bytep row) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_read_row(job->png, row, nullptr);
    return true;
}

class Reader {
public:
    explicit Reader(QIODevice& device) {
        std::memset(&job_, 0, sizeof job_);
        job_.device = &device;
        job_.context = "unreadable PNG data";
        std::snprintf(job_.message, sizeof job_.message, "not enough memory for the PNG reader");
        job_.kind = DecodeErrorKind::NoMemory;
    }
    ~Reader() { png_destroy_read_struct(&job_.png, job_.info ? &job_.info : nullptr, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    Job* get() { return &job_; }
    DecodeError Error() const { return {job_.kind, QString::fromLatin1(job_.message)}; }
    // Opens the file and reads everything up to the pixels.
    bool Start() { return CreateStep(&job_) && ReadInfoStep(&job_); }

private:
    Job job_;
};

// The orientation in an eXIf chunk, which stands between the header chunk
// and the pixel data. The chunks on the way are stepped over by their
// lengths, unread, so the list's header read stays cheap; a broken chunk
// list ends the search with 1.
int PngOrientation(QIODevice& device, qint64 start) {
    constexpr qint64 kFirstChunkAfterHeader = 8 + 4 + 4 + 13 + 4;
    constexpr int kMaxChunks = 256;
    constexpr quint32 kMaxExif = 65533;
    if (device.isSequential() || !device.seek(start + kFirstChunkAfterHeader)) return kUpright;
    for (int i = 0; i < kMaxChunks; ++i) {
        char head[8];
        if (ReadFully(device, head, 8) != 8) return kUpright;
        const auto length = qFromBigEndian<quint32>(head);
        const QByteArrayView type(head + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > 0x7FFFFFFFu) return kUpright;
        if (type == "eXIf") return ExifOrientation(device.read(qMin(length, kMaxExif)));
        if (!device.seek(device.pos() + qint64(length) + 4)) return kUpright;
    }
    return kUpright;
}

// The embedded ICC profile, empty when there is none or the file says it
// is sRGB.
QByteArrayView Profile(const Job* job) {
    if (png_get_valid(job->png, job->info, PNG_INFO_sRGB)) return {};
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (!png_get_iCCP(job->png, job->info, &name, &compression, &profile, &length) || !profile)
        return {};
    return QByteArrayView(profile, qsizetype(length));
}

// Whether the rest of the file can hold `height` rows of `rowBytes` bytes
// each (and their filter bytes) at deflate's highest compression, about
// 1032 to 1; a device of unknown size always can.
bool DataCanHold(QIODevice& device, size_t rowBytes, png_uint_32 height) {
    constexpr qint64 kMaxDeflateRatio = 1032;
    if (device.isSequential()) return true;
    const qint64 rest = device.size() - device.pos();
    const qint64 raw = qint64(height) * (qint64(rowBytes) + 1);
    return raw / kMaxDeflateRatio <= rest;
}

// Reads up to the pixels, checks the picture's size against the pixel limit
// and against what the rest of the file can hold, and asks libpng for the
// rows' layout. Empty when the rows can come; else the reason, with `size`
// set once the header was read.
DecodeError Prepare(Reader& reader, QIODevice& device, QSize* size, bool* hasAlpha) {
    if (!reader.Start()) return reader.Error();
    Job* job = reader.get();
    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    *size = QSize(static_cast<int>(width), static_cast<int>(height));
    if (!WithinPixelLimit(width, height)) return TooLargeError(width, height);
    if (!DataCanHold(device, png_get_rowbytes(job->png, job->info), height))
        return {Kind::Truncated,
                QStringLiteral("truncated PNG data (too little for %1 x %2 pixels)")
                    .arg(width)
                    .arg(height)};
    *hasAlpha = (png_get_color_type(job->png, job->info) & PNG_COLOR_MASK_ALPHA) ||
                png_get_valid(job->png, job->info, PNG_INFO_tRNS);
    if (!TransformStep(job)) return reader.Error();
    return {};
}

} // namespace

// The rows of a PNG that is not interlaced, as libpng inflates them, one at
// a time. An interlaced file spreads every row over seven passes, so it has
// no stream: it is decoded whole.
class PngRows final : public RowStream {
public:
    // Reads up to the pixels; Error() says why when it failed, and is none
    // when the file is interlaced. `device` must outlive the rows.
    explicit PngRows(QIODevice& device) : reader_(device) {
        error_ = Prepare(reader_, device, &size_, &hasAlpha_);
        if (error_.failed()) return;
        Job* job = reader_.get();
        if (png_get_interlace_type(job->png, job->info) != PNG_INTERLACE_NONE) return;
        conversion_ = ConversionToSrgb(Profile(job));
        row_ = AllocateImage(size_.width(), 1, QImage::Format_ARGB32, &error_);
        started_ = !row_.isNull();
    }

    bool Started() const { return started_; }
    QSize Size() const override { return size_; }
    bool HasAlpha() const override { return hasAlpha_; }
    DecodeError Error() const override { return error_; }

    const uchar* Row(int y) override {
        if (!started_ || y < next_ || y >= size_.height()) {
            if (!error_.failed()) error_ = OutOfOrder(y);
            return nullptr;
        }
        // The row held the last one premultiplied.
        row_.reinterpretAsFormat(QImage::Format_ARGB32);
        while (next_ <= y)
            if (!ReadNext(row_.bits())) return nullptr;
        if (conversion_) conversion_->ConvertRow(row_.bits(), size_.width());
        // Premultiplied by the very conversion the whole picture goes
        // through, so that every pixel comes out the same.
        if (hasAlpha_) row_.convertTo(QImage::Format_ARGB32_Premultiplied);
        return row_.constBits();
    }

    QImage ReadAll() override {
        if (!started_ || next_ != 0) {
            if (!error_.failed()) error_ = ReadAlready();
            return {};
        }
        QImage image = AllocateImage(size_.width(), size_.height(), QImage::Format_ARGB32, &error_);
        if (image.isNull()) return {};
        while (next_ < size_.height())
            if (!ReadNext(image.scanLine(next_))) return {};
        if (conversion_) conversion_->Convert(image);
        FinishStraightAlpha(image);
        return image;
    }

    bool Finish() override {
        while (started_ && next_ < size_.height())
            if (!ReadNext(row_.bits())) return false;
        return !error_.failed();
    }

private:
    bool ReadNext(uchar* row) {
        if (!ReadRowStep(reader_.get(), row)) {
            error_ = reader_.Error();
            started_ = false;
            return false;
        }
        ++next_;
        return true;
    }

    Reader reader_;
    std::shared_ptr<const ColourConversion> conversion_;
    QImage row_;
    QSize size_;
    DecodeError error_;
    int next_ = 0;
    bool hasAlpha_ = false;
    bool started_ = false;
};

DecodedImage DecodePng(QIODevice& device) {
    Reader reader(device);
    QSize sourceSize;
    bool hasAlpha = false;
    const DecodeError reason = Prepare(reader, device, &sourceSize, &hasAlpha);
    if (reason.failed()) return Failure(reason, sourceSize);
    Job* job = reader.get();
    DecodeError error;
    QImage image =
        AllocateImage(sourceSize.width(), sourceSize.height(), QImage::Format_ARGB32, &error);
    if (image.isNull()) return Failure(error, sourceSize);
    std::vector<png_bytep> rows(size_t(sourceSize.height()));
    for (int y = 0; y < sourceSize.height(); ++y)
        rows[size_t(y)] = image.scanLine(y);
    if (!ReadImageStep(job, rows.data())) return Failure(reader.Error(), sourceSize);
    ConvertToSrgb(image, Profile(job));
    FinishStraightAlpha(image);
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

std::unique_ptr<RowStream> OpenPngRows(QIODevice& device, QSize, DecodeError* error) {
    auto rows = std::make_unique<PngRows>(device);
    if (rows->Started()) return rows;
    // Empty for an interlaced file, which is decoded whole.
    if (error) *error = rows->Error();
    return nullptr;
}

ImageHeader ReadPngHeader(QIODevice& device) {
    ImageHeader header;
    const qint64 start = device.pos();
    header.size = PngSize(device.read(24), &header.error);
    if (!header.error.failed()) header.orientation = PngOrientation(device, start);
    return header;
}

} // namespace pixolt::decode
