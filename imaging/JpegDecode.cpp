// JPEG decoding with libjpeg-turbo's libjpeg interface: it converts
// greyscale, YCbCr, RGB, CMYK and YCCK files, and scales in the DCT domain
// by any factor M/8.

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/JpegDecompress.h"
#include "imaging/RegularFile.h"

#include <QFile>
#include <QIODevice>

namespace pixolt::decode {

namespace {

using jpeg::DecodeJob;
using jpeg::Decompressor;

// Chooses the output colour space and the smallest scale M/8 that keeps the
// decoded picture at least twice the target in both directions (never more
// than 8/8: enlarging is the resampler's job).
bool PrepareStep(DecodeJob* job, QSize target) {
    return jpeg::OutputStep(
        job, JpegScaleEighths(job->cinfo.image_width, job->cinfo.image_height, target));
}

bool ReadRowStep(DecodeJob* job, unsigned char* row) {
    if (setjmp(job->errors.jump)) return false;
    JSAMPROW rows[1] = {row};
    // Only a suspending data source or a read past the end gives no row.
    if (jpeg_read_scanlines(&job->cinfo, rows, 1) != 1)
        jpeg::Fail(reinterpret_cast<j_common_ptr>(&job->cinfo), "no row came out of the decoder");
    return true;
}

} // namespace

// The rows of a JPEG as libjpeg makes them, one at a time.
class JpegRows final : public RowStream {
public:
    // Reads the header and starts the decode; Error() says why when it failed.
    // `device` must outlive the rows; `owned` is kept with them when given.
    JpegRows(QIODevice& device, QSize target, std::unique_ptr<QIODevice> owned = nullptr)
        : owned_(std::move(owned)) {
        if (!jpeg::ReadHeaderStep(d_.get(), &device, jpeg::kKeepProfile)) {
            error_ = jpeg::Reason(*d_.get());
            return;
        }
        if (!WithinPixelLimit(d_->cinfo.image_width, d_->cinfo.image_height)) {
            error_ = TooLargeError(d_->cinfo.image_width, d_->cinfo.image_height);
            return;
        }
        if (!PrepareStep(d_.get(), target)) {
            error_ = jpeg::Reason(*d_.get());
            return;
        }
        size_ = QSize(int(d_->cinfo.output_width), int(d_->cinfo.output_height));
        conversion_ = jpeg::ConversionOf(d_.get());
        row_ = AllocateImage(size_.width(), 1, QImage::Format_RGB32, &error_);
        if (row_.isNull()) return;
        if (!jpeg::StartStep(d_.get())) {
            error_ = jpeg::Reason(*d_.get());
            return;
        }
        started_ = true;
    }

    bool Started() const { return started_; }
    QSize Size() const override { return size_; }
    DecodeError Error() const override { return error_; }

    const uchar* Row(int y) override {
        if (!started_ || y < next_ || y >= size_.height()) {
            if (!error_.failed()) error_ = OutOfOrder(y);
            return nullptr;
        }
        uchar* bits = row_.bits();
        while (next_ <= y) {
            if (!ReadRowStep(d_.get(), bits)) {
                error_ = jpeg::Reason(*d_.get());
                started_ = false;
                return nullptr;
            }
            ++next_;
        }
        jpeg::FinishRows(bits, row_.bytesPerLine(), size_.width(), 1, d_->cinfo, conversion_.get());
        return bits;
    }

    QImage ReadAll() override {
        if (!started_ || next_ != 0) {
            if (!error_.failed()) error_ = ReadAlready();
            return {};
        }
        QImage image = AllocateImage(size_.width(), size_.height(), QImage::Format_RGB32, &error_);
        if (image.isNull()) return {};
        if (!jpeg::ReadRowsStep(d_.get(), image.bits(), image.bytesPerLine())) {
            error_ = jpeg::Reason(*d_.get());
            started_ = false;
            return {};
        }
        next_ = size_.height();
        jpeg::FinishRows(image.bits(), image.bytesPerLine(), size_.width(), size_.height(),
                         d_->cinfo, conversion_.get());
        return image;
    }

private:
    std::unique_ptr<QIODevice> owned_;
    Decompressor d_;
    std::shared_ptr<const ColourConversion> conversion_;
    QImage row_;
    QSize size_;
    DecodeError error_;
    int next_ = 0;
    bool started_ = false;
};

DecodedImage DecodeJpeg(QIODevice& device, QSize target) {
    Decompressor d;
    if (!jpeg::ReadHeaderStep(d.get(), &device, jpeg::kKeepProfile))
        return Failure(jpeg::Reason(*d.get()));
    const QSize sourceSize(static_cast<int>(d->cinfo.image_width),
                           static_cast<int>(d->cinfo.image_height));
    if (!WithinPixelLimit(d->cinfo.image_width, d->cinfo.image_height))
        return Failure(TooLargeError(d->cinfo.image_width, d->cinfo.image_height), sourceSize);
    if (!PrepareStep(d.get(), target)) return Failure(jpeg::Reason(*d.get()), sourceSize);
    return jpeg::DecodeOutput(d, jpeg::StartStep, sourceSize);
}

std::unique_ptr<RowStream> OpenJpegRows(QIODevice& device, QSize target, DecodeError* error) {
    auto rows = std::make_unique<JpegRows>(device, target);
    if (rows->Started()) return rows;
    if (error) *error = rows->Error();
    return nullptr;
}

ImageHeader ReadJpegHeader(QIODevice& device) {
    Decompressor d;
    if (!jpeg::ReadHeaderStep(d.get(), &device, jpeg::kKeepExif))
        return HeaderFailure(jpeg::Reason(*d.get()));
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

std::unique_ptr<RowStream> OpenJpegRows(const QString& path, QSize target, DecodeError* error) {
    auto file = std::make_unique<QFile>();
    QString reason;
    if (!OpenRegularFile(*file, path, &reason)) {
        if (error)
            *error = {DecodeErrorKind::CannotRead,
                      QStringLiteral("cannot open the file: %1").arg(reason)};
        return nullptr;
    }
    QIODevice& device = *file;
    auto rows = std::make_unique<decode::JpegRows>(device, target, std::move(file));
    if (rows->Started()) return rows;
    if (error) *error = rows->Error();
    return nullptr;
}

} // namespace pixolt
