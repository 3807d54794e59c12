#pragma once

#include "imaging/DecodeError.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace pixolt {

// Why one image gave no output. The window turns the kind into a catalogue
// text, the converter into English and a stable word for scripts; nothing
// decides by the detail's wording.
enum class FailureKind {
    None,
    BadParameters,  // the job's own parameters allow no output (detail says which)
    CannotRead,     // the source cannot be opened or read
    NotAnImage,     // the source is no picture of a format the program reads
    CannotDecode,   // the source is damaged: its data breaks its format's rules
    Truncated,      // the source ends before its picture does
    Unsupported,    // the source uses a variant of its format the decoder cannot read
    NoMemory,       // the memory to decode the source was not there
    TooLarge,       // the picture is beyond the pixel limit
    NoOutputFormat, // the output format number, or the source's extension, is no output
    TargetSize,     // the target-size rules give no usable size
    CannotDraw,     // the frame could not be drawn (memory, no area)
    CannotEncode,   // the encoder refused the frame
    CannotWrite,    // the output file could not be written
    RefusedName,    // the renaming settings would lead out of the output folder (detail: the text)
    Stopped,        // the run was stopped before this image
};

struct ConvertFailure {
    FailureKind kind = FailureKind::None;
    QString path; // the file concerned: the source, or the output for a write
    // Why, beyond the kind, in one of two forms, never both: the words of a
    // library or of the system (English, for people) in `detail`, or, for a
    // reason of the program's own, a catalogue key with its values, put into
    // words only when shown, in the reader's language (FailureDetail).
    QString detail;
    // The system's error number of a failed read or write, 0 when none (a
    // special file is EINVAL, a folder EISDIR).
    int systemError = 0;
    std::string_view detailKey{};
    QStringList detailArgs{};

    bool failed() const { return kind != FailureKind::None; }
};

// The failure of a source that could not be decoded, of the decoder's kind
// and with its words.
ConvertFailure DecodeFailure(const QString& path, const DecodeError& error);

// The kind as a word that stays the same from version to version, for
// scripts: "not-an-image", "truncated", "cannot-write", ...; empty for None.
QLatin1String FailureKindWord(FailureKind kind);

} // namespace pixolt
