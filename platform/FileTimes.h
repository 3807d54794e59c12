#pragma once

#include <QByteArray>

#include <optional>

namespace pixolt {

// A file's time as the file system keeps it: seconds since 1970-01-01 UTC
// and the nanoseconds within the second (0 to 999999999), so that a time
// copied from one file to another comes out exactly the same.
struct FileTime {
    qint64 seconds = 0;
    qint32 nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

// The modification time of the file `path` names (a link is followed);
// nothing when it names none.
std::optional<FileTime> ModificationTime(const QByteArray& path);

// Gives the file `path` names the modification time `time`, its access time
// left as it is. 0 or the system's error number.
int SetModificationTime(const QByteArray& path, FileTime time);

} // namespace pixolt
