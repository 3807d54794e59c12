#pragma once

#include "convert/ConvertFailure.h"
#include "imagelist/ThumbnailCache.h"
#include "imageops/RowSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace pixolt {

// A source's own picture as the shared cache holds it: stood upright by its
// EXIF orientation, colours through its profile, fitted into the cache size's
// square. Taken from the cache when a thumbnail there fits the file as it is
// now; made by the preview's decoder otherwise (and then written to the cache
// where the file may have one).
struct UprightPicture {
    enum class Origin { Cached, Made, KnownFailure, Failed };
    QImage image;   // null unless Cached or Made
    QSize fullSize; // the source's upright picture size, where known
    Origin origin = Origin::Failed;
    ConvertFailure failure; // why there is no picture (KnownFailure: the cache's record)
    bool ok() const { return !image.isNull(); }
};

// With `cache` null nothing is read from or written to any cache. A failure
// of the file's contents (no picture, damaged, unsupported, too large) is
// recorded in the cache, and once recorded the file is not decoded again
// until it changes; a file that cannot be read leaves no trace.
UprightPicture LoadUprightPicture(const QString& path, ThumbnailSize size,
                                  const ThumbnailCache* cache);

// The thumbnail of a row: the upright picture through the row's own edits
// (turns, flip, mirror, filter, watermark), fitted into `box` x `box`.
// Null when there is nothing to draw.
QImage RowThumbnail(const QImage& upright, const RowSettings& edits, int box);

// One row's thumbnail to make, as the window's thread hands it over.
struct ThumbnailJob {
    quint64 row = 0; // the row's own number, which stays while rows move
    QString path;
    RowSettings edits; // the row's record without its offsets
    int box = 0;       // the square, in pixels, the thumbnail is fitted into
    std::shared_ptr<const ThumbnailCache> cache; // null: the shared cache is not used
};

struct ThumbnailResult {
    quint64 row = 0;
    RowSettings edits; // what the thumbnail was made with
    int box = 0;
    QImage image; // null when the file gave no picture
};

// Makes one thumbnail; safe on any thread.
ThumbnailResult MakeThumbnail(const ThumbnailJob& job);

// A row's record as far as its thumbnail shows it: the offsets, which follow
// from the frame at each drawing, left out.
RowSettings ThumbnailEdits(RowSettings edits);

} // namespace pixolt
