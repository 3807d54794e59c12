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

} // namespace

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
