#include "imaging/RegularFile.h"

#include "platform/FileHandle.h"

#include <cerrno>
#include <cstring>

namespace pixolt {

bool OpenRegularFile(QFile& file, const QString& path, QString* error, int* systemError) {
    const auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    const ReadHandle opened = OpenRegularForReading(QFile::encodeName(path));
    switch (opened.refusal) {
    case ReadRefusal::None:
        break;
    case ReadRefusal::CannotOpen:
        if (systemError) *systemError = opened.systemError;
        return fail(QString::fromLocal8Bit(std::strerror(opened.systemError)));
    case ReadRefusal::Folder:
        if (systemError) *systemError = EISDIR;
        return fail(QStringLiteral("is a folder"));
    case ReadRefusal::NotRegular:
        if (systemError) *systemError = EINVAL;
        return fail(QStringLiteral("not a regular file"));
    }
    if (!file.open(opened.handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString reason = file.errorString();
        CloseHandle(opened.handle);
        return fail(reason);
    }
    return true;
}

} // namespace pixolt
