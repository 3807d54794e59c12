#include "imaging/EncodeQuality.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace pixolt {

namespace {

// libjpeg's scale of its quantization tables, in percent, for a quality.
double JpegTableScale(int quality) {
    return std::max(quality < 50 ? 5000.0 / quality : 200.0 - 2.0 * quality, 1.0);
}

// libwebp's compression factor for a quality (its QualityToCompression),
// from 0 for the most compressed to 1 for the least.
double WebpCompression(int quality) {
    const double c = quality / 100.0;
    const double linear = c < 0.75 ? c * (2.0 / 3.0) : 2.0 * c - 1.0;
    return std::cbrt(linear);
}

// The AV1 quantizer our AVIF encoder takes for a quality (imaging/AvifEncode.cpp).
int AvifQuantizer(int quality) {
    constexpr int kWorst = 63;
    return ((100 - quality) * kWorst + 50) / 100;
}

struct Point {
    int index = 0; // into the scale
    double logBytes = 0;
    QByteArray bytes;
};

} // namespace

QualityScale QualityScaleOf(const char* formatName, int highest, int lowest) {
    QualityScale scale;
    highest = std::max(highest, lowest);
    const bool jpeg = std::strcmp(formatName, "jpeg") == 0;
    const bool webp = std::strcmp(formatName, "webp") == 0;
    const bool avif = std::strcmp(formatName, "avif") == 0;
    // The mean slopes of the benchmark photos at 1920 wide, just below the
    // qualities people ask for.
    scale.growth = jpeg ? 0.58 : webp ? 0.79 : avif ? 0.064 : 0.025;
    for (int q = lowest; q <= highest; ++q) {
        // Of qualities with one quantizer, only the highest (and the asked
        // one, which stands for its own) is a place to end at.
        if (avif && q < highest && AvifQuantizer(q + 1) == AvifQuantizer(q)) continue;
        scale.qualities.push_back(q);
        scale.positions.push_back(jpeg   ? -std::log(JpegTableScale(q))
                                  : webp ? -std::log(std::max(1.0 - WebpCompression(q), 0.01))
                                  : avif ? -double(AvifQuantizer(q))
                                         : double(q));
    }
    return scale;
}

QualityFit FitQuality(qint64 limit, const QualityScale& scale, const EncodeAtQuality& encode) {
    QualityFit fit;
    const std::vector<int>& qualities = scale.qualities;
    const std::vector<double>& at = scale.positions;
    if (qualities.empty()) return fit;
    const double logLimit = std::log(double(std::max<qint64>(limit, 1)));

    // The highest quality known to fit, and the two lowest known not to.
    std::optional<Point> good;
    std::optional<Point> bad;
    std::optional<Point> badAbove;
    auto measure = [&](int index) {
        QString error;
        QByteArray bytes = encode(qualities[size_t(index)], &error);
        ++fit.encodes;
        if (bytes.isEmpty()) {
            fit.error = error.isEmpty() ? QStringLiteral("the encoder gave nothing") : error;
            return false;
        }
        Point p{index, std::log(double(bytes.size())), {}};
        if (bytes.size() <= limit) {
            p.bytes = std::move(bytes);
            good = std::move(p);
        } else {
            // Of these, only the lowest quality's bytes can be the answer.
            if (index == 0) p.bytes = std::move(bytes);
            badAbove = std::move(bad);
            bad = std::move(p);
        }
        return true;
    };

    if (!measure(int(qualities.size()) - 1)) return fit;
    // The range left after each encode, for the halving rule.
    std::vector<int> ranges{int(qualities.size())};
    bool halve = false;
    while (bad) {
        const int low = good ? good->index + 1 : 0;
        const int high = bad->index - 1;
        if (low > high) break;
        int index = low + (high - low + 1) / 2;
        if (!halve) {
            double slope = scale.growth;
            double aim = logLimit;
            if (good) {
                slope = (bad->logBytes - good->logBytes) /
                        (at[size_t(bad->index)] - at[size_t(good->index)]);
            } else if (badAbove) {
                slope = (badAbove->logBytes - bad->logBytes) /
                        (at[size_t(badAbove->index)] - at[size_t(bad->index)]);
            } else {
                // Only the prior slope: a little under the limit, so that this
                // guess mostly fits and the one above it settles the search.
                aim -= 0.02;
            }
            if (!(slope > 1e-9)) slope = scale.growth;
            const double position = at[size_t(bad->index)] - (bad->logBytes - aim) / slope;
            // The highest quality the line puts under the limit.
            index = low;
            for (int i = low; i <= high; ++i)
                if (at[size_t(i)] <= position) index = i;
        }
        if (!measure(index)) return fit;
        ranges.push_back((bad->index - 1) - (good ? good->index + 1 : 0) + 1);
        // Three encodes that together did not halve a range of more than
        // two: the picture strays from the line, and the next step halves.
        const size_t n = ranges.size();
        halve = !halve && n >= 4 && ranges[n - 1] > 2 && 2 * ranges[n - 1] > ranges[n - 4];
    }
    if (good) {
        fit.bytes = std::move(good->bytes);
        fit.quality = qualities[size_t(good->index)];
        fit.fits = true;
    } else {
        fit.bytes = std::move(bad->bytes);
        fit.quality = qualities[size_t(bad->index)];
    }
    return fit;
}

} // namespace pixolt
