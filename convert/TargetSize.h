#pragma once

#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string_view>

namespace pixolt {

// How a job sizes its outputs: by the window's size rules (the width and
// height fields with keep proportions, fixed height and original size), or
// by one of the modes beside them, which read their own numbers.
enum class SizeMode {
    Rules,      // the fields through the three rules (the default)
    Fit,        // the whole picture inside W x H, proportions kept
    Fill,       // W x H covered, proportions kept, the overflow cropped
    Pad,        // fitted inside W x H, then a border to exactly W x H
    Percent,    // a percentage of the source's sides
    LongEdge,   // the longer side N, the other from the proportions
    ShortEdge,  // the shorter side N, the other from the proportions
    Megapixels, // at most N million pixels, proportions kept
};

// Which part of the picture fill keeps and where pad puts it: one of nine
// positions, or (fill) the window with the most detail. Pad places an
// "attention" picture at the centre.
enum class Anchor {
    Centre,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Attention,
};

// Pad's border colour that leaves the border transparent (written so where
// the output format holds transparency; a JPEG output shows it white).
inline constexpr QRgb kTransparentPad = 0;

// How big the outputs of a job are: the numbers of the width and height
// fields and the three rules that derive the size from each source, or a
// mode of its own with its numbers.
struct SizeRules {
    qint32 width = 1280;  // the number in the width field; W of fit, fill, pad
    qint32 height = 1024; // the number in the height field; H of fit, fill, pad
    bool keepProportions = false;
    bool fixedHeight = false;
    bool originalSize = false; // the standard-size choice "original size"
    bool shrinkOnly = false;   // a source is never made larger, in every mode
    SizeMode mode = SizeMode::Rules;
    Anchor anchor = Anchor::Centre; // fill and pad
    QRgb padColor = 0xffffffff;     // pad's border, 0xAARRGGBB: opaque, or kTransparentPad
    double percentX = 100.0;        // percent: of the source's width
    double percentY = 100.0;        // and of its height
    qint32 edge = 1280;             // N of long edge and short edge
    double megapixels = 2.0;        // N of megapixels
    bool operator==(const SizeRules&) const = default;
};

// The modes that size against a W x H box: fit, fill and pad.
bool UsesBox(SizeMode mode);

struct TargetSizeResult {
    QSize size; // W x H before any quarter turn: the frame of the output
    // Where the whole upright picture lands in that frame, in its pixels:
    // the whole frame, but for fill (larger: the overflow is cropped, the
    // offset negative) and pad (smaller: a border around it).
    QRect placement;
    QString error;             // why there is no output (English), empty when there is one
    std::string_view errorKey; // the same as a catalogue key, with its values
    QStringList errorArgs;
    bool ok() const { return error.isEmpty(); }
};

// The output size for a source of `source` pixels (upright).
//
// With the window's size rules (SizeMode::Rules) the three rules apply in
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
// The other modes ignore those rules. One rounding rule makes their sides
// whole numbers: a side derived from the proportions is the exact quotient
// (srcH * W / srcW, in whole numbers) rounded to the nearest whole number,
// halves up, and never below 1; a percentage is rounded the same way. Only
// megapixels rounds both sides down, so that the area stays within N.
//   fit:        the side that binds is W (or H), the other derived
//   fill:       the picture covers W x H (one side exact, the other derived
//               and at least the box's), the frame is W x H and the
//               overflow is cropped at the anchor: left or top 0, right or
//               bottom all of it, centre half of it rounded down
//   pad:        the picture as fit, the frame W x H, the border's slack
//               split by the anchor as fill's overflow is
//   percent:    srcW * P / 100 x srcH * Q / 100
//   long edge:  the longer side N (a square: both), the other derived
//   short edge: the shorter side N (a square: both), the other derived
//   megapixels: a source of more than N * 1000000 pixels scaled to the
//               largest such area, both sides rounded down; a smaller one
//               keeps its size (the mode never enlarges)
// Shrink only caps the scale at 1 in every mode: fit, pad, long and short
// edge keep a source that is already small enough at its own size (pad
// still borders it to W x H), percent caps each side at the source's, and
// fill crops an uncovering source at its own scale to at most W x H.
//
// Refused, with the reason, when a rule needs the source's size and it has
// none, and when the result has no area or is too large for one picture.
TargetSizeResult TargetSize(const SizeRules& rules, QSize source);

} // namespace pixolt
