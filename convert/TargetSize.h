#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <string_view>

namespace pixolt {

// How big the outputs of a job are: the numbers of the width and height
// fields and the three rules that derive the size from each source.
struct SizeRules {
    qint32 width = 1280;  // the number in the width field
    qint32 height = 1024; // the number in the height field
    bool keepProportions = false;
    bool fixedHeight = false;
    bool originalSize = false; // the standard-size choice "original size"
    bool shrinkOnly = false;   // a source is never made larger
    bool operator==(const SizeRules&) const = default;
};

struct TargetSizeResult {
    QSize size;                // W x H before any quarter turn
    QString error;             // why there is no output (English), empty when there is one
    std::string_view errorKey; // the same as a catalogue key, with its values
    QStringList errorArgs;
    bool ok() const { return error.isEmpty(); }
};

// The output size for a source of `source` pixels, the three rules applied in
// this order, each seeing the result of the one before:
//   keep proportions:  H = floor(W / (srcW / srcH))
//   fixed height:      W = round(H / (srcH / srcW)), halves to even
//   original size:     W x H = srcW x srcH, whatever the rules before gave
//   shrink only:       no side larger than the source's: with kept
//                      proportions or a fixed height a source smaller than
//                      the result keeps its own size; stretched to the
//                      fields, each side is at most the source's
// Both divisions of a rule are done in long double (x87 extended precision on
// x86-64), the inner quotient rounded to that precision first, so a result can
// land one below the exact value: 800 wide from 100 x 375 gives 2999.
//
// Refused, with the reason, when a rule needs the source's size and it has
// none, and when the result has no area or is too large for one picture.
TargetSizeResult TargetSize(const SizeRules& rules, QSize source);

} // namespace pixolt
