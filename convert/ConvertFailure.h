#pragma once

#include <QString>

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
    QString path;        // the file concerned: the source, or the output for a write
    QString detail;      // the library's or the rule's own words, when there are any
    int systemError = 0; // the system's error number of a failed write, 0 when none

    bool failed() const { return kind != FailureKind::None; }
};

} // namespace pixolt
