#pragma once

#include "convert/BatchRun.h"
#include "convert/ExistingFile.h"

#include <QString>
#include <QStringList>

namespace pixolt::cli {

// What the command line asks for.
struct CliJob {
    QStringList sources; // the files, folders already expanded
    JobParams job;
    RowSettings edits; // the same edits for every source
    EncoderSettings encoder;
    ExistingFileChoice existing = Skip;
    int threads = 0;
    bool quiet = false;
    bool watermark = false;
    // With each source's own size and no --reference, the watermark was
    // placed on the source itself, as the window places it.
    bool referenceFromSource = false;
};

// The edits for one source: the job's, with the watermark's reference
// picture taken from the source where the job says so.
RowSettings EditsFor(const CliJob& job, const QString& source);

enum class ParseOutcome { Run, Help, Version, UsageError };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::UsageError;
    CliJob job;
    QString message; // the help text, or what is wrong
};

ParseResult ParseCommandLine(const QStringList& arguments);

// The supported image files of a folder (not of its subfolders), by name.
QStringList FolderImages(const QString& folder);

} // namespace pixolt::cli
