#pragma once

#include "cli/SourceList.h"
#include "convert/BatchRun.h"
#include "convert/ExistingFile.h"

#include <QString>
#include <QStringList>

namespace pixolt::cli {

// What the command line asks for.
struct CliJob {
    SourceList sources; // the files, folders already expanded
    JobParams job;
    RowSettings edits; // the same edits for every source
    EncoderSettings encoder;
    ExistingFileChoice existing = Skip;
    int threads = 0;
    bool quiet = false;
    bool json = false;   // a JSON line for each source on standard output
    bool dryRun = false; // names what would be written, writes nothing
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

// `rawArguments`, the arguments as the system gave them, keep the bytes of
// names that are no text; empty: the texts are taken.
ParseResult ParseCommandLine(const QStringList& arguments,
                             const QList<QByteArray>& rawArguments = {});

// The folder a source's output goes into: the output folder, or with
// --recursive the source's subfolder under it.
QString OutputFolderFor(const CliJob& job, const CliSource& source);

} // namespace pixolt::cli
