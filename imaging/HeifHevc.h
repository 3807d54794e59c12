#pragma once

// An HEVC decoder for libheif (HEIC) that lets libde265 decode one picture
// on several threads. libheif (1.15) starts libde265 with one worker thread,
// so a picture coded in wavefronts or tiles, as encoders write them by
// default, decodes its rows one after the other however many cores are idle.
// The pictures come out as libheif's own decoder gives them: the same planes,
// the same colour description, the same errors.

struct heif_context;

namespace pixolt::decode {

// Makes `context` decode HEVC with `threads` of libde265's worker threads
// (1 is libheif's own setting), for the pictures decoded on the calling
// thread; the tiles of a grid that libheif decodes on threads of its own get
// one each, as they decode side by side already. Call it before decoding.
void UseHevcThreads(heif_context* context, int threads);

// The worker threads a picture `height` pixels high gets: the cores this
// process may use, up to 8, and no more than its rows of 64-pixel blocks (a
// thumbnail starts no threads it cannot use). Even when every thread of a
// batch decodes a picture of its own, the wavefronts of one picture keep the
// cores fed while the other threads read, resample and write, and a batch
// does not end with its largest picture decoding on one core; 14 threads
// gained nothing over 8 on the pictures of phones and cameras.
int HevcThreads(int height);

} // namespace pixolt::decode
