/*
 * Checks the 3x3 filters in three ways: by the sums of the kernel table, by results worked out by
 * hand on tiny grey pictures, and against a slow reference convolution. Most tests go through
 * Filtered, which runs FilterImage with a table index on its own copy, so the input stays
 * available for comparison. ConvolveM is also called directly with a kernel and divisor, where the
 * pixel format or the kernel size is what matters. Random pictures come from fixed seeds, so a
 * failure repeats on the next run.
 */
#include "imageops/Filters.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

using namespace pixolt;

namespace {

// Values are read row by row, left to right, and the list must hold at least w * h of them, since
// the iterator is not checked against its end.
QImage Gray(int w, int h, std::initializer_list<int> values) {
    QImage img(w, h, QImage::Format_RGB32);
    auto v = values.begin();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, ++v)
            img.setPixel(x, y, qRgb(*v, *v, *v));
    }
    return img;
}

// Reading red alone is enough, because Gray writes the same value to all three channels.
int GrayAt(const QImage& img, int x, int y) {
    return qRed(img.pixel(x, y));
}

QImage Filtered(QImage img, int index) {
    FilterImage(img, index);
    return img;
}

// The convolution written the slow, obvious way, on straight ARGB32 pixels.
QImage Reference(const QImage& straight, const FilterKernel& f) {
    // The result goes to a separate image while all reads come from `straight`; writing in place
    // would feed already filtered pixels into their neighbours' sums.
    QImage out = straight;
    const int w = straight.width();
    const int h = straight.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    // Clamping repeats the border outwards: at x = 0 the left neighbour -1 becomes
                    // 0, and in a picture one row high all three kernel rows read that same row.
                    const QRgb p = straight.pixel(std::clamp(x + i - 1, 0, w - 1),
                                                  std::clamp(y + j - 1, 0, h - 1));
                    const int k = f.kernel[size_t(3 * j + i)];
                    sum[0] += k * qRed(p);
                    sum[1] += k * qGreen(p);
                    sum[2] += k * qBlue(p);
                }
            }
            int v[3];
            for (int c = 0; c < 3; ++c) {
                // Adding half the divisor rounds to nearest: with divisor 6 a sum of 15 gives (15
                // + 3) / 6 = 3. Negative sums are cut to 0 first, as integer division truncates
                // towards zero and would not round them the same way.
                v[c] = sum[c] <= 0 ? 0 : std::min(255, (sum[c] + f.divisor / 2) / f.divisor);
            }
            // Alpha is taken from the centre pixel and never enters the sums.
            out.setPixel(x, y, qRgba(v[0], v[1], v[2], qAlpha(straight.pixel(x, y))));
        }
    }
    return out;
}

} // namespace

TEST(FiltersTest, KernelsSumToTheirDivisorExceptTheEdgeFinders) {
    // The loop starts at 1 because index 0 means no filter, as NoFilterIndicesLeaveTheFrame
    // checks.
    for (int i = 1; i <= 9; ++i) {
        const FilterKernel& f = FilterKernels[size_t(i)];
        const int sum = std::accumulate(f.kernel.begin(), f.kernel.end(), 0);
        const bool edgeFinder = i == 1 || i == 3; // Laplace, Find edges
        EXPECT_EQ(sum, edgeFinder ? 0 : f.divisor) << f.name;
    }
}

TEST(FiltersTest, FlatPictureStaysFlatUnlessTheKernelSumsToZero) {
    QImage flat(6, 5, QImage::Format_ARGB32_Premultiplied);
    // The fill value is premultiplied by hand, since fill with a number stores it as the raw
    // pixel.
    flat.fill(qPremultiply(qRgba(90, 150, 210, 200)));
    for (int i = 1; i <= 9; ++i) {
        const FilterKernel& f = FilterKernels[size_t(i)];
        const QImage out = Filtered(flat, i);
        const bool sumsToZero = std::accumulate(f.kernel.begin(), f.kernel.end(), 0) == 0;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                // Equal neighbours give colour * sum / divisor, so the colour returns when the two
                // match and becomes 0 when the sum is 0. Alpha stays 200 either way, and the exact
                // comparison also demands that undoing and redoing the premultiplication loses
                // nothing.
                const QRgb expected = sumsToZero ? qRgba(0, 0, 0, 200) : flat.pixel(x, y);
                ASSERT_EQ(out.pixel(x, y), expected) << f.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(FiltersTest, KnownResultsByHand) {
    const QImage ramp = Gray(3, 3, {90, 80, 70, 60, 50, 40, 30, 20, 10});
    // Blur at the top-left corner, the border repeated outwards:
    // 3 * (90 + 90 + 80 + 90 + 80 + 60 + 60 + 50) + 8 * 90 = 2520, / 32 = 78.75.
    EXPECT_EQ(GrayAt(Filtered(ramp, 8), 0, 0), 79);
    // Find edges at the centre: the first three weights lie over the row above.
    // (90 + 80 + 70) + 60 - 2 * 50 + 40 - (30 + 20 + 10) = 180.
    EXPECT_EQ(GrayAt(Filtered(ramp, 3), 1, 1), 180);
    // Colour emboss at the centre: the first weight of each three lies left.
    // 90 + 70 + 30 - 2 * 10 = 170.
    EXPECT_EQ(GrayAt(Filtered(ramp, 6), 1, 1), 170);
    // Clamping: Hipass on a bright centre, Laplace on a dark one.
    const QImage spot = Gray(3, 3, {10, 10, 10, 10, 200, 10, 10, 10, 10});
    EXPECT_EQ(GrayAt(Filtered(spot, 2), 1, 1), 255);
    // Laplace's weights sum to 0, so the tens cancel and the corner's sum is 190 times the weight
    // over the bright diagonal neighbour. A result of 0 therefore needs that weight not to be
    // positive.
    EXPECT_EQ(GrayAt(Filtered(spot, 1), 0, 0), 0);
}

TEST(FiltersTest, QuotientsRoundToNearestWithHalvesUp) {
    // Soften (less), divisor 6: the left pixel sums 5 * 0 + 3 = 3 (0.5), the
    // right one 0 + 5 * 3 = 15 (2.5).
    const QImage pair = Filtered(Gray(2, 1, {0, 3}), 9);
    EXPECT_EQ(GrayAt(pair, 0, 0), 1);
    EXPECT_EQ(GrayAt(pair, 1, 0), 3);
    // Sharpen, divisor 8: 16 * 1 - 2 (itself repeated above and below) = 14,
    // 1.75 -> 2; beside it 16 * 0 - 3 < 0 -> 0.
    const QImage dot = Filtered(Gray(3, 1, {0, 1, 0}), 4);
    EXPECT_EQ(GrayAt(dot, 1, 0), 2);
    EXPECT_EQ(GrayAt(dot, 0, 0), 0);
}

// Filtering works on straight colours: opaque red pixels beside a nearly
// transparent red one stay fully red (premultiplied values would mix in the
// darker 64), and every alpha stays as it was.
TEST(FiltersTest, AlphaSurvivesAndColoursAreStraight) {
    QImage row(3, 1, QImage::Format_ARGB32);
    row.setPixel(0, 0, qRgba(255, 0, 0, 255));
    row.setPixel(1, 0, qRgba(255, 0, 0, 64));
    row.setPixel(2, 0, qRgba(255, 0, 0, 255));
    const QImage out = Filtered(row.convertToFormat(QImage::Format_ARGB32_Premultiplied), 8);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(out.pixel(0, 0), qRgba(255, 0, 0, 255));
    // The blurred straight red is still 255; premultiplied by alpha 64 it is stored as 64.
    EXPECT_EQ(out.pixel(1, 0), qRgba(64, 0, 0, 64));
    EXPECT_EQ(out.pixel(2, 0), qRgba(255, 0, 0, 255));

    std::mt19937 gen(5);
    QImage mixed(9, 7, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mixed.height(); ++y) {
        for (int x = 0; x < mixed.width(); ++x)
            mixed.setPixel(x, y, qPremultiply(QRgb(gen())));
    }
    for (int i = 1; i <= 9; ++i) {
        const QImage filtered = Filtered(mixed, i);
        for (int y = 0; y < mixed.height(); ++y) {
            for (int x = 0; x < mixed.width(); ++x) {
                ASSERT_EQ(qAlpha(filtered.pixel(x, y)), qAlpha(mixed.pixel(x, y))) << i;
                // In a premultiplied pixel no colour may exceed its alpha; a filter that brightens
                // after premultiplying would break this.
                ASSERT_LE(qRed(filtered.pixel(x, y)), qAlpha(filtered.pixel(x, y))) << i;
            }
        }
    }
}

TEST(FiltersTest, MatchesTheObviousConvolutionOnEveryFormat) {
    std::mt19937 gen(7);
    QImage straight(37, 23, QImage::Format_ARGB32); // width not a multiple of the chunk
    for (int y = 0; y < straight.height(); ++y) {
        for (int x = 0; x < straight.width(); ++x)
            straight.setPixel(x, y, gen() | 0xff000000u);
    }
    for (int i = 1; i <= 9; ++i) {
        const FilterKernel& f = FilterKernels[size_t(i)];
        const QImage expected = Reference(straight, f);
        // All pixels are opaque, so neither dropping alpha (RGB32, RGB888) nor premultiplying
        // changes a colour, and one expected picture serves all four formats.
        for (auto format : {QImage::Format_ARGB32, QImage::Format_RGB32,
                            QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
            QImage img = straight.convertToFormat(format);
            ConvolveM(f.kernel.data(), 8, f.divisor, img);
            EXPECT_EQ(img.convertToFormat(QImage::Format_ARGB32), expected)
                << f.name << " format " << format;
        }
    }
}

TEST(FiltersTest, NoFilterIndicesLeaveTheFrame) {
    const QImage img = Gray(3, 2, {1, 50, 100, 150, 200, 250});
    // These lie on both sides of the valid range 1 to 9, right next to it and far off.
    for (int index : {0, -1, 10, 1000})
        EXPECT_EQ(Filtered(img, index), img) << index;
    QImage same = img;
    ConvolveM(FilterKernels[8].kernel.data(), 7, 32, same); // not a 3x3 kernel
    EXPECT_EQ(same, img);
}

TEST(FiltersTest, CopyMeGivesAnIndependentCopy) {
    const QImage src = Gray(3, 3, {90, 80, 70, 60, 50, 40, 30, 20, 10});
    QImage copy;
    CopyMe(copy, src);
    // QImage shares its pixels between copies until one is written to, so the copy is filtered
    // here to prove that the source keeps its 90.
    ConvolveM(FilterKernels[8].kernel.data(), 8, FilterKernels[8].divisor, copy);
    EXPECT_EQ(GrayAt(src, 0, 0), 90);
    EXPECT_EQ(GrayAt(copy, 0, 0), 79);

    QImage indexed = src.convertToFormat(QImage::Format_Indexed8);
    // The same target is used again: its old pixels, size and format must give way to the new
    // source, and a null source below must empty it.
    CopyMe(copy, indexed);
    EXPECT_EQ(copy.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(copy.size(), src.size());
    EXPECT_EQ(copy.pixel(1, 1), src.pixel(1, 1));
    CopyMe(copy, QImage());
    EXPECT_TRUE(copy.isNull());
}
