#pragma once

#include <QImage>

#include <array>

namespace pixolt {

// One of the 3x3 convolution filters a row can carry. The nine weights lie
// over the neighbourhood row by row, the first three over the row above, the
// first of each three over the left neighbour. The weighted sum is divided by
// the divisor; no offset is added.
struct FilterKernel {
    const char* name; // menu and status-bar name; empty for index 0 (its text is a catalogue text)
    std::array<qint32, 9> kernel;
    quint16 divisor;
};

// Index 0 is "no filter" and has no kernel; 1 to 9 are the filters.
extern const std::array<FilterKernel, 10> FilterKernels;

// True for the indices 1 to 9; 0, -1 and anything else mean no filter.
bool IsFilterIndex(qint32 index);

// Makes `dest` a copy of the pixels of `source` at the source's size, in a
// format ConvolveM works on: RGB32, ARGB32 and ARGB32_Premultiplied stay as
// they are, every other format becomes ARGB32_Premultiplied. A null source
// gives a null destination. Filtering the copy never changes the source.
void CopyMe(QImage& dest, const QImage& source);

// Replaces `bitmap`, in place and at the same size, by its 3x3 convolution
// with `kernel` (highIndex must be 8, the last index of the nine weights;
// anything else leaves the bitmap alone).
//
// Works per colour channel on straight (not premultiplied) values; the alpha
// channel is kept as it is. Border pixels are repeated outwards. Each weighted
// sum S (a whole number) becomes the channel value
//     0                      when S <= 0,
//     (S + divisor / 2) / divisor, in whole-number division, capped at 255,
// that is, the quotient rounded to the nearest value with halves going up.
// A divisor of 0 counts as 1.
//
// Formats RGB32, ARGB32 and ARGB32_Premultiplied are filtered as they are;
// any other format is converted to ARGB32_Premultiplied first.
void ConvolveM(const qint32* kernel, qint32 highIndex, quint16 divisor, QImage& bitmap);

// The conversion's filter step: runs filter `index` of FilterKernels over the
// frame in place. Indices outside 1 to 9 leave the frame unchanged.
void FilterImage(QImage& frame, qint32 index);

} // namespace pixolt
