#include "platform/FileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace pixolt {

std::optional<FileTime> ModificationTime(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return std::nullopt;
    return FileTime{qint64(st.st_mtim.tv_sec), qint32(st.st_mtim.tv_nsec)};
}

int SetModificationTime(const QByteArray& path, FileTime time) {
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(time.seconds);
    times[1].tv_nsec = long(time.nanoseconds);
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0 ? 0 : errno;
}

} // namespace pixolt
