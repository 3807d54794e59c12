// JPEG encoding with libjpeg-turbo's libjpeg interface: baseline, YCbCr with
// 4:2:0 chroma subsampling (libjpeg's default for colour pictures), the
// quality as given. JPEG has no alpha: transparent pixels are composited
// onto white first.

#include "imaging/EncodeSupport.h"
#include "imaging/JpegSupport.h"

#include <QIODevice>

#include <cstring>

namespace pixolt::encode {

namespace {

using jpeg::ErrorManager;

struct Job {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    bool created;
};

// The whole compression as one step with plain-data locals (see
// JpegSupport.h); the picture's rows are read from `bits`.
bool CompressStep(Job* job, QIODevice* out, const unsigned char* bits, qsizetype bytesPerLine,
                  int width, int height, int quality) {
    j_compress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    jpeg_create_compress(cinfo);
    job->created = true;
    jpeg::UseDeviceDestination(cinfo, out);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 4;
    cinfo->in_color_space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg does not write through the row pointer.
        auto row = const_cast<JSAMPROW>(bits + qsizetype(cinfo->next_scanline) * bytesPerLine);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool EncodeJpeg(const QImage& frame, int quality, QIODevice& out, QString* error) {
    // The largest size the format can describe.
    if (frame.width() > 65500 || frame.height() > 65500) {
        *error = QStringLiteral("%1 x %2 pixels is beyond JPEG's limit of 65500 a side")
                     .arg(frame.width())
                     .arg(frame.height());
        return false;
    }
    const QImage image = CompositeOnWhite(frame);
    if (image.isNull()) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    Job job;
    std::memset(&job, 0, sizeof job);
    jpeg::UseErrorManager(reinterpret_cast<j_common_ptr>(&job.cinfo), &job.errors);
    const bool ok = CompressStep(&job, &out, image.constBits(), image.bytesPerLine(), image.width(),
                                 image.height(), quality);
    if (job.created) jpeg_destroy_compress(&job.cinfo);
    if (!ok) *error = QString::fromLatin1(job.errors.message);
    return ok;
}

} // namespace pixolt::encode
