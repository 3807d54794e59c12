#pragma once

#include "imaging/DecodeError.h"

#include <QImage>
#include <QSize>

namespace pixolt {

// A source picture handed out row by row from the top, as a decoder makes it,
// so that the whole picture need not lie in memory at once. Rows are asked
// for in increasing order; rows skipped over are read and dropped.
class RowStream {
public:
    virtual ~RowStream() = default;
    // The picture's size (the decoded size, after any shrink-on-load).
    virtual QSize Size() const = 0;
    // Whether the picture may hold transparency: its rows are then
    // Format_ARGB32_Premultiplied pixels, else Format_RGB32 ones.
    virtual bool HasAlpha() const { return false; }
    // Row y, valid until the next call; y must lie below every row asked
    // for before. Null when the row cannot be read: Error() says why.
    virtual const uchar* Row(int y) = 0;
    // The whole picture as the format's whole decode gives it (see
    // DecodedImage), for a use that needs the rows in another order; only
    // before any row was asked for. Null on failure.
    virtual QImage ReadAll() = 0;
    // Reads the rows below the last one asked for, so that a file damaged
    // there fails as its whole decode would, although no pixel of those
    // rows was needed. False when a row cannot be read: Error() says why.
    virtual bool Finish() { return !Error().failed(); }
    virtual DecodeError Error() const = 0;
};

} // namespace pixolt
