#include "imaging/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixolt {

bool OpenRegularFile(QFile& file, const QString& path, QString* error, int* systemError) {
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    // Non-blocking only for the open itself, so that a pipe answers at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (systemError) *systemError = errno;
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (systemError) *systemError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return fail(S_ISDIR(st.st_mode) ? QStringLiteral("is a folder")
                                        : QStringLiteral("not a regular file"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString reason = file.errorString();
        ::close(fd);
        return fail(reason);
    }
    return true;
}

} // namespace pixolt
