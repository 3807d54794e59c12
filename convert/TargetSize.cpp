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

// No output at all, or one beyond the pixel limit.
TargetSizeResult Checked(TargetSizeResult out) {
    if (out.size.width() <= 0 || out.size.height() <= 0) {
        Refuse(out, "SizeNoAreaLng",
               {QString::number(out.size.width()), QString::number(out.size.height())});
        return out;
    }
    if (static_cast<qint64>(out.size.width()) * out.size.height() > kMaxImagePixels) {
        Refuse(out, "SizeBeyondLimitLng",
               {QString::number(out.size.width()), QString::number(out.size.height())});
        return out;
    }
    out.placement = QRect(QPoint(0, 0), out.size);
    return out;
}

// The modes' sides, in whole numbers wide enough for every product of two
// 32-bit sides.
struct Sides {
    qint64 w = 0;
    qint64 h = 0;
};

// Longer than any side of a picture: the result is refused as too large.
constexpr qint64 kTooLong = std::numeric_limits<qint32>::max();

// length * num / den rounded to the nearest whole number, halves up, and at
// least 1; all three positive and below 2^31, so the product fits and twice
// the remainder does too.
qint64 Derived(qint64 length, qint64 num, qint64 den) {
    const qint64 product = length * num;
    const qint64 q = product / den;
    const qint64 r = product % den;
    return std::max<qint64>(1, q + (2 * r >= den ? 1 : 0));
}

// The largest picture of the source's proportions inside the box: the side
// whose ratio is the smaller binds (compared exactly: W / srcW <= H / srcH).
Sides FitInside(Sides src, Sides box, bool shrinkOnly) {
    if (shrinkOnly && src.w <= box.w && src.h <= box.h) return src;
    if (box.w * src.h <= box.h * src.w) return {box.w, Derived(src.h, box.w, src.w)};
    return {Derived(src.w, box.h, src.h), box.h};
}

// The smallest picture of the source's proportions that covers the box: the
// side whose ratio is the larger binds, the other comes out at least the
// box's (rounding cannot take it below a whole number it is above).
Sides Cover(Sides src, Sides box) {
    if (box.w * src.h >= box.h * src.w) return {box.w, Derived(src.h, box.w, src.w)};
    return {Derived(src.w, box.h, src.h), box.h};
}

// Where an anchor puts the picture on each axis: 0 at the start (left,
// top), 1 in the middle, 2 at the end.
int HorizontalPart(Anchor anchor) {
    switch (anchor) {
    case Anchor::Left:
    case Anchor::TopLeft:
    case Anchor::BottomLeft:
        return 0;
    case Anchor::Right:
    case Anchor::TopRight:
    case Anchor::BottomRight:
        return 2;
    default:
        return 1;
    }
}

int VerticalPart(Anchor anchor) {
    switch (anchor) {
    case Anchor::Top:
    case Anchor::TopLeft:
    case Anchor::TopRight:
        return 0;
    case Anchor::Bottom:
    case Anchor::BottomLeft:
    case Anchor::BottomRight:
        return 2;
    default:
        return 1;
    }
}

// The part of `slack` (the overflow or the border) that goes before the
// picture.
qint64 Slack(qint64 slack, int part) {
    if (slack <= 0) return 0;
    return part == 0 ? 0 : part == 2 ? slack : slack / 2;
}

// At most `megapixels` million pixels (to the nearest whole pixel), the
// proportions kept, both sides rounded down; a source within the area keeps
// its size.
Sides WithinArea(Sides src, double megapixels) {
    const long double limit = std::llround(static_cast<long double>(megapixels) * 1e6L);
    const long double area = static_cast<long double>(src.w) * src.h;
    if (area <= limit) return src;
    const long double scale = std::sqrt(limit / area);
    // A hair above the product, so that an exact whole side is not lost to
    // the square root's rounding; the area check below takes back any excess.
    const auto down = [&](qint64 side) {
        return std::max<qint64>(1, qint64(std::floor(side * scale * (1.0L + 1e-12L))));
    };
    Sides out{down(src.w), down(src.h)};
    while (static_cast<long double>(out.w) * out.h > limit && (out.w > 1 || out.h > 1)) {
        if (out.w >= out.h)
            --out.w;
        else
            --out.h;
    }
    return out;
}

// The window's size rules: the fields through keep proportions, fixed height
// and original size, in their own arithmetic.
TargetSizeResult WindowRules(const SizeRules& rules, QSize source) {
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
    return Checked(out);
}

} // namespace

bool UsesBox(SizeMode mode) {
    return mode == SizeMode::Fit || mode == SizeMode::Fill || mode == SizeMode::Pad;
}

TargetSizeResult TargetSize(const SizeRules& rules, QSize source) {
    if (rules.mode == SizeMode::Rules) return WindowRules(rules, source);
    TargetSizeResult out;
    if (source.width() <= 0 || source.height() <= 0) {
        Refuse(out, "SizeNoSourceLng");
        return out;
    }
    const Sides src{source.width(), source.height()};
    if (UsesBox(rules.mode) && (rules.width <= 0 || rules.height <= 0)) {
        Refuse(out, "SizeNoAreaLng", {QString::number(rules.width), QString::number(rules.height)});
        return out;
    }
    const Sides box{rules.width, rules.height};
    Sides picture = src;
    Sides frame = src;
    Sides at{0, 0}; // the picture's top-left corner in the frame
    switch (rules.mode) {
    case SizeMode::Rules:
        break;
    case SizeMode::Fit:
        picture = frame = FitInside(src, box, rules.shrinkOnly);
        break;
    case SizeMode::Fill: {
        const bool enlarges = box.w > src.w || box.h > src.h;
        if (rules.shrinkOnly && enlarges) {
            picture = src;
            frame = {std::min(box.w, src.w), std::min(box.h, src.h)};
        } else {
            picture = Cover(src, box);
            frame = box;
        }
        at = {-Slack(picture.w - frame.w, HorizontalPart(rules.anchor)),
              -Slack(picture.h - frame.h, VerticalPart(rules.anchor))};
        break;
    }
    case SizeMode::Pad:
        picture = FitInside(src, box, rules.shrinkOnly);
        frame = box;
        at = {Slack(frame.w - picture.w, HorizontalPart(rules.anchor)),
              Slack(frame.h - picture.h, VerticalPart(rules.anchor))};
        break;
    case SizeMode::Percent: {
        const auto side = [&](qint64 length, double percent) -> qint64 {
            if (!(percent > 0.0) || !std::isfinite(percent)) return 0;
            const long double exact = static_cast<long double>(length) * percent / 100.0L;
            if (exact > kLargest) return kTooLong + 1;
            const qint64 s = std::max<qint64>(1, qint64(std::floor(exact + 0.5L)));
            return rules.shrinkOnly ? std::min(s, length) : s;
        };
        picture = frame = {side(src.w, rules.percentX), side(src.h, rules.percentY)};
        break;
    }
    case SizeMode::LongEdge:
    case SizeMode::ShortEdge: {
        if (rules.edge <= 0) {
            picture = frame = {0, 0};
            break;
        }
        const bool widthIsEdge = rules.mode == SizeMode::LongEdge ? src.w >= src.h : src.w <= src.h;
        const qint64 edgeOfSource = widthIsEdge ? src.w : src.h;
        if (rules.shrinkOnly && rules.edge >= edgeOfSource) break;
        picture = frame = widthIsEdge ? Sides{rules.edge, Derived(src.h, rules.edge, src.w)}
                                      : Sides{Derived(src.w, rules.edge, src.h), rules.edge};
        break;
    }
    case SizeMode::Megapixels:
        if (!(rules.megapixels > 0.0) || !std::isfinite(rules.megapixels)) {
            picture = frame = {0, 0};
            break;
        }
        picture = frame = WithinArea(src, rules.megapixels);
        break;
    }

    if (frame.w > kTooLong || frame.h > kTooLong || picture.w > kTooLong || picture.h > kTooLong) {
        Refuse(out, "SizeTooLargeLng");
        return out;
    }
    out.size = QSize(int(frame.w), int(frame.h));
    out = Checked(out);
    if (out.ok()) out.placement = QRect(int(at.w), int(at.h), int(picture.w), int(picture.h));
    return out;
}

} // namespace pixolt
