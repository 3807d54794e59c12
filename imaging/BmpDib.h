#pragma once

// The device-independent bitmap (DIB) reader shared by BMP files and by the
// bitmap entries of icons. Internal to imaging/.
//
// It reads every header version (OS/2 1.x core header, BITMAPINFOHEADER and
// its V2 to V5 successors, OS/2 2.x) and refuses a header of any other size;
// 1, 2, 4 and 8 bits with a palette, 16 and 32 bits with or without bit
// fields, 24 bits, RLE4 and RLE8, bottom-up and top-down rows. Every offset
// and length is checked against the data.

#include "imaging/Decode.h"

#include <QByteArrayView>
#include <QSize>

namespace pixolt::decode {

enum class DibKind {
    File, // a BMP file's bitmap: the header follows the 14-byte file header
    Icon, // an icon entry: header at 0, height doubled for the AND mask,
          // 32-bit pixels carry alpha
};

// The picture size a DIB header declares, or an empty size and the reason.
QSize DibSize(QByteArrayView data, DibKind kind, DecodeError* error);

// Decodes a whole DIB. For a BMP file `data` is the whole file; for an icon
// entry it is the entry's bytes.
DecodedImage DecodeDib(QByteArrayView data, DibKind kind);

} // namespace pixolt::decode
