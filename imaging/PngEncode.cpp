// PNG encoding with libpng: 8 bits a sample, RGB for opaque pictures and RGBA
// (straight alpha) otherwise, libpng's adaptive row filters, and zlib's
// run-length strategy.
//
// On photos, adaptive filters followed by run-length matching make files
// about 2% larger than zlib's default search at level 6, in half the time
// (28 photos to 1280 wide: 28.0 MB instead of 27.5 MB, 4.4 s of processor
// time instead of 10.2 s); finding longer matches does not pay on filtered
// photographic rows. The level still picks storing without compression (0).

#include "imaging/EncodeSupport.h"
#include "imaging/PngSupport.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pixolt::encode {

namespace {

using libpng::Job;

void WriteData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<Job*>(png_get_io_ptr(png));
    const auto n = static_cast<qint64>(length);
    if (job->device->write(reinterpret_cast<const char*>(data), n) != n)
        png_error(png, "write error");
}

void Flush(png_structp) {}

bool WriteStep(Job* job, png_bytepp rows, png_uint_32 width, png_uint_32 height, bool alpha,
               int level) {
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, job, WriteData, Flush);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The rows are QImage's 32-bit pixels: B, G, R, A in memory on
    // little-endian machines, A, R, G, B on big-endian ones.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png);
        if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        if (alpha)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

bool EncodePng(const QImage& frame, int compressionLevel, QIODevice& out, QString* error) {
    const bool alpha = HasTransparency(frame);
    const QImage image =
        frame.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        *error = QStringLiteral("not enough memory");
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[y] = const_cast<png_bytep>(image.constScanLine(y)); // libpng only reads them

    Job job;
    std::memset(&job, 0, sizeof job);
    job.device = &out;
    std::snprintf(job.message, sizeof job.message, "not enough memory for the PNG writer");
    job.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, libpng::OnError, libpng::OnWarning);
    if (job.png) job.info = png_create_info_struct(job.png);
    const bool ok = job.info && WriteStep(&job, rows.data(), image.width(), image.height(), alpha,
                                          std::clamp(compressionLevel, 0, 9));
    png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
    if (!ok) *error = QString::fromLatin1(job.message);
    return ok;
}

} // namespace pixolt::encode
