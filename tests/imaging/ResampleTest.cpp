#include "imaging/Resample.h"
#include "imaging/DrawTransformed.h"

#include <QColor>
#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using namespace pixolt;

namespace {

QImage Frame(int w, int h) {
    QImage f(w, h, QImage::Format_ARGB32_Premultiplied);
    f.fill(Qt::transparent);
    return f;
}

// Every pixel different, opaque.
QImage Numbered(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(10 + 20 * x, 10 + 20 * y, 7 * (x + y)));
    }
    return img;
}

QImage Random(int w, int h, unsigned seed) {
    std::mt19937 gen(seed);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gen() | 0xff000000u);
    }
    return img;
}

AxisAlignedMap Map(bool swap, double sx, double ox, double sy, double oy) {
    return AxisAlignedMap{swap, sx, ox, sy, oy};
}

// The resampler's filters in double precision, for one axis scaled by
// `scale` > 0: for each destination index, its first source index and weights
// (none when its centre falls off the source).
struct RefWindow {
    int first = 0;
    std::vector<double> weights;
};

std::vector<RefWindow> RefAxis(double scale, int inLen, int outLen) {
    const double pi = 3.14159265358979323846;
    auto lanczos3 = [&](double x) {
        x = std::fabs(x);
        if (x >= 3) return 0.0;
        if (x < 1e-12) return 1.0;
        return 3 * std::sin(pi * x) * std::sin(pi * x / 3) / (pi * x * pi * x);
    };
    auto catmullRom = [](double x) {
        x = std::fabs(x);
        if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
        if (x < 2) return (((x - 5) * x + 8) * x - 4) * -0.5;
        return 0.0;
    };
    const bool shrink = scale < 1;
    const double stretch = shrink ? 1 / scale : 1;
    const double support = (shrink ? 3 : 2) * stretch;
    std::vector<RefWindow> axis(static_cast<size_t>(outLen));
    for (int d = 0; d < outLen; ++d) {
        const double c = (d + 0.5) / scale;
        if (c < 0 || c >= inLen) continue;
        const int x0 = int(std::max(0.0, std::floor(c - support + 0.5)));
        const int x1 = int(std::min(double(inLen), std::floor(c + support + 0.5)));
        double sum = 0;
        for (int x = x0; x < x1; ++x) {
            const double t = (x + 0.5 - c) / stretch;
            axis[size_t(d)].weights.push_back(shrink ? lanczos3(t) : catmullRom(t));
            sum += axis[size_t(d)].weights.back();
        }
        for (double& w : axis[size_t(d)].weights)
            w /= sum;
        axis[size_t(d)].first = x0;
    }
    return axis;
}

// `src` (premultiplied, or opaque) resampled to `size` in double precision,
// rounded and kept a valid premultiplied pixel.
QImage RefResample(const QImage& src, QSize size) {
    const QImage in = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto ux = RefAxis(double(size.width()) / in.width(), in.width(), size.width());
    const auto vy = RefAxis(double(size.height()) / in.height(), in.height(), size.height());
    std::vector<double> rows(size_t(in.height()) * size_t(size.width()) * 4);
    for (int y = 0; y < in.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            double* o = &rows[(size_t(y) * size_t(size.width()) + size_t(x)) * 4];
            const RefWindow& win = ux[size_t(x)];
            for (size_t t = 0; t < win.weights.size(); ++t) {
                const QRgb p = line[win.first + int(t)];
                const int channel[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                for (int c = 0; c < 4; ++c)
                    o[c] += win.weights[t] * channel[c];
            }
        }
    }
    QImage out = Frame(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        const RefWindow& win = vy[size_t(y)];
        for (int x = 0; x < size.width(); ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (size_t t = 0; t < win.weights.size(); ++t) {
                const double* r =
                    &rows[(size_t(win.first + int(t)) * size_t(size.width()) + size_t(x)) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += win.weights[t] * r[c];
            }
            int v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = std::clamp(int(std::lround(sum[c])), 0, 255);
            for (int c = 0; c < 3; ++c)
                v[c] = std::min(v[c], v[3]);
            out.setPixel(x, y, qRgba(v[0], v[1], v[2], v[3]));
        }
    }
    return out;
}

// Noise with every alpha: the hardest case for the filters' negative lobes.
QImage SeeThroughNoise(int w, int h, unsigned seed) {
    std::mt19937 gen(seed);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, gen());
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int LargestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

} // namespace

TEST(ResampleTest, RecognisesAxisAlignedTransforms) {
    const auto plain =
        AxisAlignedFrom(QTransform::fromScale(2, -3) * QTransform::fromTranslate(5, 6));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->swapAxes);
    EXPECT_EQ(plain->scaleX, 2);
    EXPECT_EQ(plain->offsetX, 5);
    EXPECT_EQ(plain->scaleY, -3);
    EXPECT_EQ(plain->offsetY, 6);

    // x' = -y + 4, y' = x: a quarter turn.
    const auto turned = AxisAlignedFrom(QTransform(0, 1, -1, 0, 4, 0));
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->swapAxes);
    EXPECT_EQ(turned->scaleX, -1);
    EXPECT_EQ(turned->offsetX, 4);
    EXPECT_EQ(turned->scaleY, 1);

    EXPECT_FALSE(AxisAlignedFrom(QTransform().rotate(30)));
    EXPECT_FALSE(AxisAlignedFrom(QTransform().shear(0.5, 0)));
}

TEST(ResampleTest, UnscaledWithWholeOffsetsIsAnExactCopy) {
    const QImage src = Random(5, 4, 1);
    QImage same = Frame(5, 4);
    ASSERT_TRUE(ResampleAxisAligned(src, same, Map(false, 1, 0, 1, 0)));
    EXPECT_EQ(same, src.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // Moved by (2, 1): what the source does not cover stays transparent.
    QImage moved = Frame(5, 4);
    ASSERT_TRUE(ResampleAxisAligned(src, moved, Map(false, 1, 2, 1, 1)));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QRgb expected = (x >= 2 && y >= 1) ? src.pixel(x - 2, y - 1) : 0u;
            EXPECT_EQ(moved.pixel(x, y), expected) << x << "," << y;
        }
    }
}

// Enlarging three times puts the centre of every third destination pixel on a
// source pixel centre, where the interpolating cubic returns the source value
// unchanged: this pins the half-pixel alignment and the direction of every
// flip and of the axis exchange in the filtered path.
TEST(ResampleTest, EnlargingHitsSourcePixelCentres) {
    const QImage src = Numbered(4, 3);
    struct Case {
        bool swap;
        double sx, sy;
    };
    const Case cases[] = {{false, 3, 3}, {false, -3, 3}, {false, 3, -3},
                          {true, 3, 3},  {true, -3, 3},  {true, -3, -3}};
    for (const Case& c : cases) {
        const int inX = c.swap ? 3 : 4; // source length along destination x
        const int inY = c.swap ? 4 : 3;
        QImage out = Frame(3 * inX, 3 * inY);
        const double ox = c.sx < 0 ? 3 * inX : 0;
        const double oy = c.sy < 0 ? 3 * inY : 0;
        ASSERT_TRUE(ResampleAxisAligned(src, out, Map(c.swap, c.sx, ox, c.sy, oy)));
        for (int j = 0; j < inY; ++j) {
            for (int i = 0; i < inX; ++i) {
                const int a = c.sx > 0 ? i : inX - 1 - i; // source index along dest x
                const int b = c.sy > 0 ? j : inY - 1 - j;
                const QRgb expected = c.swap ? src.pixel(b, a) : src.pixel(a, b);
                EXPECT_EQ(out.pixel(3 * i + 1, 3 * j + 1), expected)
                    << "swap " << c.swap << " scale " << c.sx << "," << c.sy << " at " << i << ","
                    << j;
            }
        }
    }
}

// Fixed-point sums, rounded between the passes, stay within a level of the
// exact result, for noise (the most the filters' lobes can over- and
// undershoot) opaque and transparent, shrunk and enlarged; the tall case
// adds its rows up one at a time instead of keeping them.
TEST(ResampleTest, AgreesWithDoublePrecisionWithinOneLevel) {
    struct Case {
        QImage src;
        QSize size;
    };
    const Case cases[] = {
        {Random(61, 47, 5), QSize(30, 23)},          {Random(61, 47, 6), QSize(17, 9)},
        {Random(61, 47, 7), QSize(97, 80)},          {SeeThroughNoise(61, 47, 8), QSize(25, 31)},
        {SeeThroughNoise(40, 33, 9), QSize(64, 50)}, {Random(400, 6000, 10), QSize(400, 6)},
    };
    for (const Case& c : cases) {
        QImage out = Frame(c.size.width(), c.size.height());
        const double sx = double(c.size.width()) / c.src.width();
        const double sy = double(c.size.height()) / c.src.height();
        ASSERT_TRUE(ResampleAxisAligned(c.src, out, Map(false, sx, 0, sy, 0)));
        EXPECT_LE(LargestDifference(out, RefResample(c.src, c.size)), 1)
            << c.src.width() << "x" << c.src.height() << " to " << c.size.width() << "x"
            << c.size.height();
    }
}

TEST(ResampleTest, ShrinkingAFineCheckerboardGivesFlatGrey) {
    QImage board(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            board.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    }
    struct Case {
        bool swap;
        int w, h;
    };
    for (const Case c :
         {Case{false, 8, 6}, Case{false, 10, 7}, Case{true, 6, 8}, Case{true, 5, 9}}) {
        QImage out = Frame(c.w, c.h);
        const double sx = double(c.w) / (c.swap ? 48 : 64);
        const double sy = double(c.h) / (c.swap ? 64 : 48);
        ASSERT_TRUE(ResampleAxisAligned(board, out, Map(c.swap, sx, 0, sy, 0)));
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const QRgb p = out.pixel(x, y);
                EXPECT_NEAR(qRed(p), 128, 3) << c.w << "x" << c.h << " at " << x << "," << y;
                EXPECT_EQ(qAlpha(p), 255);
            }
        }
    }
}

TEST(ResampleTest, FlatPicturesStayFlatAtEveryScale) {
    QImage opaque(9, 7, QImage::Format_RGB32);
    opaque.fill(qRgb(51, 102, 204));
    QImage seeThrough(9, 7, QImage::Format_ARGB32_Premultiplied);
    seeThrough.fill(qPremultiply(qRgba(200, 100, 50, 90)));
    struct Case {
        bool swap;
        int w, h;
    };
    const Case cases[] = {{false, 23, 3}, {false, 2, 40}, {true, 4, 11}, {true, 31, 31}};
    for (const QImage& src : {opaque, seeThrough}) {
        const QRgb expected = src.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
        for (const Case& c : cases) {
            QImage out = Frame(c.w, c.h);
            const double sx = -double(c.w) / (c.swap ? 7 : 9); // mirrored as well
            const double sy = double(c.h) / (c.swap ? 9 : 7);
            ASSERT_TRUE(ResampleAxisAligned(src, out, Map(c.swap, sx, c.w, sy, 0)));
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    ASSERT_EQ(out.pixel(x, y), expected)
                        << c.w << "x" << c.h << " " << x << "," << y;
                }
            }
        }
    }
}

// Transparent pixels of a straight-alpha source carry a colour (green here)
// that must not show at the edge of the opaque part.
TEST(ResampleTest, TransparentPixelsLendNoColour) {
    QImage src(16, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x)
            src.setPixel(x, y, x < 8 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
    }
    for (const QSize size : {QSize(5, 2), QSize(37, 9)}) {
        QImage out = Frame(size.width(), size.height());
        ASSERT_TRUE(ResampleAxisAligned(
            src, out, Map(false, size.width() / 16.0, 0, size.height() / 4.0, 0)));
        bool sawEdge = false;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                EXPECT_EQ(qGreen(p), 0) << x << "," << y;
                EXPECT_LE(qRed(p), qAlpha(p)) << x << "," << y;
                if (qAlpha(p) > 0 && qAlpha(p) < 255) {
                    sawEdge = true;
                    EXPECT_GE(qRed(qUnpremultiply(p)), 250) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(sawEdge);
    }
}

TEST(ResampleTest, ExtremeProportionsStayFlatAndBounded) {
    QImage src(600, 500, QImage::Format_RGB32);
    src.fill(qRgb(10, 200, 30));
    for (const QSize size : {QSize(1500, 1), QSize(1, 1500), QSize(1, 1), QSize(2000, 3)}) {
        QImage out = Frame(size.width(), size.height());
        ASSERT_TRUE(ResampleAxisAligned(
            src, out, Map(false, size.width() / 600.0, 0, size.height() / 500.0, 0)));
        EXPECT_EQ(out.pixel(0, 0), qRgb(10, 200, 30));
        EXPECT_EQ(out.pixel(size.width() - 1, size.height() - 1), qRgb(10, 200, 30));
    }
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(qRgb(1, 2, 3));
    QImage big = Frame(1200, 900);
    ASSERT_TRUE(ResampleAxisAligned(dot, big, Map(true, 1200, 0, 900, 0)));
    EXPECT_EQ(big.pixel(600, 450), qRgb(1, 2, 3));
}

TEST(ResampleTest, RefusesWhatItCannotDrawAndLeavesTheFrame) {
    const QImage src = Random(4, 4, 2);
    QImage out = Frame(4, 4);
    const QImage before = out;
    EXPECT_FALSE(ResampleAxisAligned(src, out, Map(false, 0, 0, 1, 0)));
    EXPECT_FALSE(ResampleAxisAligned(src, out, Map(false, 1, qInf(), 1, 0)));
    QImage wrongFormat(4, 4, QImage::Format_RGB32);
    EXPECT_FALSE(ResampleAxisAligned(src, wrongFormat, Map(false, 1, 0, 1, 0)));
    EXPECT_EQ(out, before);
}

// An opaque format's alpha bytes are not part of the picture: whatever they
// hold, the result is opaque and the colours are the same.
TEST(ResampleTest, OpaqueSourcesIgnoreWhatTheirAlphaBytesHold) {
    const QImage clean = Random(37, 29, 11);
    QImage dirty = clean;
    std::mt19937 gen(12);
    for (int y = 0; y < dirty.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(dirty.scanLine(y));
        for (int x = 0; x < dirty.width(); ++x)
            line[x] = (line[x] & 0x00ffffffu) | (gen() & 0xff000000u);
    }
    for (const QSize size : {QSize(13, 11), QSize(80, 61), QSize(37, 5)}) {
        const AxisAlignedMap m = Map(false, size.width() / 37.0, 0, size.height() / 29.0, 0);
        QImage fromClean = Frame(size.width(), size.height());
        QImage fromDirty = Frame(size.width(), size.height());
        ASSERT_TRUE(ResampleAxisAligned(clean, fromClean, m));
        ASSERT_TRUE(ResampleAxisAligned(dirty, fromDirty, m));
        EXPECT_EQ(fromDirty, fromClean) << size.width() << "x" << size.height();
        EXPECT_EQ(qAlpha(fromDirty.pixel(size.width() / 2, size.height() / 2)), 255);
    }
}

TEST(ResampleTest, OtherSourceFormatsAreConverted) {
    QImage gray(3, 2, QImage::Format_Grayscale8);
    gray.fill(100);
    QImage out = Frame(6, 4);
    ASSERT_TRUE(ResampleAxisAligned(gray, out, Map(false, 2, 0, 2, 0)));
    EXPECT_EQ(out.pixel(5, 3), qRgb(100, 100, 100));
}

TEST(ResampleTest, FreeRotationFallsBackToPainting) {
    QImage src(20, 20, QImage::Format_RGB32);
    src.fill(Qt::white);
    QImage out = Frame(40, 40);
    QTransform t = QTransform::fromTranslate(-10, -10) * QTransform().rotate(45) *
                   QTransform::fromTranslate(20, 20);
    ASSERT_TRUE(DrawTransformed(out, src, t));
    EXPECT_EQ(out.pixel(20, 20), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
}

TEST(ResampleTest, ThreadsResamplingAtOnceAgreeWithOne) {
    const QImage src = Random(301, 207, 3);
    const AxisAlignedMap maps[] = {Map(false, 0.37, 0, 0.41, 0), Map(true, -1.7, 352, 0.6, 0),
                                   Map(false, 2.2, 0, -0.25, 52)};
    std::vector<QImage> alone;
    for (const auto& m : maps) {
        QImage out = Frame(360, 360);
        ASSERT_TRUE(ResampleAxisAligned(src, out, m));
        alone.push_back(out);
    }
    std::vector<QImage> together(9);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < together.size(); ++i) {
        threads.emplace_back([&, i] {
            together[i] = Frame(360, 360);
            ResampleAxisAligned(src, together[i], maps[i % 3]);
        });
    }
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i], alone[i % 3]) << i;
}
