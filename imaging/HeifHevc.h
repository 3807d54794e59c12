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
// (1 is libheif's own setting). Call it before decoding any image.
void UseHevcThreads(heif_context* context, int threads);

// The worker threads one picture gets: the cores this process may use, up
// to 8. Even when every thread of a batch decodes a picture of its own, the
// wavefronts of one picture keep the cores fed while the other threads read,
// resample and write, and at a batch's end its last large picture does not
// decode on one core alone; more than 8 rows at once gain nothing on the
// pictures of phones and cameras.
int HevcThreads();

} // namespace pixolt::decode
