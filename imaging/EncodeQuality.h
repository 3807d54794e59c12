#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pixolt {

// The lowest quality a search under a byte limit goes down to: the
// encoders' own lowest.
inline constexpr int kLowestSearchQuality = 1;

// What the search for a quality under a byte limit found.
struct QualityFit {
    QByteArray bytes;  // the encoding chosen; empty when an encode failed
    int quality = 0;   // the quality it was made with
    int encodes = 0;   // how many encodes the search took
    bool fits = false; // within the limit; false: even the lowest quality passes it
    QString error;     // why an encode failed
};

// Encodes the picture at a quality, or gives an empty array and the reason.
using EncodeAtQuality = std::function<QByteArray(int quality, QString* error)>;

// The highest quality from `highest` down to `lowest` whose encoding has at
// most `limit` bytes, taking for granted that an encoding grows with its
// quality. When even `lowest` does not fit, its encoding is the answer, not
// fitting. The picture is encoded at `highest` first (a limit the asked
// quality meets costs one encode); then the quality is guessed from a model
// in which the logarithm of the size grows linearly with the quality:
// `growth` (its slope, per quality step) until two encodings give the
// picture's own, and between an encoding that fits and one that does not the
// line through them. A guess that narrows the range by less than half is
// followed by a halving step, so the search never needs more encodes than a
// plain bisection and a few more.
QualityFit FitQuality(qint64 limit, int highest, int lowest, double growth,
                      const EncodeAtQuality& encode);

// The slope `growth` to start from for an output format (its ImageFormat
// name: "jpeg", "webp", "avif"), measured on photographs (bench/bytelimit).
double QualityGrowthOf(const char* formatName);

} // namespace pixolt
