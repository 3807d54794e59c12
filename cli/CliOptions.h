#pragma once

#include "cli/SourceList.h"
#include "job/Job.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pixolt::cli {

// What the command line asks for: a job (from a job file, the options over
// it), its sources and how the run reports.
struct CliJob {
    SourceList sources; // the files, folders already expanded
    Job job;
    bool quiet = false;
    bool json = false;   // a JSON line for each source on standard output
    bool dryRun = false; // names what would be written, writes nothing
    bool srcset = false; // an HTML srcset attribute of each source's outputs
    QString saveJob;     // --save-job: where the job goes ("-": standard output)
};

// The edits for one source: the job's, with the watermark's reference
// picture taken from the source where the job says so.
RowSettings EditsFor(const Job& job, const QString& source);

// What stops a parsed job before its first source is opened: a logo that
// cannot be read, with the file and the reason. Asked once the application
// object is made (an SVG logo's text needs the font machinery).
QString ProblemBeforeRun(const Job& job);

enum class ParseOutcome { Run, SaveJob, Help, Version, UsageError };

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
QString OutputFolderFor(const Job& job, const CliSource& source);

// "500k": bytes, with k for KiB and M for MiB (either letter case); nothing
// for anything else, or for 0 or more than kMaxJobBytes.
std::optional<qint64> ParseByteSize(const QString& text);

// One --also OUTPUT over the job's own output: WIDTH[:FORMAT[:QUALITY]] is
// WIDTH wide with its proportions, WxH[:FORMAT[:QUALITY]] the job's own
// rules at W x H; the format and quality left out are the job's.
std::optional<SetOutput> ParseSetOutput(const QString& text, const Job& job);

} // namespace pixolt::cli
