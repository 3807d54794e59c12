#include "imaging/EncodeQuality.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace pixolt {

namespace {

struct Point {
    int quality = 0;
    double logBytes = 0;
    QByteArray bytes;
};

} // namespace

QualityFit FitQuality(qint64 limit, int highest, int lowest, double growth,
                      const EncodeAtQuality& encode) {
    QualityFit fit;
    highest = std::max(highest, lowest);
    const double logLimit = std::log(double(std::max<qint64>(limit, 1)));

    // The highest quality known to fit, and the two lowest known not to.
    std::optional<Point> good;
    std::optional<Point> bad;
    std::optional<Point> badAbove;
    auto measure = [&](int quality) {
        QString error;
        QByteArray bytes = encode(quality, &error);
        ++fit.encodes;
        if (bytes.isEmpty()) {
            fit.error = error.isEmpty() ? QStringLiteral("the encoder gave nothing") : error;
            return false;
        }
        Point p{quality, std::log(double(bytes.size())), {}};
        if (bytes.size() <= limit) {
            p.bytes = std::move(bytes);
            good = std::move(p);
        } else {
            // Only the lowest quality's bytes can be the answer among these.
            if (quality == lowest) p.bytes = std::move(bytes);
            badAbove = std::move(bad);
            bad = std::move(p);
        }
        return true;
    };

    if (!measure(highest)) return fit;
    bool halve = false;
    while (bad) {
        const int low = good ? good->quality + 1 : lowest;
        const int high = bad->quality - 1;
        if (low > high) break;
        int quality = low + (high - low) / 2;
        if (!halve) {
            // The line through the two nearest encodings on either side, or
            // below the range through the two lowest that did not fit.
            double slope = growth;
            if (good)
                slope = (bad->logBytes - good->logBytes) / (bad->quality - good->quality);
            else if (badAbove)
                slope = (badAbove->logBytes - bad->logBytes) / (badAbove->quality - bad->quality);
            if (!(slope > 1e-6)) slope = growth;
            const double guess = bad->quality - (bad->logBytes - logLimit) / slope;
            quality = int(std::clamp(std::floor(guess), double(low), double(high)));
        }
        const int width = high - low + 1;
        if (!measure(quality)) return fit;
        const int left = (bad->quality - 1) - (good ? good->quality + 1 : lowest) + 1;
        // A guess that did not halve the range is followed by a halving.
        halve = !halve && 2 * left > width;
    }
    if (good) {
        fit.bytes = std::move(good->bytes);
        fit.quality = good->quality;
        fit.fits = true;
    } else {
        fit.bytes = std::move(bad->bytes);
        fit.quality = bad->quality;
    }
    return fit;
}

double QualityGrowthOf(const char* formatName) {
    if (std::strcmp(formatName, "webp") == 0) return 0.020;
    if (std::strcmp(formatName, "avif") == 0) return 0.030;
    return 0.025;
}

} // namespace pixolt
