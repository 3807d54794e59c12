#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace pixolt::cli {

// What became of one output of a source.
struct OutputLine {
    QString output; // the file written, skipped or planned; empty: none
    QString status; // as the source's
    QString reason;
    QString format;    // the format word
    QSize size;        // of the picture written; empty: not known
    qint64 bytes = -1; // of the file written; -1: not known
    int quality = 0;   // the quality a byte limit searched; 0: none searched
    bool limitMissed = false;
    bool keptSource = false;
};

// One srcset attribute's value, for the outputs of one MIME type.
struct SrcsetLine {
    QString type;   // "image/webp"
    QString srcset; // "photo-640w.webp 640w, photo.webp 1280w"
};

// What became of one source, for --json and --dry-run.
struct RowReport {
    QString source;         // as text; U+FFFD for each byte of the name that is none
    QByteArray sourceBytes; // the name's exact bytes, given only when they are no text
    QString output;         // the file written, skipped or planned; empty: none
    QString status;         // written, skipped, failed; would-write, would-skip in a dry run
    QString reason;         // why it failed or was skipped
    QSize size;             // of the picture written; empty: not known
    qint64 bytes = -1;      // of the file written; -1: not known
    qint64 milliseconds = -1;
    // With a byte limit or keep-if-smaller: what they did to the first
    // output (its fields: quality, limit_missed, kept_source).
    bool limitFields = false;
    OutputLine first;
    // With a set: every output, the first included ("outputs").
    std::vector<OutputLine> outputs;
    std::vector<SrcsetLine> srcset; // with --srcset ("srcset")
};

// One compact JSON object and a line end: source, output, status, reason,
// width, height, bytes, milliseconds (null where not known), and
// source_bytes in base64 when the name is no text. Those fields always tell
// the first output; a job with a byte limit adds its quality, limit_missed
// and kept_source, a set an "outputs" list of every output (output,
// status, reason, format, width, height, bytes, quality, limit_missed,
// kept_source), --srcset a "srcset" object of the attributes by MIME type.
QByteArray JsonLine(const RowReport& row);

// The srcset attributes of a source's written outputs: one for each MIME
// type, in the order the outputs come, each file named by `relative` (its
// path under the output folder) and its width.
std::vector<SrcsetLine> SrcsetOf(const std::vector<OutputLine>& outputs,
                                 const std::function<QString(const QString& path)>& relative);

// The closing object: {"summary":true, written, skipped, failed, total, milliseconds}.
QByteArray JsonSummary(int written, int skipped, int failed, qint64 milliseconds);

} // namespace pixolt::cli
