#include "convert/TargetSize.h"

#include "imaging/Decode.h"

#include <cmath>
#include <limits>

namespace pixolt {

namespace {

constexpr long double kLargest = static_cast<long double>(std::numeric_limits<qint32>::max());

// The quotient is a variable of its own so that it is rounded to long double
// before it divides: the one-below results depend on that.
long double ProportionalFloor(long double w, long double srcW, long double srcH) {
    const long double ratio = srcW / srcH;
    return std::floor(w / ratio);
}

long double FixedHeightRound(long double h, long double srcW, long double srcH) {
    const long double ratio = srcH / srcW;
    // nearbyint rounds by the current mode, which is to nearest, halves to even.
    return std::nearbyint(h / ratio);
}

} // namespace

TargetSizeResult TargetSize(const SizeRules& rules, QSize source) {
    TargetSizeResult out;
    const bool sourceHasSize = source.width() > 0 && source.height() > 0;
    if ((rules.keepProportions || rules.fixedHeight || rules.originalSize) && !sourceHasSize) {
        out.error = QStringLiteral("the source has no size to derive the output size from");
        return out;
    }

    long double W = rules.width;
    long double H = rules.height;
    const long double srcW = source.width();
    const long double srcH = source.height();
    if (rules.keepProportions) H = ProportionalFloor(W, srcW, srcH);
    if (rules.fixedHeight) W = FixedHeightRound(H, srcW, srcH);
    if (rules.originalSize) {
        W = srcW;
        H = srcH;
    }

    if (!std::isfinite(W) || !std::isfinite(H) || W > kLargest || H > kLargest) {
        out.error = QStringLiteral("the output size is too large");
        return out;
    }
    out.size = QSize(static_cast<int>(W), static_cast<int>(H));
    if (out.size.width() <= 0 || out.size.height() <= 0) {
        out.error = QStringLiteral("the output size %1 x %2 has no area")
                        .arg(out.size.width())
                        .arg(out.size.height());
        return out;
    }
    if (static_cast<qint64>(out.size.width()) * out.size.height() > kMaxImagePixels) {
        out.error = QStringLiteral("the output size %1 x %2 is too large for one picture")
                        .arg(out.size.width())
                        .arg(out.size.height());
    }
    return out;
}

} // namespace pixolt
