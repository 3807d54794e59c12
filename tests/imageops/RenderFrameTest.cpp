#include "imageops/RenderFrame.h"
#include "TestPictures.h"
#include "imageops/Filters.h"

#include <QImage>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace pixolt;

namespace {

QImage Flat(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

FrameRequest Request(int w, int h) {
    FrameRequest r;
    r.target = QSize(w, h);
    r.sourceSize = QSize(w, h);
    r.widthField = w;
    r.heightField = h;
    return r;
}

RowSettings Watermarked(const QString& text) {
    RowSettings row;
    row.WatermarkText = text;
    row.WatermarkFont = QStringLiteral("DejaVu Sans");
    row.WatermarkFontSize = 30;
    row.WatermarkColor = 0xffffff;
    row.WatermarkTransparency = 1;
    row.WatermarkRefWidth = 120;
    row.WatermarkRefHeight = 80;
    return row;
}

} // namespace

// Rows streamed from a decoder give the frame the whole picture gives, in
// every orientation (rows asked for from the top, also where the frame shows
// them bottom-up); only an exact copy needs the whole picture.
TEST(RenderFrameTest, AStreamedSourceGivesTheSameFrameInEveryOrientation) {
    const QImage source = test::SeededNoise(97, 61, 12345);
    for (const QSize target : {QSize(40, 30), QSize(97, 61), QSize(150, 90)}) {
        for (qint32 angle : {0, 90, 180, 270, -90}) {
            for (bool flip : {false, true}) {
                for (bool mirror : {false, true}) {
                    RowSettings row;
                    row.Angle = angle;
                    if (flip) {
                        row.FlipScaleX = 1;
                        row.FlipScaleY = -1;
                    }
                    if (mirror) {
                        row.MirrorScaleX = -1;
                        row.MirrorScaleY = 1;
                    }
                    row.Filter = 3;
                    FrameRequest request = Request(target.width(), target.height());
                    request.sourceSize = source.size();
                    test::PictureRows rows(source);
                    const RenderedFrame streamed = RenderFrame(rows, row, request);
                    const RenderedFrame whole = RenderFrame(source, row, request);
                    ASSERT_TRUE(streamed.ok()) << streamed.error.toStdString();
                    EXPECT_EQ(streamed.image, whole.image)
                        << target.width() << "x" << target.height() << " angle " << angle
                        << " flip " << flip << " mirror " << mirror;
                    EXPECT_EQ(streamed.OffsetX, whole.OffsetX);
                    EXPECT_EQ(streamed.OffsetY, whole.OffsetY);
                    if (target != source.size()) {
                        EXPECT_EQ(rows.wholeReads, 0) << "streamed, never whole";
                    }
                }
            }
        }
    }
}

TEST(RenderFrameTest, AnUnreadableRowGivesTheStreamsReason) {
    test::PictureRows rows(test::SeededNoise(97, 61, 12345), 20);
    const RenderedFrame f = RenderFrame(rows, RowSettings(), Request(40, 30));
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.error, QStringLiteral("broken row"));
}

TEST(RenderFrameTest, QuarterTurnSwapsTheFrameAndGivesTheOffsets) {
    RowSettings row;
    row.Angle = 90;
    row.OffsetX = 123; // stale values from another size
    row.OffsetY = 456;
    const RenderedFrame f = RenderFrame(Flat(64, 48, qRgb(1, 2, 3)), row, Request(640, 480));
    ASSERT_TRUE(f.ok()) << f.error.toStdString();
    EXPECT_EQ(f.image.size(), QSize(480, 640));
    EXPECT_EQ(f.image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(f.OffsetX, 0);
    EXPECT_EQ(f.OffsetY, -480);
    EXPECT_EQ(f.image.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(f.image.pixel(479, 639), qRgb(1, 2, 3));
}

// The filter acts on the drawn picture only: Laplace turns a flat grey
// picture black, while the white text drawn after it stays white.
TEST(RenderFrameTest, FilterComesBeforeTheWatermark) {
    RowSettings row = Watermarked(QStringLiteral("H"));
    row.Filter = 1;
    const RenderedFrame f = RenderFrame(Flat(30, 20, qRgb(128, 128, 128)), row, Request(120, 80));
    ASSERT_TRUE(f.ok());
    int white = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            const QRgb p = f.image.pixel(x, y);
            ASSERT_EQ(qAlpha(p), 255);
            ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            if (qRed(p) >= 240) ++white;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_EQ(f.image.pixel(119, 79), qRgb(0, 0, 0));
}

TEST(RenderFrameTest, NoFilterAndNoWatermarkLeaveTheDrawnPicture) {
    for (int filter : {0, -1}) {
        RowSettings row;
        row.Filter = filter;
        const RenderedFrame f = RenderFrame(Flat(5, 5, qRgb(7, 8, 9)), row, Request(5, 5));
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.image,
                  Flat(5, 5, qRgb(7, 8, 9)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

TEST(RenderFrameTest, NoFrameWithoutSourceOrArea) {
    const RowSettings row;
    const RenderedFrame noSource = RenderFrame(QImage(), row, Request(10, 10));
    EXPECT_FALSE(noSource.ok());
    EXPECT_FALSE(noSource.error.isEmpty());
    for (const QSize target : {QSize(0, 10), QSize(10, 0), QSize(-5, 10)}) {
        FrameRequest r = Request(10, 10);
        r.target = target;
        const RenderedFrame f = RenderFrame(Flat(4, 4, qRgb(1, 1, 1)), row, r);
        EXPECT_FALSE(f.ok());
        EXPECT_FALSE(f.error.isEmpty());
    }
}

TEST(RenderFrameTest, WorkerThreadsRenderTheSameFrames) {
    QImage src(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) & 255));
    }
    RowSettings row = Watermarked(QStringLiteral("Thread\r\nsafe"));
    row.Angle = 270;
    row.FlipScaleX = 1;
    row.FlipScaleY = -1;
    row.Filter = 4;
    const FrameRequest request = Request(150, 100);
    const RenderedFrame alone = RenderFrame(src, row, request);
    ASSERT_TRUE(alone.ok());
    std::vector<QImage> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = RenderFrame(src, row, request).image; });
    }
    for (auto& t : threads)
        t.join();
    for (const QImage& img : results)
        EXPECT_EQ(img, alone.image);
}
