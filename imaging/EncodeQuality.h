#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace pixolt {

// The lowest quality a search under a byte limit goes down to: the
// encoders' own lowest.
inline constexpr int kLowestSearchQuality = 1;

// An encoder's qualities as a search under a byte limit sees them: the
// qualities it may end at, and where each lies on an axis along which the
// logarithm of the encoding's size grows about linearly, for most
// photographs. Measured with bench/bytelimit_bench --curve: JPEG's size
// follows the logarithm of libjpeg's table scale, WebP's that of libwebp's
// compression factor, AVIF's the AV1 quantizer, each far straighter than
// the quality itself (whose slope trebles between 60 and 80).
struct QualityScale {
    std::vector<int> qualities; // rising; of qualities that encode alike, the highest
    std::vector<double> positions;
    double growth = 0; // log(bytes) per unit of position, to start from
};

// The scale of format `formatName` ("jpeg", "webp", "avif"; any other is
// taken at its quality) from `lowest` to `highest`.
QualityScale QualityScaleOf(const char* formatName, int highest, int lowest = kLowestSearchQuality);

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

// The highest quality of `scale` whose encoding has at most `limit` bytes,
// taking for granted that an encoding grows with its quality. When even the
// lowest does not fit, its encoding is the answer, not fitting. The highest
// quality is encoded first (a limit the asked quality meets costs one
// encode); then the size is taken as a line along the scale's positions:
// through that first encoding with the scale's growth, then through the two
// encodings nearest the limit (one on either side, or the two lowest that
// did not fit). The first guess aims a little under the limit, so that the
// next encode is mostly the quality one above, which settles it: three
// encodes in all. A guess that narrows the range by less than half is
// followed by a halving step, so a picture that strays from the line costs
// no more than a bisection and a few encodes.
QualityFit FitQuality(qint64 limit, const QualityScale& scale, const EncodeAtQuality& encode);

} // namespace pixolt
