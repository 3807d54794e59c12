#include "imagelist/ThumbnailCache.h"

#include "platform/FileHandle.h"
#include "platform/FileNames.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>

namespace pixolt {

namespace {

const QString kUriKey = QStringLiteral("Thumb::URI");
const QString kMTimeKey = QStringLiteral("Thumb::MTime");
const QString kSizeKey = QStringLiteral("Thumb::Size");

// Thumbnails are small; a file in the cache that claims more is not one of
// them, and is not decoded.
constexpr int kLargestThumbnailSide = 1024;

QString CleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether `path` lies under `folder`, by its name as given and with links
// followed (a temporary folder reached through a link is still one).
bool IsUnder(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const auto under = [](const QString& p, const QString& f) {
        if (p.isEmpty() || f.isEmpty()) return false;
        return f == QLatin1String("/") || p.startsWith(f + QLatin1Char('/'));
    };
    if (under(CleanAbsolute(path), CleanAbsolute(folder))) return true;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty()) return false;
    QString realPath = QFileInfo(path).canonicalFilePath();
    if (realPath.isEmpty()) realPath = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    return under(realPath, realFolder);
}

// The folder and every missing one above it, each made for this user only.
bool MakeFolders(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) return true;
    if (info.exists()) return false; // a file where the folder should be
    const QString parent = info.path();
    if (parent != path && !MakeFolders(parent)) return false;
    // Another program may make it at the same moment.
    return MakePrivateFolder(QFile::encodeName(path)) || QFileInfo(path).isDir();
}

std::optional<qint64> NumberField(const QImage& image, const QString& key) {
    const QString text = image.text(key).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok) return whole;
    // Some writers give the time with a fraction; the standard counts seconds.
    const double real = text.toDouble(&ok);
    if (ok && std::isfinite(real)) return qint64(std::floor(real));
    return std::nullopt;
}

QImage ReadThumbnailFile(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kLargestThumbnailSide ||
        size.height() > kLargestThumbnailSide)
        return {};
    return reader.read();
}

QByteArray EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Light compression: a thumbnail is small either way, and zlib's default
    // effort costs as much as decoding the photo at an eighth of its size.
    writer.setQuality(80);
    return writer.write(image) ? bytes : QByteArray();
}

QImage WithFields(QImage image, const QByteArray& uri, const SourceStamp& stamp) {
    image.setText(kUriKey, QString::fromLatin1(uri));
    image.setText(kMTimeKey, QString::number(stamp.mtime));
    image.setText(kSizeKey, QString::number(stamp.size));
    image.setText(QStringLiteral("Software"), QStringLiteral("Pixolt X " PIXOLT_VERSION));
    return image;
}

} // namespace

ThumbnailSize CacheSizeFor(int pixels) {
    return pixels <= Pixels(ThumbnailSize::Normal) ? ThumbnailSize::Normal : ThumbnailSize::Large;
}

QByteArray ThumbnailUri(const QString& path) {
    return QUrl::fromLocalFile(CleanAbsolute(path)).toEncoded();
}

QString ThumbnailFileName(const QByteArray& uri) {
    return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

std::optional<SourceStamp> ReadSourceStamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    return SourceStamp{modified.toSecsSinceEpoch(), info.size()};
}

bool ThumbnailFits(const QImage& thumbnail, const QByteArray& uri, const SourceStamp& stamp) {
    if (thumbnail.isNull()) return false;
    if (thumbnail.text(kUriKey).toUtf8() != uri) return false;
    const std::optional<qint64> mtime = NumberField(thumbnail, kMTimeKey);
    if (!mtime || *mtime != stamp.mtime) return false;
    if (!thumbnail.text(kSizeKey).trimmed().isEmpty()) {
        const std::optional<qint64> size = NumberField(thumbnail, kSizeKey);
        if (!size || *size != stamp.size) return false;
    }
    return true;
}

ThumbnailCache::ThumbnailCache(QString root, QStringList unwrittenFolders)
    : root_(QDir::cleanPath(std::move(root))), unwritten_(std::move(unwrittenFolders)) {}

ThumbnailCache ThumbnailCache::ForUser() {
    // The standard's rule: $XDG_CACHE_HOME when set and not blank, else
    // ~/.cache; Qt's own answer depends on its test mode and platform.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME").trimmed();
    if (cache.isEmpty() || QDir::isRelativePath(cache)) cache = QDir::homePath() + "/.cache";
    return ThumbnailCache(cache + QStringLiteral("/thumbnails"), UnwrittenFolders());
}

QStringList ThumbnailCache::UnwrittenFolders() {
    QStringList folders{QDir::tempPath(),           QStringLiteral("/tmp"),
                        QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm"),
                        QStringLiteral("/media"),   QStringLiteral("/run/media")};
    folders.removeDuplicates();
    return folders;
}

QString ThumbnailCache::FailFolder() const {
    return root_ + QStringLiteral("/fail/pixoltx-" PIXOLT_VERSION);
}

QString ThumbnailCache::PathFor(ThumbnailSize size, const QByteArray& uri) const {
    const QString folder =
        size == ThumbnailSize::Normal ? QStringLiteral("/normal/") : QStringLiteral("/large/");
    return root_ + folder + ThumbnailFileName(uri);
}

QString ThumbnailCache::FailPathFor(const QByteArray& uri) const {
    return FailFolder() + QLatin1Char('/') + ThumbnailFileName(uri);
}

bool ThumbnailCache::Serves(const QString& path) const {
    return !IsUnder(path, root_);
}

bool ThumbnailCache::Writes(const QString& path) const {
    if (!Serves(path)) return false;
    for (const QString& folder : unwritten_)
        if (IsUnder(path, folder)) return false;
    return true;
}

QImage ThumbnailCache::Find(const QByteArray& uri, const SourceStamp& stamp,
                            ThumbnailSize size) const {
    // A large thumbnail serves a normal one, scaled down; a normal one would
    // have to be enlarged for a large one, so that one is made afresh.
    const ThumbnailSize tried[2] = {size, ThumbnailSize::Large};
    const int count = size == ThumbnailSize::Normal ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        QImage found = ReadThumbnailFile(PathFor(tried[i], uri));
        if (ThumbnailFits(found, uri, stamp)) return found;
    }
    return {};
}

bool ThumbnailCache::HasFailure(const QByteArray& uri, const SourceStamp& stamp) const {
    return ThumbnailFits(ReadThumbnailFile(FailPathFor(uri)), uri, stamp);
}

bool ThumbnailCache::Store(ThumbnailSize size, const QByteArray& uri, const SourceStamp& stamp,
                           const QImage& upright, QSize fullSize) const {
    if (upright.isNull()) return false;
    // 8-bit RGBA, as the standard asks, with straight alpha.
    QImage image = WithFields(upright.convertToFormat(QImage::Format_ARGB32), uri, stamp);
    if (fullSize.isValid()) {
        image.setText(QStringLiteral("Thumb::Image::Width"), QString::number(fullSize.width()));
        image.setText(QStringLiteral("Thumb::Image::Height"), QString::number(fullSize.height()));
    }
    const QString path = PathFor(size, uri);
    return Write(QFileInfo(path).path(), QFileInfo(path).fileName(), image);
}

bool ThumbnailCache::StoreFailure(const QByteArray& uri, const SourceStamp& stamp) const {
    // The standard's "empty" picture: one transparent pixel with the fields.
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return Write(FailFolder(), ThumbnailFileName(uri), WithFields(empty, uri, stamp));
}

bool ThumbnailCache::Write(const QString& folder, const QString& name, const QImage& image) const {
    const QByteArray data = EncodePng(image);
    if (data.isEmpty() || !MakeFolders(folder)) return false;
    const QByteArray target = QFile::encodeName(folder + QLatin1Char('/') + name);
    // The temporary name does not end in ".png", so nobody takes it for a
    // thumbnail while it is being written; the rename makes it whole at once.
    QByteArray temp = target + ".XXXXXX";
    int handle = -1;
    if (MakeTempFile(temp, handle) != 0) return false;
    bool ok = SetHandleMode(handle, 0600) == 0 && WriteAll(handle, data) == 0;
    ok = CloseHandle(handle) == 0 && ok;
    ok = ok && RenameOver(temp, target) == 0;
    if (!ok) RemoveName(temp);
    return ok;
}

} // namespace pixolt
