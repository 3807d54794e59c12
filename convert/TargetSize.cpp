#include "convert/TargetSize.h"

#include "imaging/Decode.h"
#include "lang/Language.h"

#include <algorithm>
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

// Why there is no output size, by its catalogue key and values.
void Refuse(TargetSizeResult& out, std::string_view key, const QStringList& args = {}) {
    out.errorKey = key;
    out.errorArgs = args;
    QString text = LangText(key, kEnglish);
    for (const QString& a : args)
        text = text.arg(a);
    out.error = text;
}

} // namespace

TargetSizeResult TargetSize(const SizeRules& rules, QSize source) {
    TargetSizeResult out;
    const bool sourceHasSize = source.width() > 0 && source.height() > 0;
    if ((rules.keepProportions || rules.fixedHeight || rules.originalSize || rules.shrinkOnly) &&
        !sourceHasSize) {
        Refuse(out, "SizeNoSourceLng");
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
    if (rules.shrinkOnly) {
        if (rules.keepProportions || rules.fixedHeight) {
            // Smaller than the result on one side is smaller on both, up to
            // rounding: the source is left as it is.
            if (W > srcW || H > srcH) {
                W = srcW;
                H = srcH;
            }
        } else {
            W = std::min(W, srcW);
            H = std::min(H, srcH);
        }
    }

    if (!std::isfinite(W) || !std::isfinite(H) || W > kLargest || H > kLargest) {
        Refuse(out, "SizeTooLargeLng");
        return out;
    }
    out.size = QSize(static_cast<int>(W), static_cast<int>(H));
    if (out.size.width() <= 0 || out.size.height() <= 0) {
        Refuse(out, "SizeNoAreaLng",
               {QString::number(out.size.width()), QString::number(out.size.height())});
        return out;
    }
    if (static_cast<qint64>(out.size.width()) * out.size.height() > kMaxImagePixels) {
        Refuse(out, "SizeBeyondLimitLng",
               {QString::number(out.size.width()), QString::number(out.size.height())});
    }
    return out;
}

} // namespace pixolt
