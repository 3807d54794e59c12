#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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

// Writes `data` as a new file under `path` and never over a file there, also
// not over one another process makes meanwhile: the finished file gets its
// name in one step that fails when the name is taken, so two runs writing
// into one folder never lose each other's outputs and a file under the final
// name is always whole. When the name is taken, `another` gives the next name
// to try (null: the write fails with EEXIST). `written` gets the name used.
bool WriteNewFile(const QString& path, const QByteArray& data,
                  const std::function<QString()>& another, QString* written, QString* error,
                  int* systemError = nullptr);

} // namespace pixolt
