#pragma once

#include "job/Job.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pixolt {

// The job file: a job (sources aside) as one JSON object, which the window
// saves and opens and the converter runs (`--job`). Its "version" says which
// fields it may hold; a reader refuses a newer one.
inline constexpr int kJobFileVersion = 1;

// Why a job file was refused: the field concerned ("size.width"; empty for
// the file as a whole) and what is wrong with it, in English.
struct JobFileError {
    QString field;
    QString message;
    // "FILE: field "size.width": wants a number from 1 to 99999".
    QString Text(const QString& fileName) const;
};

// The job as a job file's text: every field, indented, in a fixed order.
QByteArray JobToJson(const Job& job);

// The job a job file's text states, over `base` (a field the file leaves out
// keeps the value it has there). An unknown field, a value of the wrong type
// or out of its range, a file that is no JSON object, a missing or newer
// version: refused with the field and the reason, and `base` is not used.
std::optional<Job> JobFromJson(const QByteArray& text, const Job& base, JobFileError* error);

// The same from and to files. Writing goes through a temporary file that
// replaces `path` only once complete.
std::optional<Job> ReadJobFile(const QString& path, const Job& base, QString* error);
bool WriteJobFile(const QString& path, const Job& job, QString* error);

} // namespace pixolt
