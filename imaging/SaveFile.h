#pragma once

#include <QByteArray>
#include <QString>

namespace pixolt {

// Writes `data` to `path` through a temporary file in the same folder that
// is renamed over `path` only once everything is written, so that a failed
// write (missing or read-only folder, full disk) never leaves a broken file
// and never harms a file already there. A file replaced keeps its
// permissions; a link is followed to the file it names. Returns false with
// the system's error number in `systemError` and its words in `error`; the
// caller knows which file it was.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         int* systemError = nullptr);

} // namespace pixolt
