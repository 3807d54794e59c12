#pragma once

// A coefficient store for libjpeg's buffered-image mode that keeps only the
// DC coefficient of each block. Internal to imaging/.
//
// In buffered-image mode a progressive file's coefficients are kept for the
// whole picture: 128 bytes a block, some 90 MB for a 5120 x 2880 photo,
// which libjpeg clears before use; a picture made of DC coefficients alone
// needs 2 bytes a block. The store hands libjpeg one window of block rows at
// a time, which the scans fill and the output pass reads; each block's DC
// coefficient is kept when the window moves on, and every other coefficient
// of a window comes out zero. libjpeg's decoder walks the picture from top
// to bottom in each pass, so a window is never asked for again while it is
// needed.

#include "imaging/JpegSupport.h"

namespace pixolt::jpeg {

// Puts the store in place of the decompressor's own coefficient arrays:
// after the header is read, before jpeg_start_decompress. Only for a
// decompressor whose output uses DC coefficients alone (scale 1/8, no block
// smoothing); the store lives in the decompressor's own memory pool.
void KeepDcOnly(j_decompress_ptr cinfo);

} // namespace pixolt::jpeg
