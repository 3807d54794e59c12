#pragma once

// AVIF image sequences that libheif cannot open: a sequence of tracks alone,
// without a still image among its items, whose brands libheif does not take.
// libavif reads the tracks; the picture is the first frame. Internal to
// imaging/.

#include "imaging/Decode.h"

class QIODevice;

namespace pixolt::decode {

// Whether the file on `device` (at its start, which stays unread) says it is
// an AVIF image sequence: the brand "avis" among its brands.
bool IsAvifSequence(QIODevice& device);

// The first frame of the sequence, with its ICC profile applied; as stored,
// the tracks' own transformations not applied. The device is positioned at
// the start of the file.
DecodedImage DecodeAvifSequence(QIODevice& device);
ImageHeader ReadAvifSequenceHeader(QIODevice& device);

} // namespace pixolt::decode
