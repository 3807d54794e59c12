#include "platform/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixolt {

int RenameOver(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

void RemoveName(const QByteArray& path) {
    ::unlink(path.constData());
}

std::optional<unsigned> PermissionsOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return std::nullopt;
    return unsigned(st.st_mode & 07777);
}

int CheckWritable(const QByteArray& path) {
    return ::access(path.constData(), W_OK) == 0 ? 0 : errno;
}

bool MakePrivateFolder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0700) == 0;
}

int MakeFolders(const QByteArray& path) {
    if (path.isEmpty()) return ENOENT;
    struct stat st {};
    // Each folder from the top down; one that is there already is passed.
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (!part.isEmpty() && !part.endsWith('/') && ::mkdir(part.constData(), 0777) != 0) {
            const int error = errno;
            if (error != EEXIST) return error;
            if (::stat(part.constData(), &st) != 0) return errno;
            if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        }
        if (end < 0) return 0;
    }
}

QByteArray NearestExisting(const QByteArray& path) {
    QByteArray part = path;
    struct stat st {};
    while (!part.isEmpty()) {
        if (::lstat(part.constData(), &st) == 0) return part;
        const qsizetype slash = part.lastIndexOf('/');
        if (slash < 0) return QByteArray(".");
        part = slash == 0 ? QByteArray("/") : part.left(slash);
    }
    return {};
}

bool MakeSymbolicLink(const QByteArray& target, const QByteArray& link) {
    return ::symlink(target.constData(), link.constData()) == 0;
}

QByteArray WorkingFolder() {
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? QByteArray(cwd) : QByteArray();
}

} // namespace pixolt
