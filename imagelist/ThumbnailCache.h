#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace pixolt {

// The user's thumbnail cache as the desktop's file managers share it (the
// freedesktop thumbnail standard): PNG files named by the MD5 of the source's
// URI, in one folder per size, each carrying the source's URI and
// modification time, so that a thumbnail made by any program serves all of
// them until its source changes. The cache holds the source's own upright
// picture; a row's edits are never written to it.

// The cache's sizes: the longer side of a thumbnail in "normal" and "large".
enum class ThumbnailSize { Normal = 128, Large = 256 };

// The size that serves a picture shown `pixels` wide and high: normal up to
// 128 pixels, large above.
ThumbnailSize CacheSizeFor(int pixels);
inline int Pixels(ThumbnailSize size) {
    return static_cast<int>(size);
}

// The URI the cache knows a file by: its absolute path (cleaned, links not
// followed) as a percent-encoded file URI, "file:///home/jens/photos/me.png".
QByteArray ThumbnailUri(const QString& path);

// The file name of a URI's thumbnail: the MD5 of the URI in lower-case hex
// and ".png".
QString ThumbnailFileName(const QByteArray& uri);

// What a thumbnail is checked against: the source's modification time in
// whole seconds and its size in bytes.
struct SourceStamp {
    qint64 mtime = 0;
    qint64 size = 0;
};

// The stamp of a file; nothing when it is no readable file. A source this
// user may not read gets nothing from the cache and leaves nothing in it, so
// that its thumbnail never shows what the user may not see.
std::optional<SourceStamp> ReadSourceStamp(const QString& path);

// Whether a thumbnail's text fields fit the source: the same URI, the same
// modification time (a thumbnail without one never fits), and the same size
// where the thumbnail gives one.
bool ThumbnailFits(const QImage& thumbnail, const QByteArray& uri, const SourceStamp& stamp);

class ThumbnailCache {
public:
    // The cache under `root` (the "thumbnails" folder). Sources under one of
    // `unwrittenFolders` may use thumbnails found there but never add any.
    ThumbnailCache(QString root, QStringList unwrittenFolders);

    // The user's cache: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails;
    // the temporary folders and the desktop's mount places for removable
    // media are not written for (see UnwrittenFolders).
    static ThumbnailCache ForUser();
    // Temporary folders (the system's and the process's) and the folders
    // under which the desktop mounts removable media: their files come and
    // go, or come back under the same name on another medium, so thumbnails
    // of them would only be litter that may show another picture later.
    static QStringList UnwrittenFolders();

    QString Root() const { return root_; }
    // The folder of this program's failure records ("fail/pixoltx-<version>").
    QString FailFolder() const;
    QString PathFor(ThumbnailSize size, const QByteArray& uri) const;
    QString FailPathFor(const QByteArray& uri) const;

    // Files under the cache folder itself are thumbnails: they are shown as
    // they are, never looked up or cached.
    bool Serves(const QString& path) const;
    // Whether thumbnails of `path` may be written: served, and not under an
    // unwritten folder.
    bool Writes(const QString& path) const;

    // A thumbnail of the source that fits its stamp, at `size` or larger
    // (a larger one is scaled down by whoever shows it); null when there is none.
    QImage Find(const QByteArray& uri, const SourceStamp& stamp, ThumbnailSize size) const;
    // Whether this program has recorded that it could not make a thumbnail of
    // the source as it is now.
    bool HasFailure(const QByteArray& uri, const SourceStamp& stamp) const;

    // Writes the upright picture (fitted into the size's square) as the
    // source's thumbnail: atomically (a reader sees the old file or the whole
    // new one), readable by this user only, with the standard's fields;
    // `fullSize` is the source's picture size. False when it cannot be written;
    // nothing else depends on that.
    bool Store(ThumbnailSize size, const QByteArray& uri, const SourceStamp& stamp,
               const QImage& upright, QSize fullSize) const;
    // Records that the source as it is now gives no thumbnail.
    bool StoreFailure(const QByteArray& uri, const SourceStamp& stamp) const;

private:
    bool Write(const QString& folder, const QString& name, const QImage& image) const;

    QString root_;
    QStringList unwritten_;
};

} // namespace pixolt
