#pragma once

#include <QString>

namespace pixolt {

// Why a picture could not be read, as its decoder saw it. The kind is what
// the program decides by and what a script reads; the detail is the
// library's own words (English), for people.
enum class DecodeErrorKind {
    None,
    NotAnImage,  // no picture of a format the program reads (an empty file too)
    CannotRead,  // the file could not be opened or read
    Damaged,     // the data breaks its format's rules
    Truncated,   // the data ends before the picture does
    TooLarge,    // the picture is beyond the pixel limit or a library's own bound
    Unsupported, // a variant of the format the decoder cannot read
    NoMemory,    // the memory for the picture or the decoder was not there
};

struct DecodeError {
    DecodeErrorKind kind = DecodeErrorKind::None;
    QString detail;

    bool failed() const { return kind != DecodeErrorKind::None; }
    bool operator==(const DecodeError&) const = default;
};

} // namespace pixolt
