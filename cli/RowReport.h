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
    QString kind;        // why it failed, as a stable word; a skip is always "exists"
    int systemError = 0; // the system's error number of a failed read or write; 0: none
    QString clash;       // the name an earlier source of the run took, as the source's
    int frames = 0;      // an animated source's frames and how many this output holds
    int writtenFrames = 0;
    bool cut = false;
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
    QString reason;         // why it failed or was skipped, in English
    QString kind;           // why as a stable word (FailureKindWord); a skip is always "exists"
    int systemError = 0;    // the system's error number of a failed read or write; 0: none
    // The output name an earlier source of the run had already taken, when
    // this one was written under a numbered name for it; empty: none.
    QString clash;
    QSize size;        // of the picture written; empty: not known
    qint64 bytes = -1; // of the file written; -1: not known
    qint64 milliseconds = -1;
    // With a byte limit or keep-if-smaller: what they did to the first
    // output (its fields: quality, limit_missed, kept_source).
    bool limitFields = false;
    OutputLine first;
    // With a set: every output, the first included ("outputs").
    std::vector<OutputLine> outputs;
    std::vector<SrcsetLine> srcset; // with --srcset ("srcset")
    // An animated source's whole frames and how many its output holds
    // (1 in a still format); 0: not known (a still source gives 1 and 1).
    int frames = 0;
    int writtenFrames = 0;
    bool cut = false; // the source ended inside a frame after those
};

// One compact JSON object and a line end: source, output, status, reason,
// kind, errno (the error number's symbolic name, "ENOSPC"), clash, width,
// height, bytes, milliseconds, frames, written_frames (null where not
// known), truncated, and source_bytes in base64 when the name is no text.
// Those fields always tell the first output; a job with a byte limit adds
// its quality, limit_missed and kept_source, a set an "outputs" list of
// every output (output, status, reason, kind, errno, clash, format, width,
// height, bytes, frames, written_frames, truncated, quality, limit_missed,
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
