#include "platform/FileHandle.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixolt {

ReadHandle OpenRegularForReading(const QByteArray& path) {
    ReadHandle out;
    // Non-blocking only for the open itself, so that a pipe answers at once.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.refusal = ReadRefusal::CannotOpen;
        out.systemError = errno;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.refusal = S_ISDIR(st.st_mode) ? ReadRefusal::Folder : ReadRefusal::NotRegular;
        return out;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out.handle = fd;
    return out;
}

unsigned NewFileMode() {
    static const unsigned mode = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok) return unsigned(0666 & ~mask);
                }
        }
        return 0644u;
    }();
    return mode;
}

int OpenUnnamedFile(const QByteArray& folder, unsigned mode, int& handle) {
    handle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
    if (handle >= 0) return 0;
    // What the kernel or the file system says when it has no unnamed files.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return 0;
    return errno;
}

int NameUnnamedFile(int handle, const QByteArray& target) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
                   0
               ? 0
               : errno;
}

int MakeTempFile(QByteArray& pattern, int& handle) {
    handle = ::mkostemp(pattern.data(), O_CLOEXEC);
    return handle >= 0 ? 0 : errno;
}

int SetHandleMode(int handle, unsigned mode) {
    return ::fchmod(handle, mode_t(mode)) == 0 ? 0 : errno;
}

int WriteAll(int handle, const QByteArray& data) {
    const char* at = data.constData();
    qint64 size = data.size();
    while (size > 0) {
        const ssize_t n = ::write(handle, at, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        at += n;
        size -= n;
    }
    return 0;
}

int CloseHandle(int handle) {
    return ::close(handle) == 0 ? 0 : errno;
}

} // namespace pixolt
