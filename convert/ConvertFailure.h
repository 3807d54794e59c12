#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace pixolt {

// Why one image gave no output. The window turns the kind into a catalogue
// text, the converter into English; nothing decides by the detail's wording.
enum class FailureKind {
    None,
    BadParameters,  // the job's own parameters allow no output (detail says which)
    CannotRead,     // the source cannot be opened
    NotAnImage,     // the source is no picture of a format the program reads
    CannotDecode,   // the source is damaged or uses what the decoder cannot read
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
    // The words of a library or of the system, when there are any (English).
    // A reason of the program's own is a catalogue key with its values, which
    // the window shows in its language; `detail` then holds the English text.
    QString detail;
    // The system's error number of a failed read or write, 0 when none (a
    // special file is EINVAL, a folder EISDIR).
    int systemError = 0;
    std::string_view detailKey{};
    QStringList detailArgs{};

    bool failed() const { return kind != FailureKind::None; }
};

} // namespace pixolt
