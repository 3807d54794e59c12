#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace pixolt::cli {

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
QByteArray JsonLine(const RowReport& row);

// The closing object: {"summary":true, written, skipped, failed, total, milliseconds}.
QByteArray JsonSummary(int written, int skipped, int failed, qint64 milliseconds);

} // namespace pixolt::cli
