#include "imaging/SaveFile.h"

#include "platform/FileHandle.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace pixolt {

namespace {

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
    int fd = -1;
    if (const int number = OpenUnnamedFile(folder, NewFileMode(), fd)) return fail(number);
    const bool unnamed = fd >= 0;
    QByteArray temp = folder + "/.pixoltx-XXXXXX";
    if (!unnamed) {
        if (const int number = MakeTempFile(temp, fd)) return fail(number);
        if (const int number = SetHandleMode(fd, NewFileMode())) {
            CloseHandle(fd);
            RemoveName(temp);
            return fail(number);
        }
    }
    int failed = WriteAll(fd, data);
    if (!unnamed)
        if (const int closed = CloseHandle(fd); closed && !failed) failed = closed;
    while (!failed) {
        const QByteArray target = QFile::encodeName(name);
        const int placed =
            unnamed ? NameUnnamedFile(fd, target) : RenameWithoutReplacing(temp, target);
        if (placed == 0) break;
        if (placed != EEXIST || !another) {
            failed = placed;
            break;
        }
        name = another();
    }
    if (unnamed)
        if (const int closed = CloseHandle(fd); closed && !failed) failed = closed;
    if (failed) {
        if (!unnamed) RemoveName(temp);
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
    int fd = -1;
    if (const int number = MakeTempFile(temp, fd)) return fail(number);

    const std::optional<unsigned> old = PermissionsOf(finalName);
    // A file the user made read-only is not replaced behind its back.
    if (old) {
        if (const int number = CheckWritable(finalName)) {
            CloseHandle(fd);
            RemoveName(temp);
            return fail(number);
        }
    }
    int failed = SetHandleMode(fd, old ? *old : NewFileMode());
    if (!failed) failed = WriteAll(fd, data);
    // Some file systems (network, quota) tell of a full disk only at close.
    if (const int closed = CloseHandle(fd); closed && !failed) failed = closed;
    if (!failed) failed = RenameOver(temp, finalName);
    if (failed) {
        RemoveName(temp);
        return fail(failed);
    }
    return true;
}

} // namespace pixolt
