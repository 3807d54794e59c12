#include "imageops/Orientation.h"
#include "imageops/ApplyEdits.h"

#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// Every pixel different, opaque.
QImage Numbered(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(10 + 20 * x, 10 + 20 * y, 7 * (x + y)));
    }
    return img;
}

// The edit stage stopped after the orientation: the transparent canvas for
// W x H with the source drawn in, offsets worked out afresh.
QImage Oriented(const QImage& source, const RowSettings& row, qint32 W, qint32 H) {
    FrameEdits edits{row, {}};
    edits.frame.target = QSize(W, H);
    return ApplyEdits(source, edits, EditStage::Orientation).image;
}

QImage Premultiplied(const QImage& img) {
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

RowSettings Row(qint32 angle, bool flip = false, bool mirror = false) {
    RowSettings r;
    r.Angle = angle;
    if (flip) {
        r.FlipScaleX = 1;
        r.FlipScaleY = -1;
    }
    if (mirror) {
        r.MirrorScaleX = -1;
        r.MirrorScaleY = 1;
    }
    return r;
}

// What the user should see, built with Qt's own whole-pixel operations: the
// picture turned clockwise, then upside down for the flip, then reversed left
// to right for the mirror.
QImage Expected(const QImage& src, qint32 angle, bool flip, bool mirror) {
    QImage turned = src.transformed(QTransform().rotate(angle));
    return Premultiplied(turned.mirrored(mirror, flip));
}

} // namespace

TEST(OrientationTest, RotateOffsetFollowsTheAngle) {
    struct Case {
        qint32 angle;
        qint32 x, y;
    };
    const Case cases[] = {{0, 0, 0},          {360, 0, 0},     {-360, 0, 0},
                          {90, 0, -300},      {-270, 0, -300}, {180, -400, -300},
                          {-180, -400, -300}, {270, -400, 0},  {-90, -400, 0}};
    for (const Case& c : cases) {
        qint32 x = 7;
        qint32 y = 7;
        RotateOffset(c.angle, 400, 300, x, y);
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
    qint32 x = 7;
    qint32 y = 8;
    RotateOffset(45, 400, 300, x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(OrientationTest, QuarterTurnsPutTheFrameOnItsSide) {
    EXPECT_EQ(OrientedFrameSize(90, 640, 480), QSize(480, 640));
    EXPECT_EQ(OrientedFrameSize(-270, 640, 480), QSize(480, 640));
    EXPECT_EQ(OrientedFrameSize(-90, 640, 480), QSize(480, 640));
    EXPECT_EQ(OrientedFrameSize(180, 640, 480), QSize(640, 480));
    EXPECT_EQ(OrientedFrameSize(0, 640, 480), QSize(640, 480));
}

TEST(OrientationTest, RightTurnReadsTheLeftColumnFromBottomToTop) {
    QImage src(4, 3, QImage::Format_RGB32);
    const QRgb a = qRgb(255, 0, 0), b = qRgb(0, 255, 0), c = qRgb(0, 0, 255), o = qRgb(9, 9, 9);
    src.fill(o);
    src.setPixel(0, 0, a);
    src.setPixel(0, 1, b);
    src.setPixel(0, 2, c);
    const QImage out = Oriented(src, Row(90), 4, 3);
    ASSERT_EQ(out.size(), QSize(3, 4));
    EXPECT_EQ(out.pixel(0, 0), c);
    EXPECT_EQ(out.pixel(1, 0), b);
    EXPECT_EQ(out.pixel(2, 0), a);
    EXPECT_EQ(out.pixel(0, 1), o);
}

// The whole table of the orientation: every angle the commands can store,
// with and without flip and mirror, at scale 1 (exact copy).
TEST(OrientationTest, EveryOrientationMatchesTurnThenFlipThenMirror) {
    const QImage src = Numbered(4, 3);
    for (qint32 angle : {0, 90, 180, 270, -90, -180, -270}) {
        for (bool flip : {false, true}) {
            for (bool mirror : {false, true}) {
                const QImage out = Oriented(src, Row(angle, flip, mirror), 4, 3);
                EXPECT_EQ(out, Expected(src, angle, flip, mirror))
                    << "angle " << angle << " flip " << flip << " mirror " << mirror;
            }
        }
    }
}

TEST(OrientationTest, InvariantsOfTheCommands) {
    const QImage src = Numbered(5, 3);
    const QImage plain = Oriented(src, Row(0), 5, 3);
    EXPECT_EQ(plain, Premultiplied(src));
    // Flip plus mirror is a half turn.
    EXPECT_EQ(Oriented(src, Row(0, true, true), 5, 3), Oriented(src, Row(180), 5, 3));
    // A left turn is three right turns.
    EXPECT_EQ(Oriented(src, Row(-90), 5, 3), Oriented(src, Row(270), 5, 3));
    // A flip at a half turn is a plain mirror.
    EXPECT_EQ(Oriented(src, Row(180, true), 5, 3), Oriented(src, Row(0, false, true), 5, 3));
    // A quarter turn with the flip equals a left turn followed by a mirror.
    EXPECT_EQ(Oriented(src, Row(90, true), 5, 3), Oriented(src, Row(-90, false, true), 5, 3));

    // Four right turns give the source back.
    QImage turning = src;
    for (int i = 0; i < 4; ++i) {
        turning = Oriented(turning, Row(90), turning.width(), turning.height());
    }
    EXPECT_EQ(turning, Premultiplied(src));
}

// Scaled drawing goes through the filters: enlarging three times lands every
// third pixel on a source pixel centre, so the turned, flipped and mirrored
// picture can still be checked exactly there.
TEST(OrientationTest, ScaledDrawingKeepsTheOrientation) {
    const QImage src = Numbered(4, 3);
    for (qint32 angle : {0, 90, 180, 270}) {
        for (bool flip : {false, true}) {
            for (bool mirror : {false, true}) {
                const QImage out = Oriented(src, Row(angle, flip, mirror), 12, 9);
                const QImage expected = Expected(src, angle, flip, mirror);
                ASSERT_EQ(out.size(), expected.size() * 3);
                for (int y = 0; y < expected.height(); ++y) {
                    for (int x = 0; x < expected.width(); ++x) {
                        EXPECT_EQ(out.pixel(3 * x + 1, 3 * y + 1), expected.pixel(x, y))
                            << "angle " << angle << " flip " << flip << " mirror " << mirror
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Shrinking takes the other pass-2 path of the resampler; four flat quadrants
// shrunk to half land where the turn, flip and mirror of a 2 x 2 picture say.
TEST(OrientationTest, ShrunkDrawingKeepsTheOrientation) {
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    QImage quads(2, 2, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        quads.setPixel(i % 2, i / 2, colours[i]);
    const QImage src = quads.scaled(80, 60); // nearest: four flat quadrants
    for (qint32 angle : {0, 90, 180, 270}) {
        for (bool flip : {false, true}) {
            for (bool mirror : {false, true}) {
                const QImage out = Oriented(src, Row(angle, flip, mirror), 40, 30);
                const QImage expected = Expected(quads, angle, flip, mirror);
                const int qw = out.width() / 2;
                const int qh = out.height() / 2;
                for (int i = 0; i < 4; ++i) {
                    const int x = i % 2;
                    const int y = i / 2;
                    EXPECT_EQ(out.pixel(x * qw + qw / 2, y * qh + qh / 2), expected.pixel(x, y))
                        << "angle " << angle << " flip " << flip << " mirror " << mirror
                        << " quadrant " << i;
                }
            }
        }
    }
}

TEST(OrientationTest, ScaledPictureCoversTheWholeFrame) {
    QImage src(7, 5, QImage::Format_RGB32);
    src.fill(qRgb(40, 80, 120));
    for (const QSize target : {QSize(640, 480), QSize(3, 2), QSize(13, 11)}) {
        for (qint32 angle : {0, 90, 180, 270}) {
            for (bool flip : {false, true}) {
                const QImage out =
                    Oriented(src, Row(angle, flip, !flip), target.width(), target.height());
                ASSERT_EQ(out.size(), OrientedFrameSize(angle, target.width(), target.height()));
                for (int y = 0; y < out.height(); ++y) {
                    for (int x = 0; x < out.width(); ++x) {
                        ASSERT_EQ(out.pixel(x, y), qRgb(40, 80, 120))
                            << target.width() << "x" << target.height() << " angle " << angle
                            << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(OrientationTest, ApplyOrientationUsesTheOffsetsItIsGiven) {
    // The canvas is made by the caller, the offsets by RotateOffset for the
    // same frame; stale offsets would move the picture off the canvas.
    const QImage src = Numbered(4, 3);
    RowSettings row = Row(90);
    RotateOffset(row.Angle, 4, 3, row.OffsetX, row.OffsetY);
    QImage frame(OrientedFrameSize(row.Angle, 4, 3), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    ASSERT_TRUE(ApplyOrientation(frame, row, src, 4, 3));
    EXPECT_EQ(frame, Expected(src, 90, false, false));
}

TEST(OrientationTest, NoFrameWithoutArea) {
    const QImage src = Numbered(4, 3);
    EXPECT_TRUE(Oriented(src, Row(0), 0, 3).isNull());
    EXPECT_TRUE(Oriented(src, Row(90), 4, -1).isNull());
    EXPECT_TRUE(Oriented(QImage(), Row(0), 4, 3).isNull());
}

TEST(OrientationTest, ProportionalHeightInExtendedPrecision) {
    EXPECT_EQ(ProportionalHeight(800, 100, 375), 2999); // the quotient is rounded first
    EXPECT_EQ(ProportionalHeight(1280, 4000, 3000), 960);
    EXPECT_EQ(ProportionalHeight(261, 4000, 3000), 195);
    EXPECT_EQ(ProportionalHeight(100, 0, 0), -1);
    EXPECT_EQ(ProportionalHeight(100, 5, 0), 0);
}

TEST(OrientationTest, PreviewFrameFitsOnlyTheWidth) {
    struct Case {
        QSize source;
        QSize expected;
    };
    const Case cases[] = {
        {{4000, 3000}, {261, 195}},  // shrunk to the box's width
        {{100, 80}, {100, 80}},      // small pictures are never enlarged
        {{261, 188}, {261, 188}},    // exactly the box
        {{1000, 4000}, {261, 1044}}, // tall: higher than the box
        {{262, 10}, {261, 9}},
        {{200, 300}, {261, 391}}, // narrower but taller than the box: fitted to its width
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewFrameSize(c.source, 261, 188), c.expected)
            << c.source.width() << "x" << c.source.height();
    }
    EXPECT_TRUE(PreviewFrameSize({0, 0}, 261, 188).isEmpty());
}
