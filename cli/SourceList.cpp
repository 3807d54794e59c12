#include "cli/SourceList.h"

#include "imaging/Formats.h"
#include "platform/FileNames.h"
#include "platform/FolderWalk.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace pixolt::cli {

CliSource SourceList::Make(const QByteArray& bytes, const QByteArray& relative,
                           const QString& subfolder) {
    CliSource s;
    s.bytes = bytes;
    s.relative = relative;
    s.subfolder = subfolder;
    s.text = QFile::decodeName(bytes);
    s.path = s.text;
    s.number = int(sources_.size()) + 1;
    s.undecodable = QFile::encodeName(s.text) != bytes;
    if (s.undecodable) {
        if (!links_) links_ = std::make_shared<QTemporaryDir>();
        // A folder of its own for each link: two names may read the same.
        const QString folder = links_->filePath(QString::number(linkCount_++));
        const qsizetype slash = s.text.lastIndexOf(QLatin1Char('/'));
        s.path = folder + QLatin1Char('/') + s.text.mid(slash + 1);
        QByteArray target = bytes;
        if (!target.startsWith('/')) {
            const QByteArray cwd = WorkingFolder();
            if (!cwd.isEmpty()) target = JoinPath(cwd, target);
        }
        // Failing, the source fails as a missing file would.
        if (MakePrivateFolder(QFile::encodeName(folder)))
            MakeSymbolicLink(target, QFile::encodeName(s.path));
    }
    return s;
}

void SourceList::Add(const QByteArray& argument, bool recursive, const QByteArray& skipFolder) {
    if (!IsFolder(argument)) {
        sources_.push_back(Make(argument, argument, {}));
        return;
    }
    FolderWalk walk(argument, recursive ? Subfolders::Include : Subfolders::Skip);
    if (!skipFolder.isEmpty()) walk.Exclude(skipFolder);
    // Every name by its bytes, also one that is no text (Make reads it
    // through a link); in the walk's order, the window's order of an added
    // folder: each folder's files by name in natural order, then its
    // subfolders so, the same on any file system.
    std::vector<QByteArray> found;
    while (const FolderListing* listing = walk.Next())
        for (const FolderEntry& entry : listing->entries)
            if (!entry.folder && IsSupportedImage(QFile::decodeName(entry.name)))
                found.push_back(JoinPath(listing->relative, entry.name));
    for (const QByteArray& relative : found) {
        const qsizetype slash = relative.lastIndexOf('/');
        const QString subfolder = slash < 0 ? QString() : QFile::decodeName(relative.left(slash));
        sources_.push_back(Make(JoinPath(argument, relative), relative, subfolder));
    }
}

void SourceList::KeepShard(int shard, int shards) {
    std::erase_if(sources_, [&](const CliSource& s) {
        return Fnv1a(s.relative) % quint64(shards) != quint64(shard);
    });
}

std::optional<std::vector<QByteArray>> ReadNameList(const QString& file, bool nulSeparated) {
    QFile in;
    const bool opened = file == QLatin1String("-")
                            ? in.open(stdin, QIODevice::ReadOnly)
                            : (in.setFileName(file), in.open(QIODevice::ReadOnly));
    if (!opened) return std::nullopt;
    const QByteArray all = in.readAll();
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    std::vector<QByteArray> names;
    for (const QByteArray& name : all.split(nulSeparated ? '\0' : '\n'))
        if (!name.isEmpty()) names.push_back(name);
    return names;
}

quint64 Fnv1a(const QByteArray& bytes) {
    quint64 hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::optional<std::pair<int, int>> ParseShard(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2) return std::nullopt;
    bool okK = false;
    bool okN = false;
    const int k = parts[0].toInt(&okK);
    const int n = parts[1].toInt(&okN);
    if (!okK || !okN || n < 1 || n > 1000000 || k < 0 || k >= n) return std::nullopt;
    return std::pair{k, n};
}

} // namespace pixolt::cli
