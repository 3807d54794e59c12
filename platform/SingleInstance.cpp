#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixolt {

QString SingleInstance::LockFolder() {
    const QByteArray run = qgetenv("XDG_RUNTIME_DIR");
    if (!run.isEmpty() && QDir(QString::fromLocal8Bit(run)).exists())
        return QString::fromLocal8Bit(run);
    // A folder of our own, readable by this user only, so that another user
    // can neither hold our lock nor plant a file in its place.
    const QString dir = QDir::tempPath() + QStringLiteral("/pixoltx-") + QString::number(getuid());
    const QByteArray d = QFile::encodeName(dir);
    mkdir(d.constData(), 0700);
    struct stat st {};
    if (lstat(d.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return QString();
    return dir;
}

SingleInstance::SingleInstance(const QString& name) {
    const QString folder = LockFolder();
    if (folder.isEmpty() || name.isEmpty()) return;
    const QByteArray path =
        QFile::encodeName(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace pixolt
