// JPEG files decoded for the preview: no larger than the preview shows them,
// and a progressive file read no further than the preview needs.
//
// At 1/8 scale libjpeg makes each output pixel from its block's DC
// coefficient alone (subsampled chroma, transformed at 2 x 2 instead of being
// enlarged, from its lowest coefficients). A progressive file sends the DC
// coefficients of the whole picture in its first scan or scans, usually a
// few percent of the file, so in buffered-image mode those scans are all
// that is read, into a store of DC coefficients alone (JpegDcStore.h); the
// chroma then lacks the detail within each 16 x 16 square. A baseline file is
// decoded whole at the scale, its blocks' AC coefficients decoded but never
// transformed. A DC scan sent by successive approximation lacks the lowest
// bit or bits of each DC value until a later refinement scan: the picture
// may be off by a level or two, which a preview does not show.

#include "imaging/DecodeSupport.h"
#include "imaging/JpegDcStore.h"
#include "imaging/JpegDecompress.h"

#include <QIODevice>

namespace pixolt::decode {

namespace {

using jpeg::DecodeJob;

// The scale at which every output pixel is one block's DC coefficient.
constexpr int kDcOnlyEighths = 1;

// Whether every component has had the first scan of its DC coefficients.
bool DcArrived(const jpeg_decompress_struct& cinfo) {
    for (int c = 0; c < cinfo.num_components; ++c)
        if (cinfo.coef_bits[c][0] < 0) return false;
    return true;
}

// Reads scans until every component's DC coefficients are in and starts the
// output from them. A file that ends sooner shows what it holds, as the
// whole decode would.
bool StartDcStep(DecodeJob* job) {
    j_decompress_ptr cinfo = &job->cinfo;
    if (setjmp(job->errors.jump)) return false;
    cinfo->buffered_image = TRUE;
    // Smoothing guesses the missing AC coefficients, which a DC-only
    // transform never reads.
    cinfo->do_block_smoothing = FALSE;
    jpeg::KeepDcOnly(cinfo);
    jpeg_start_decompress(cinfo);
    for (;;) {
        const int status = jpeg_consume_input(cinfo);
        if (status == JPEG_REACHED_EOI) break;
        // Our source never suspends: it makes up an end marker instead.
        if (status == JPEG_SUSPENDED)
            jpeg::Fail(reinterpret_cast<j_common_ptr>(cinfo), "no data came from the file");
        if (status == JPEG_SCAN_COMPLETED && DcArrived(*cinfo)) break;
    }
    jpeg_start_output(cinfo, cinfo->input_scan_number);
    // The rest of the file is never read: no jpeg_finish_output, which would
    // go on to the next scan's header, and the libjpeg object is destroyed
    // with the output pass open.
    return true;
}

} // namespace

DecodedImage DecodeJpegPreview(QIODevice& device, QSize cover) {
    jpeg::Decompressor d;
    if (!jpeg::ReadHeaderStep(d.get(), &device, jpeg::kKeepProfile))
        return Failure(jpeg::Reason(*d.get()));
    const jpeg_decompress_struct& cinfo = d->cinfo;
    const QSize sourceSize(static_cast<int>(cinfo.image_width),
                           static_cast<int>(cinfo.image_height));
    if (!WithinPixelLimit(cinfo.image_width, cinfo.image_height))
        return Failure(TooLargeError(cinfo.image_width, cinfo.image_height), sourceSize);
    const int eighths = JpegCoverEighths(cinfo.image_width, cinfo.image_height, cover);
    if (!jpeg::OutputStep(d.get(), eighths)) return Failure(jpeg::Reason(*d.get()), sourceSize);
    // Larger scales transform AC coefficients as well, which a progressive
    // file may send in its very last scans: such a file is read whole.
    const bool dcOnly = cinfo.progressive_mode && eighths == kDcOnlyEighths;
    return jpeg::DecodeOutput(d, dcOnly ? StartDcStep : jpeg::StartStep, sourceSize);
}

} // namespace pixolt::decode
