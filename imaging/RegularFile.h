#pragma once

#include <QFile>
#include <QString>

namespace pixolt {

// Opens `path` for reading into `file` when it is a regular file (a link is
// followed). A pipe, socket or device is refused without waiting: opening a
// pipe for reading would wait for a writer that may never come. False with
// the reason in `error`.
// The system's error number goes to `systemError` where there is one.
bool OpenRegularFile(QFile& file, const QString& path, QString* error, int* systemError = nullptr);

} // namespace pixolt
