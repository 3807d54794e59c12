#include "imaging/JpegDecompress.h"

#include "imaging/ColourProfile.h"
#include "imaging/DecodeSupport.h"

#include <QIODevice>

#include <cstdlib>
#include <cstring>

namespace pixolt::jpeg {

namespace {

// A progressive file can hold any number of scans, each of which makes the
// decoder walk the whole picture again; a few hundred bytes of scan headers
// could keep a worker busy for hours. Real files have at most a few dozen.
constexpr int kMaxScans = 500;

// Bound for libjpeg's own buffers (a progressive file holds its whole
// coefficient set in memory: about 6 bytes a pixel at full resolution).
constexpr long kMaxLibjpegMemory = 1L << 30;

void LimitScans(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        Fail(cinfo, "too many scans in progressive JPEG data");
}

// The ICC profile put together from the kept APP2 markers; libjpeg hands it
// out in memory of malloc's, which the caller frees. Null when there is
// none or its pieces do not fit together.
bool ProfileStep(DecodeJob* job, JOCTET** data, unsigned int* length) {
    *data = nullptr;
    *length = 0;
    if (setjmp(job->errors.jump)) return false;
    if (!jpeg_read_icc_profile(&job->cinfo, data, length)) {
        *data = nullptr;
        *length = 0;
    }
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

} // namespace

Decompressor::Decompressor() {
    std::memset(&job_, 0, sizeof job_);
    UseErrorManager(reinterpret_cast<j_common_ptr>(&job_.cinfo), &job_.errors);
}

Decompressor::~Decompressor() {
    if (job_.created) jpeg_destroy_decompress(&job_.cinfo);
}

bool ReadHeaderStep(DecodeJob* job, QIODevice* device, int keep) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    jpeg_create_decompress(cinfo);
    job->created = true;
    cinfo->mem->max_memory_to_use = kMaxLibjpegMemory;
    job->progress.progress_monitor = LimitScans;
    cinfo->progress = &job->progress;
    UseDeviceSource(cinfo, device);
    if (keep & kKeepExif) jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (keep & kKeepProfile) jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    return true;
}

bool OutputStep(DecodeJob* job, int eighths) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    if (IsCmyk(*cinfo))
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    cinfo->scale_denom = 8;
    cinfo->scale_num = static_cast<unsigned>(eighths);
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

bool StartStep(DecodeJob* job) {
    if (setjmp(job->errors.jump)) return false;
    jpeg_start_decompress(&job->cinfo);
    return true;
}

bool ReadRowsStep(DecodeJob* job, unsigned char* bits, qsizetype bytesPerLine) {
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

bool IsCmyk(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

std::shared_ptr<const ColourConversion> ConversionOf(DecodeJob* job) {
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

DecodeError Reason(const DecodeJob& job) {
    const DecodeErrorKind kind = job.errors.kind;
    return {kind == DecodeErrorKind::None ? DecodeErrorKind::Damaged : kind,
            QString::fromLatin1(job.errors.message)};
}

DecodedImage DecodeOutput(Decompressor& d, bool (*start)(DecodeJob*), QSize sourceSize) {
    DecodeError error;
    QImage image = decode::AllocateImage(d->cinfo.output_width, d->cinfo.output_height,
                                         QImage::Format_RGB32, &error);
    if (image.isNull()) return decode::Failure(error, sourceSize);
    if (!start(d.get()) || !ReadRowsStep(d.get(), image.bits(), image.bytesPerLine()))
        return decode::Failure(Reason(*d.get()), sourceSize);
    FinishRows(image.bits(), image.bytesPerLine(), image.width(), image.height(), d->cinfo,
               ConversionOf(d.get()).get());
    DecodedImage result;
    result.image = std::move(image);
    result.sourceSize = sourceSize;
    return result;
}

} // namespace pixolt::jpeg
