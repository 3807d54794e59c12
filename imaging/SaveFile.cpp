#include "imaging/SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixolt {

namespace {

// The permissions a new file gets: everything the process's umask allows
// (read out without changing it for the other threads).
mode_t NewFileMode() {
    static const mode_t mode = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok) return mode_t(0666 & ~mask);
                }
        }
        return mode_t(0644);
    }();
    return mode;
}

bool WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Gives the finished temporary file `temp` the name `target` unless that is
// taken (EEXIST). Renaming without replacing is one step where the file
// system offers it; a hard link does the same where it does not.
int PlaceNamedTemp(const QByteArray& temp, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(temp.constData(), target.constData()) != 0) return errno;
    ::unlink(temp.constData());
    return 0;
}

// The folder part of a path in the file system's bytes.
QByteArray FolderOf(const QByteArray& name) {
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
}

} // namespace

bool WriteNewFile(const QString& path, const QByteArray& data,
                  const std::function<QString()>& another, QString* written, QString* error,
                  int* systemError) {
    const auto fail = [&](int number) {
        if (systemError) *systemError = number;
        if (error) *error = QString::fromLocal8Bit(std::strerror(number));
        return false;
    };
    QString name = path;
    const QByteArray folder = FolderOf(QFile::encodeName(path));

    // A file without a name until it is whole: a run killed while writing
    // leaves nothing behind. Not every file system has them (network ones).
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, NewFileMode());
    const bool unnamed = fd >= 0;
    QByteArray temp = folder + "/.pixoltx-XXXXXX";
    if (!unnamed) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return fail(errno);
        if (::fchmod(fd, NewFileMode()) != 0) {
            const int number = errno;
            ::close(fd);
            ::unlink(temp.constData());
            return fail(number);
        }
    }
    int failed = 0;
    if (!WriteAll(fd, data.constData(), data.size())) failed = errno;
    if (!unnamed && ::close(fd) != 0 && !failed) failed = errno;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    while (!failed) {
        const QByteArray target = QFile::encodeName(name);
        const int placed = unnamed ? (::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                                               target.constData(), AT_SYMLINK_FOLLOW) == 0
                                          ? 0
                                          : errno)
                                   : PlaceNamedTemp(temp, target);
        if (placed == 0) break;
        if (placed != EEXIST || !another) {
            failed = placed;
            break;
        }
        name = another();
    }
    if (unnamed && ::close(fd) != 0 && !failed) failed = errno;
    if (failed) {
        if (!unnamed) ::unlink(temp.constData());
        return fail(failed);
    }
    if (written) *written = name;
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         int* systemError) {
    QString target = path;
    // A link stays a link: the file it names is replaced.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) target = info.canonicalFilePath();

    const auto fail = [&](int number) {
        if (systemError) *systemError = number;
        if (error) *error = QString::fromLocal8Bit(std::strerror(number));
        return false;
    };

    const QByteArray finalName = QFile::encodeName(target);
    const qsizetype slash = finalName.lastIndexOf('/');
    QByteArray temp = (slash < 0 ? QByteArray(".") : finalName.left(slash)) + "/.pixoltx-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);

    struct stat old {};
    const bool replaces = ::stat(finalName.constData(), &old) == 0;
    // A file the user made read-only is not replaced behind its back.
    if (replaces && ::access(finalName.constData(), W_OK) != 0) {
        const int number = errno;
        ::close(fd);
        ::unlink(temp.constData());
        return fail(number);
    }
    const mode_t mode = replaces ? (old.st_mode & 07777) : NewFileMode();
    int failed = 0;
    if (::fchmod(fd, mode) != 0) failed = errno;
    if (!failed && !WriteAll(fd, data.constData(), data.size())) failed = errno;
    // Some file systems (network, quota) tell of a full disk only at close.
    if (::close(fd) != 0 && !failed) failed = errno;
    if (!failed && ::rename(temp.constData(), finalName.constData()) != 0) failed = errno;
    if (failed) {
        ::unlink(temp.constData());
        return fail(failed);
    }
    return true;
}

} // namespace pixolt
