#include "imageops/Watermark.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <thread>

using namespace pixolt;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");
constexpr qint32 kRed = 0x0000ff; // red lives in the lowest byte

QImage Canvas(int w = 200, int h = 120) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The rectangle of all pixels with any alpha; empty when nothing was drawn.
QRect Ink(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) > 0) r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

int MaxAlpha(const QImage& img) {
    int m = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            m = std::max(m, qAlpha(img.pixel(x, y)));
    }
    return m;
}

QImage Drawn(const QString& text, qint32 step = 1, double x = 10, double y = 10,
             const QString& font = kFont, qint32 size = 40) {
    QImage img = Canvas();
    DrawText(text, img, kRed, font, size, step, x, y);
    return img;
}

} // namespace

TEST(WatermarkTest, AlphaOfTheTransparencySteps) {
    struct Case {
        qint32 step;
        int alpha;
    };
    const Case cases[] = {{1, 250}, {5, 229}, {10, 204}, {15, 179}, {25, 127},
                          {35, 77}, {45, 25}, {50, 0},   {0, 255},  {2, 245}};
    for (const Case& c : cases)
        EXPECT_EQ(WatermarkAlpha(c.step), c.alpha) << c.step;
    // Outside the bar's range only the low 8 bits of 255 - round(...) count.
    EXPECT_EQ(WatermarkAlpha(60), (255 - 306) & 0xff);
    EXPECT_EQ(WatermarkAlpha(-1), 260 & 0xff);
}

TEST(WatermarkTest, TextIsDrawnInTheColourWithItsAlphaAtTheOrigin) {
    const QImage img = Drawn(QStringLiteral("Hm"), 1, 30.0, 20.0);
    const QRect ink = Ink(img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 30);
    EXPECT_LE(ink.left(), 30 + 10);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LE(ink.top(), 20 + 20);
    EXPECT_EQ(MaxAlpha(img), 250);
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            EXPECT_EQ(qGreen(p), 0);
            EXPECT_EQ(qBlue(p), 0);
            EXPECT_EQ(qRed(p), qAlpha(p)); // straight red 255
        }
    }
    // Antialiased: the edges hold partial coverage.
    bool partial = false;
    for (int y = ink.top(); y <= ink.bottom() && !partial; ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const int a = qAlpha(img.pixel(x, y));
            if (a > 0 && a < 200) partial = true;
        }
    }
    EXPECT_TRUE(partial);
}

TEST(WatermarkTest, FullTransparencyAndEmptyInputsDrawNothing) {
    EXPECT_EQ(Drawn(QStringLiteral("Hm"), 50), Canvas());
    EXPECT_EQ(Drawn(QString()), Canvas());
    EXPECT_EQ(Drawn(QStringLiteral("Hm"), 1, 10, 10, kFont, 0), Canvas());
}

TEST(WatermarkTest, LinesBreakOnlyAtTheTextsOwnBreaks) {
    const QRect one = Ink(Drawn(QStringLiteral("Hm")));
    const QRect two = Ink(Drawn(QStringLiteral("Hm\r\nHm")));
    EXPECT_EQ(two.left(), one.left());
    EXPECT_EQ(two.top(), one.top());
    EXPECT_GE(two.height(), one.height() + 30); // a second line of 40-pixel text
    EXPECT_EQ(Drawn(QStringLiteral("Hm\r\nHm\r\n")), Drawn(QStringLiteral("Hm\r\nHm")));
    // Without wrapping a long line runs off the canvas instead of breaking.
    const QRect longLine = Ink(Drawn(QStringLiteral("Hm Hm Hm Hm Hm Hm Hm Hm")));
    EXPECT_EQ(longLine.height(), one.height());
    EXPECT_GE(longLine.right(), 180);
}

TEST(WatermarkTest, MissingFamilyFallsBackToAnInstalledFont) {
    const QFontInfo info(QFont(QStringLiteral("Tahoma")));
    RecordProperty("TahomaReplacedBy", info.family().toStdString());
    const QImage img = Drawn(QStringLiteral("Hm"), 1, 10, 10, QStringLiteral("Tahoma"));
    EXPECT_FALSE(Ink(img).isEmpty());
}

TEST(WatermarkTest, DrawsFromWorkerThreads) {
    const QImage here = Drawn(QStringLiteral("Hm\r\nWorker"));
    QImage there[3];
    std::thread threads[3];
    for (int i = 0; i < 3; ++i) {
        threads[i] = std::thread([&there, i] { there[i] = Drawn(QStringLiteral("Hm\r\nWorker")); });
    }
    for (auto& t : threads)
        t.join();
    for (const QImage& img : there)
        EXPECT_EQ(img, here);
}

TEST(WatermarkTest, ScaleFollowsTheTypedFieldsOrTheSource) {
    RowSettings row;
    row.WatermarkText = QStringLiteral("x");
    row.WatermarkRefWidth = 380;
    row.WatermarkRefHeight = 285;
    row.WatermarkX = 100;
    row.WatermarkY = 50;
    row.WatermarkFontSize = 8;

    const auto typed = WatermarkScale(row, QSize(4000, 3000), 1280, 1024, false);
    ASSERT_TRUE(typed);
    EXPECT_NEAR(typed->x, 336.8421052631579, 1e-9);
    EXPECT_NEAR(typed->y, 179.6491228070175, 1e-9);
    EXPECT_EQ(typed->fontSize, 27);

    const auto original = WatermarkScale(row, QSize(4000, 3000), 1280, 1024, true);
    ASSERT_TRUE(original);
    EXPECT_NEAR(original->x, 1052.6315789473684, 1e-9);
    EXPECT_NEAR(original->y, 526.3157894736842, 1e-9);
    EXPECT_EQ(original->fontSize, 84);

    // Halves of the size go to the even neighbour: 5 * 1.5 = 7.5 -> 8, 3 * 1.5 = 4.5 -> 4.
    row.WatermarkRefWidth = 200;
    row.WatermarkFontSize = 5;
    EXPECT_EQ(WatermarkScale(row, {}, 300, 10, false)->fontSize, 8);
    row.WatermarkFontSize = 3;
    EXPECT_EQ(WatermarkScale(row, {}, 300, 10, false)->fontSize, 4);

    row.WatermarkRefHeight = 0;
    EXPECT_FALSE(WatermarkScale(row, {}, 300, 10, false));
    row.WatermarkRefHeight = 285;
    row.WatermarkText.clear();
    EXPECT_FALSE(WatermarkScale(row, {}, 300, 10, false));
}

TEST(WatermarkTest, StepDrawsTheScaledTextOnTheCanvas) {
    RowSettings row;
    row.WatermarkText = QStringLiteral("Hm");
    row.WatermarkFont = kFont;
    row.WatermarkFontSize = 10;
    row.WatermarkColor = kRed;
    row.WatermarkTransparency = 1;
    row.WatermarkX = 50;
    row.WatermarkY = 10;
    row.WatermarkRefWidth = 100;
    row.WatermarkRefHeight = 60;
    QImage canvas = Canvas();
    WatermarkStep(row, QSize(5000, 5000), 200, 120, false, canvas);
    const QRect ink = Ink(canvas);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 100);
    EXPECT_GE(ink.top(), 20);
    EXPECT_GE(ink.height(), 12); // 20-pixel text
}
