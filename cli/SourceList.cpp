#include "cli/SourceList.h"

#include "imaging/Formats.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixolt::cli {

namespace {

bool IsDir(const QByteArray& path, struct stat* st = nullptr) {
    struct stat s {};
    if (::stat(path.constData(), &s) != 0) return false;
    if (st) *st = s;
    return S_ISDIR(s.st_mode);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray Join(const QByteArray& folder, const QByteArray& name) {
    if (folder.isEmpty()) return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The paths of the image files below `folder`, relative to it, under
// `prefix`. Links to files count; links to folders are not followed, so a
// loop of links cannot make the listing endless.
void ListFolder(const QByteArray& root, const QByteArray& prefix, bool recursive,
                const struct stat* skip, std::vector<QByteArray>& found) {
    DIR* dir = ::opendir(Join(root, prefix).constData());
    if (!dir) return;
    std::vector<QByteArray> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray relative = Join(prefix, name);
        const QByteArray full = Join(root, relative);
        struct stat st {};
        if (::stat(full.constData(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            struct stat own {};
            const bool link = ::lstat(full.constData(), &own) == 0 && S_ISLNK(own.st_mode);
            if (recursive && !link && !(skip && SameFile(st, *skip))) folders.push_back(relative);
        } else if (S_ISREG(st.st_mode) && IsSupportedImage(QFile::decodeName(name))) {
            // A pipe or a device named like an image is none.
            found.push_back(relative);
        }
    }
    ::closedir(dir);
    for (const QByteArray& sub : folders)
        ListFolder(root, sub, recursive, skip, found);
}

} // namespace

CliSource SourceList::Make(const QByteArray& bytes, const QByteArray& relative,
                           const QString& subfolder) {
    CliSource s;
    s.bytes = bytes;
    s.relative = relative;
    s.subfolder = subfolder;
    s.text = QFile::decodeName(bytes);
    s.path = s.text;
    s.undecodable = QFile::encodeName(s.text) != bytes;
    if (s.undecodable) {
        if (!links_) links_ = std::make_shared<QTemporaryDir>();
        // A folder of its own for each link: two names may read the same.
        const QString folder = links_->filePath(QString::number(linkCount_++));
        const qsizetype slash = s.text.lastIndexOf(QLatin1Char('/'));
        s.path = folder + QLatin1Char('/') + s.text.mid(slash + 1);
        QByteArray target = bytes;
        if (!target.startsWith('/')) {
            char cwd[4096];
            if (::getcwd(cwd, sizeof cwd)) target = Join(QByteArray(cwd), target);
        }
        // Failing, the source fails as a missing file would.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            ::symlink(target.constData(), QFile::encodeName(s.path).constData());
    }
    return s;
}

void SourceList::Add(const QByteArray& argument, bool recursive, const QByteArray& skipFolder) {
    if (!IsDir(argument)) {
        sources_.push_back(Make(argument, argument, {}));
        return;
    }
    struct stat skip {};
    const bool skipping = !skipFolder.isEmpty() && IsDir(skipFolder, &skip);
    std::vector<QByteArray> found;
    ListFolder(argument, {}, recursive, skipping ? &skip : nullptr, found);
    std::sort(found.begin(), found.end());
    for (const QByteArray& relative : found) {
        const qsizetype slash = relative.lastIndexOf('/');
        const QString subfolder = slash < 0 ? QString() : QFile::decodeName(relative.left(slash));
        sources_.push_back(Make(Join(argument, relative), relative, subfolder));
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
