#pragma once

// The photo information of a source (its EXIF, XMP and IPTC blocks), read
// with exiv2 and carried to the output: upright (orientation 1, for the
// pixels are written upright or as stored, never to be turned again), with
// the output's pixel dimensions and without the source's thumbnail, which
// would show the old picture. A block exiv2 cannot read or write is left out;
// nothing here ever fails a conversion. Safe on any thread.

#include <QByteArray>
#include <QDate>
#include <QSize>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

namespace pixolt {

// The blocks an encoder embeds itself: the EXIF as a TIFF structure (from
// its byte-order mark) and the XMP packet, each empty when there is none.
struct PhotoInfoBlocks {
    QByteArray exif;
    QByteArray xmp;
};

class PhotoInfo {
public:
    bool empty() const { return !data_; }

    struct Data;

private:
    friend PhotoInfo ReadPhotoInfo(const QString& path, bool dropLocation);
    friend bool EmbedPhotoInfo(QByteArray& encoded, const PhotoInfo& info, QSize size);
    friend PhotoInfoBlocks PhotoInfoBlocksFor(const PhotoInfo& info, QSize size);

    std::shared_ptr<const Data> data_; // shared: a rendered row is copied between threads
};

// The source's photo information; empty when it has none or none exiv2 can
// read. With `dropLocation`, without its GPS fields. Reads only the file's
// metadata, never its pixels.
PhotoInfo ReadPhotoInfo(const QString& path, bool dropLocation);

// When and with what a photo was taken, as its EXIF says: for output names
// and for output file times.
struct PhotoFacts {
    // DateTimeOriginal as the camera's clock showed it, to the second; a null
    // date when the file has none (or one no calendar holds).
    QDate date;
    QTime time;
    qint32 nanoseconds = 0; // SubSecTimeOriginal's fraction of the second
    // OffsetTimeOriginal: how far the camera's clock was ahead of UTC, in
    // seconds; without it the clock is taken as this computer's time zone.
    std::optional<int> offsetSeconds;
    // Make and Model as written, blanks at the ends and the padding NULs cut.
    QString make;
    QString model;
    bool HasCaptureTime() const { return date.isValid(); }
};

// The source's capture time and camera; empty facts when it has none or
// exiv2 cannot read it. Reads only the file's metadata. Safe on any thread.
PhotoFacts ReadPhotoFacts(const QString& path);

// Writes `info` into the encoded file `encoded` (of a format whose
// InfoRoute is Rewrite) for a picture of `size` pixels. False, with
// `encoded` unchanged, when nothing could be written; a block that cannot be
// written is left out.
bool EmbedPhotoInfo(QByteArray& encoded, const PhotoInfo& info, QSize size);

// The blocks of `info` for a picture of `size` pixels.
PhotoInfoBlocks PhotoInfoBlocksFor(const PhotoInfo& info, QSize size);

} // namespace pixolt
