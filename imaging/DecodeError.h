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
    DecodeError() = default;
    DecodeError(DecodeErrorKind k, const QString& d, qint64 w = 0, qint64 h = 0)
        : kind(k), detail(d), width(w), height(h) {}

    DecodeErrorKind kind = DecodeErrorKind::None;
    QString detail;
    // The size a picture refused for the pixel limit declares, so that the
    // refusal can also be said in the reader's language; 0 otherwise.
    qint64 width = 0;
    qint64 height = 0;

    bool failed() const { return kind != DecodeErrorKind::None; }
    bool operator==(const DecodeError&) const = default;
};

} // namespace pixolt
