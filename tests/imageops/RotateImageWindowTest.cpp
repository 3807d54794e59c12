#include "imageops/RotateImageWindow.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

QString Saved(const QImage& img, const QString& name) {
    const QString path = QDir(test::MakeTempDir()).filePath(name);
    EXPECT_TRUE(img.save(path));
    return path;
}

} // namespace

// A JPEG, so that the decoder may shrink it on load before the resampler.
TEST(RotateImageWindowTest, LargeSourceIsFittedToThePreviewWidth) {
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(qRgb(200, 10, 10));
    const QString path = Saved(big, QStringLiteral("big.jpg"));

    RowSettings row;
    QImage preview = RotateImageWindow(path, 261, 188, row);
    EXPECT_EQ(preview.size(), QSize(261, 195));
    const QRgb centre = preview.pixel(130, 97);
    EXPECT_NEAR(qRed(centre), 200, 6);
    EXPECT_NEAR(qGreen(centre), 10, 6);
    EXPECT_EQ(qAlpha(preview.pixel(260, 194)), 255);
    EXPECT_EQ(row.OffsetX, 0);
    EXPECT_EQ(row.OffsetY, 0);

    row.Angle = 90;
    preview = RotateImageWindow(path, 261, 188, row);
    EXPECT_EQ(preview.size(), QSize(195, 261));
    EXPECT_EQ(row.OffsetX, 0);
    EXPECT_EQ(row.OffsetY, -195);
}

TEST(RotateImageWindowTest, SmallSourceKeepsItsSizeAndPixels) {
    QImage small(100, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 100; ++x)
            small.setPixel(x, y, qRgb(x, y, 50));
    }
    const QString path = Saved(small, QStringLiteral("small.png"));
    RowSettings row;
    row.Angle = 180;
    const QImage preview = RotateImageWindow(path, 261, 188, row);
    ASSERT_EQ(preview.size(), QSize(100, 80));
    EXPECT_EQ(preview.pixel(0, 0), qRgb(99, 79, 50));
    EXPECT_EQ(row.OffsetX, -100);
    EXPECT_EQ(row.OffsetY, -80);
}

TEST(RotateImageWindowTest, UnreadableFileGivesNoPictureAndSaysWhy) {
    const QString dir = test::MakeTempDir();
    QFile garbage(dir + "/garbage.png");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(500, 'x'));
    garbage.close();
    const struct {
        QString path;
        FailureKind kind;
    } cases[] = {
        {QStringLiteral("/nonexistent/x.png"), FailureKind::CannotRead},
        {dir + "/garbage.png", FailureKind::NotAnImage},
    };
    for (const auto& c : cases) {
        RowSettings row;
        row.Angle = 90;
        row.OffsetX = 5;
        ConvertFailure failure;
        EXPECT_TRUE(RotateImageWindow(c.path, 261, 188, row, &failure).isNull());
        EXPECT_EQ(row.OffsetX, 5);
        EXPECT_EQ(failure.kind, c.kind) << c.path.toStdString();
        EXPECT_EQ(failure.path, c.path);
    }
}
