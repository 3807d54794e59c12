// JPEG decoding with libjpeg-turbo's libjpeg interface: it converts
// greyscale, YCbCr, RGB, CMYK and YCCK files, and scales in the DCT domain
// by any factor M/8.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/JpegSupport.h"
#include "imaging/RegularFile.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace pixolt::decode {

namespace {

using jpeg::ErrorManager;

// A progressive file can hold any number of scans, each of which makes the
// decoder walk the whole picture again; a few hundred bytes of scan headers
// could keep a worker busy for hours. Real files have at most a few dozen.
constexpr int kMaxScans = 500;

// Bound for libjpeg's own buffers (a progressive file holds its whole
// coefficient set in memory: about 6 bytes a pixel at full resolution).
constexpr long kMaxLibjpegMemory = 1L << 30;

// Everything the libjpeg steps touch: plain data only (see JpegSupport.h).
struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    bool created;
};

void LimitScans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        jpeg::Fail(cinfo, "too many scans in progressive JPEG data");
}

// What the header read keeps of the markers it passes (at most 64 KB each).
enum Keep { kKeepNothing = 0, kKeepExif = 1, kKeepProfile = 2 };

// With kKeepExif, libjpeg keeps the APP1 markers, where the EXIF block
// lives; with kKeepProfile the APP2 markers, which carry the ICC profile in
// pieces.
bool ReadHeaderStep(Job* job, QIODevice* device, int keep) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    jpeg_create_decompress(cinfo);
    job->created = true;
    cinfo->mem->max_memory_to_use = kMaxLibjpegMemory;
    job->progress.progress_monitor = LimitScans;
    cinfo->progress = &job->progress;
    jpeg::UseDeviceSource(cinfo, device);
    if (keep & kKeepExif) jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (keep & kKeepProfile) jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    return true;
}

bool IsCmyk(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// The ICC profile put together from the kept APP2 markers; libjpeg hands it
// out in memory of malloc's, which the caller frees. Null when there is
// none or its pieces do not fit together.
bool ProfileStep(Job* job, JOCTET** data, unsigned int* length) {
    *data = nullptr;
    *length = 0;
    if (setjmp(job->errors.jump)) return false;
    if (!jpeg_read_icc_profile(&job->cinfo, data, length)) {
        *data = nullptr;
        *length = 0;
    }
    return true;
}

// Chooses the output colour space and the smallest scale M/8 that keeps the
// decoded picture at least twice the target in both directions (never more
// than 8/8: enlarging is the resampler's job).
bool PrepareStep(Job* job, int targetWidth, int targetHeight) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    if (IsCmyk(*cinfo))
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    cinfo->scale_denom = 8;
    cinfo->scale_num = static_cast<unsigned>(JpegScaleEighths(
        cinfo->image_width, cinfo->image_height, QSize(targetWidth, targetHeight)));
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

bool StartStep(Job* job) {
    if (setjmp(job->errors.jump)) return false;
    // A progressive or multi-scan file is read whole here.
    jpeg_start_decompress(&job->cinfo);
    return true;
}

bool ReadRowStep(Job* job, unsigned char* row) {
    if (setjmp(job->errors.jump)) return false;
    JSAMPROW rows[1] = {row};
    // Only a suspending data source or a read past the end gives no row.
    if (jpeg_read_scanlines(&job->cinfo, rows, 1) != 1)
        jpeg::Fail(reinterpret_cast<j_common_ptr>(&job->cinfo), "no row came out of the decoder");
    return true;
}

bool DecodeStep(Job* job, unsigned char* bits, qsizetype bytesPerLine) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = bits + static_cast<qsizetype>(cinfo->output_scanline) * bytesPerLine;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    // No jpeg_finish_decompress: what follows the last scan (a missing end
    // marker, trailing bytes) does not matter for the picture.
    return true;
}

// Adobe's programs write CMYK inverted (0 = full ink) and mark it with their
// APP14 segment; other writers store plain ink amounts.
void CmykRowToRgb(uchar* p, int width, bool inverted) {
    auto* out = reinterpret_cast<QRgb*>(p);
    for (int x = 0; x < width; ++x) {
        int c = p[4 * x], m = p[4 * x + 1], ye = p[4 * x + 2], k = p[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            ye = 255 - ye;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
    }
}

QString Message(const Job& job) {
    return QString::fromLatin1(job.errors.message);
}

// The conversion of the decoder's rows into sRGB by the file's profile;
// null when the rows are taken as they come.
std::shared_ptr<const ColourConversion> ConversionOf(Job* job) {
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (!ProfileStep(job, &data, &length) || !data) return nullptr;
    const ColourSamples samples = !IsCmyk(job->cinfo)           ? ColourSamples::Rgb
                                  : job->cinfo.saw_Adobe_marker ? ColourSamples::InvertedCmyk
                                                                : ColourSamples::Cmyk;
    auto conversion = ConversionToSrgb(QByteArrayView(data, qsizetype(length)), samples);
    std::free(data);
    return conversion;
}

// Turns decoded rows into the picture's RGB32 pixels: by the profile when
// there is one, else CMYK by the plain ink formula and RGB as it is.
void FinishRows(uchar* bits, qsizetype bytesPerLine, int width, int height,
                const jpeg_decompress_struct& cinfo, const ColourConversion* conversion) {
    for (int y = 0; y < height; ++y) {
        uchar* row = bits + bytesPerLine * y;
        if (conversion)
            conversion->ConvertRow(row, width);
        else if (IsCmyk(cinfo))
            CmykRowToRgb(row, width, cinfo.saw_Adobe_marker);
    }
}

// Owns the libjpeg object for the C++ side.
class Decompressor {
public:
    Decompressor() {
        std::memset(&job_, 0, sizeof job_);
        jpeg::UseErrorManager(reinterpret_cast<j_common_ptr>(&job_.cinfo), &job_.errors);
    }
    ~Decompressor() {
        if (job_.created) jpeg_destroy_decompress(&job_.cinfo);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    Job* operator->() { return &job_; }
    Job* get() { return &job_; }

private:
    Job job_;
};

} // namespace

// The rows of a JPEG as libjpeg makes them, one at a time.
class JpegRows final : public RowStream {
public:
    // Reads the header and starts the decode; Error() says why when it failed.
    // `device` must outlive the rows; `owned` is kept with them when given.
    JpegRows(QIODevice& device, QSize target, std::unique_ptr<QIODevice> owned = nullptr)
        : owned_(std::move(owned)) {
        if (!ReadHeaderStep(d_.get(), &device, kKeepProfile)) {
            error_ = Message(*d_.get());
            return;
        }
        if (!WithinPixelLimit(d_->cinfo.image_width, d_->cinfo.image_height)) {
            error_ = TooLargeMessage(d_->cinfo.image_width, d_->cinfo.image_height);
            return;
        }
        if (!PrepareStep(d_.get(), target.width(), target.height())) {
            error_ = Message(*d_.get());
            return;
        }
        size_ = QSize(int(d_->cinfo.output_width), int(d_->cinfo.output_height));
        conversion_ = ConversionOf(d_.get());
        row_ = AllocateImage(size_.width(), 1, QImage::Format_RGB32, &error_);
        if (row_.isNull()) return;
        if (!StartStep(d_.get())) {
            error_ = Message(*d_.get());
            return;
        }
        started_ = true;
    }

    bool Started() const { return started_; }
    QSize Size() const override { return size_; }
    QString Error() const override { return error_; }

    const uchar* Row(int y) override {
        if (!started_ || y < next_ || y >= size_.height()) {
            if (error_.isEmpty()) error_ = QStringLiteral("row %1 asked out of order").arg(y);
            return nullptr;
        }
        uchar* bits = row_.bits();
        while (next_ <= y) {
            if (!ReadRowStep(d_.get(), bits)) {
                error_ = Message(*d_.get());
                started_ = false;
                return nullptr;
            }
            ++next_;
        }
        FinishRows(bits, row_.bytesPerLine(), size_.width(), 1, d_->cinfo, conversion_.get());
        return bits;
    }

    QImage ReadAll() override {
        if (!started_ || next_ != 0) {
            if (error_.isEmpty()) error_ = QStringLiteral("rows were read already");
            return {};
        }
        QImage image = AllocateImage(size_.width(), size_.height(), QImage::Format_RGB32, &error_);
        if (image.isNull()) return {};
        if (!DecodeStep(d_.get(), image.bits(), image.bytesPerLine())) {
            error_ = Message(*d_.get());
            started_ = false;
            return {};
        }
        next_ = size_.height();
        FinishRows(image.bits(), image.bytesPerLine(), size_.width(), size_.height(), d_->cinfo,
                   conversion_.get());
        return image;
    }

private:
    std::unique_ptr<QIODevice> owned_;
    Decompressor d_;
    std::shared_ptr<const ColourConversion> conversion_;
    QImage row_;
    QSize size_;
    QString error_;
    int next_ = 0;
    bool started_ = false;
};

DecodedImage DecodeJpeg(QIODevice& device, QSize target) {
    Decompressor d;
    if (!ReadHeaderStep(d.get(), &device, kKeepProfile)) return Failure(Message(*d.get()));
    const QSize sourceSize(static_cast<int>(d->cinfo.image_width),
                           static_cast<int>(d->cinfo.image_height));
    if (!WithinPixelLimit(d->cinfo.image_width, d->cinfo.image_height))
        return Failure(TooLargeMessage(d->cinfo.image_width, d->cinfo.image_height), sourceSize);
    if (!PrepareStep(d.get(), target.width(), target.height()))
        return Failure(Message(*d.get()), sourceSize);
    QString error;
    QImage image =
        AllocateImage(d->cinfo.output_width, d->cinfo.output_height, QImage::Format_RGB32, &error);
    if (image.isNull()) return Failure(error, sourceSize);
    if (!StartStep(d.get()) || !DecodeStep(d.get(), image.bits(), image.bytesPerLine()))
        return Failure(Message(*d.get()), sourceSize);
    FinishRows(image.bits(), image.bytesPerLine(), image.width(), image.height(), d->cinfo,
               ConversionOf(d.get()).get());
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

std::unique_ptr<RowStream> OpenJpegRows(QIODevice& device, QSize target, QString* error) {
    auto rows = std::make_unique<JpegRows>(device, target);
    if (rows->Started()) return rows;
    if (error) *error = rows->Error();
    return nullptr;
}

ImageHeader ReadJpegHeader(QIODevice& device) {
    Decompressor d;
    if (!ReadHeaderStep(d.get(), &device, kKeepExif)) return HeaderFailure(Message(*d.get()));
    ImageHeader header;
    header.size =
        QSize(static_cast<int>(d->cinfo.image_width), static_cast<int>(d->cinfo.image_height));
    for (jpeg_saved_marker_ptr m = d->cinfo.marker_list; m; m = m->next) {
        const QByteArrayView data(m->data, qsizetype(m->data_length));
        if (m->marker == JPEG_APP0 + 1 && data.startsWith(QByteArrayView("Exif\0\0", 6))) {
            header.orientation = ExifOrientation(data);
            break;
        }
    }
    // A single-scan file streams through a few block rows; a progressive or
    // multi-scan one is gathered whole before the first row comes out.
    if (d->cinfo.progressive_mode || d->cinfo.comps_in_scan < d->cinfo.num_components) {
        qint64 blocks = 0;
        for (int c = 0; c < d->cinfo.num_components; ++c) {
            const jpeg_component_info& comp = d->cinfo.comp_info[c];
            blocks += qint64(comp.width_in_blocks) * qint64(comp.height_in_blocks);
        }
        header.decoderBytes = blocks * qint64(DCTSIZE2 * sizeof(JCOEF));
    }
    return header;
}

} // namespace pixolt::decode

namespace pixolt {

std::unique_ptr<RowStream> OpenJpegRows(const QString& path, QSize target, QString* error) {
    auto file = std::make_unique<QFile>();
    QString reason;
    if (!OpenRegularFile(*file, path, &reason)) {
        if (error) *error = QStringLiteral("cannot open the file: %1").arg(reason);
        return nullptr;
    }
    QIODevice& device = *file;
    auto rows = std::make_unique<decode::JpegRows>(device, target, std::move(file));
    if (rows->Started()) return rows;
    if (error) *error = rows->Error();
    return nullptr;
}

} // namespace pixolt
