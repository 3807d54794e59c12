#pragma once

#include <QString>

namespace pixolt {

// One running copy per executable file name: an advisory lock (flock) on a
// file named after the executable in the user's runtime folder. The kernel
// drops the lock when the process ends, also after a crash, so a stale lock
// file never keeps the program from starting.
class SingleInstance {
public:
    // name: the executable's file name without its folder.
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock; false when another copy holds
    // it or the lock could not be taken.
    bool Acquired() const { return fd_ >= 0; }

    // The folder where lock files live: $XDG_RUNTIME_DIR, or a per-user
    // folder under the temporary folder when that is unset.
    static QString LockFolder();

private:
    int fd_ = -1;
};

} // namespace pixolt
