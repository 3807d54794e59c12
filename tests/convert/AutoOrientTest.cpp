// Sources stood upright by their EXIF orientation: through the streamed and
// the whole-picture decode, before the row's own turn, in the preview, and
// left as stored when the job says so.

#include "JpegFixtures.h"
#include "OrientedFixtures.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "convert/Preview.h"
#include "imageops/Orientation.h"
#include "imageops/RenderFrame.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// The colour at the middle of each quarter, which a JPEG keeps.
std::vector<QRgb> QuarterColours(const QImage& image) {
    std::vector<QRgb> colours;
    for (int qy : {1, 3})
        for (int qx : {1, 3})
            colours.push_back(image.pixel(image.width() * qx / 4, image.height() * qy / 4));
    return colours;
}

bool SameColours(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    const auto ca = QuarterColours(a), cb = QuarterColours(b);
    for (size_t i = 0; i < ca.size(); ++i)
        if (qAbs(qRed(ca[i]) - qRed(cb[i])) > 12 || qAbs(qGreen(ca[i]) - qGreen(cb[i])) > 12 ||
            qAbs(qBlue(ca[i]) - qBlue(cb[i])) > 12)
            return false;
    return true;
}

RowJob JobFor(const QString& path, qint32 angle, bool originalSize) {
    RowJob j;
    j.path = path;
    j.settings.Angle = angle;
    j.job.size.width = 32; // half the upright width, proportions kept
    j.job.size.height = 1000;
    j.job.size.keepProportions = true;
    j.job.size.originalSize = originalSize;
    j.job.formatIndex = 4;
    return j;
}

} // namespace

TEST(AutoOrientTest, EveryOrientationComesOutUprightBeforeTheRowsTurn) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::Quarters(64, 32);
    QTransform quarter;
    quarter.rotate(90);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir + QStringLiteral("/o%1.jpg").arg(orientation);
        test::WriteBytes(path, test::JpegWithExif(test::StoredFor(upright, orientation),
                                                  test::ExifBlock(orientation)));
        for (qint32 angle : {0, 90}) {
            const QImage expected = angle ? upright.transformed(quarter) : upright;
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", turn " << angle);

            // The whole road at the original size.
            const RenderedRow full = RenderRow(JobFor(path, angle, true));
            ASSERT_FALSE(full.failure.failed()) << full.failure.detail.toStdString();
            EXPECT_TRUE(SameColours(full.frame, expected));

            // Shrunk: the target size follows the upright proportions.
            const RenderedRow half = RenderRow(JobFor(path, angle, false));
            ASSERT_FALSE(half.failure.failed()) << half.failure.detail.toStdString();
            const QImage halfExpected = expected.scaled(expected.size() / 2);
            EXPECT_EQ(half.frame.size(), halfExpected.size());
            EXPECT_TRUE(SameColours(half.frame, halfExpected));

            // The streamed rows and the whole picture give the same pixels.
            RowSettings row;
            row.Angle = angle;
            FrameRequest request;
            request.target = QSize(32, 16);
            request.sourceSize = QSize(64, 32);
            request.sourceOrientation = orientation;
            const QSize decodeTarget = UprightSize(request.target, orientation);
            DecodeError error;
            auto rows = OpenJpegRows(path, decodeTarget, &error);
            ASSERT_TRUE(rows) << error.detail.toStdString();
            const RenderedFrame streamed = RenderFrame(*rows, row, request);
            const DecodedImage whole = DecodeImage(path, decodeTarget);
            ASSERT_TRUE(whole.ok());
            const RenderedFrame drawn = RenderFrame(whole.image, row, request);
            ASSERT_TRUE(streamed.ok() && drawn.ok());
            EXPECT_EQ(streamed.image, drawn.image);
            EXPECT_TRUE(SameColours(streamed.image, halfExpected));
        }
    }
}

TEST(AutoOrientTest, EveryOrientationKeepsTheStreamedDecode) {
    // Also those whose first stored row lands last in the frame: the
    // resampler works from the frame's far end.
    const QImage upright = test::Quarters(64, 32);
    const QString dir = test::MakeTempDir();
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir + QStringLiteral("/o%1.jpg").arg(orientation);
        test::WriteBytes(path, test::JpegWithExif(test::StoredFor(upright, orientation),
                                                  test::ExifBlock(orientation)));
        DecodeError error;
        auto rows = OpenJpegRows(path, UprightSize(QSize(32, 16), orientation), &error);
        ASSERT_TRUE(rows);
        QImage frame(32, 16, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        EXPECT_EQ(ApplyOrientation(frame, RowSettings{}, *rows, 32, 16, orientation),
                  StreamDraw::Drawn)
            << orientation;
    }
}

TEST(AutoOrientTest, TheJobCanTakeThePictureAsStored) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::Quarters(64, 32);
    const QImage stored = test::StoredFor(upright, 6);
    const QString path = dir + "/side.jpg";
    test::WriteBytes(path, test::JpegWithExif(stored, test::ExifBlock(6)));
    RowJob j = JobFor(path, 0, true);
    j.job.autoOrient = false;
    const RenderedRow r = RenderRow(j);
    ASSERT_FALSE(r.failure.failed());
    EXPECT_TRUE(SameColours(r.frame, stored));
    // Proportions kept from the stored size.
    const RenderedRow half = RenderRow(JobFor(path, 0, false));
    EXPECT_EQ(half.frame.size(), QSize(32, 16));
    j = JobFor(path, 0, false);
    j.job.autoOrient = false;
    EXPECT_EQ(RenderRow(j).frame.size(), QSize(32, 64));
}

TEST(AutoOrientTest, TiffAndPngSourcesComeOutUpright) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::Quarters(64, 32);
    for (int orientation : {3, 6, 8}) {
        const QImage stored = test::StoredFor(upright, orientation);
        const QString png = dir + QStringLiteral("/o%1.png").arg(orientation);
        test::WriteBytes(png, test::PngWithExif(stored, test::ExifBlock(orientation)));
        const RenderedRow r = RenderRow(JobFor(png, 0, true));
        ASSERT_FALSE(r.failure.failed()) << r.failure.detail.toStdString();
        EXPECT_EQ(r.frame.convertToFormat(QImage::Format_RGB32), upright) << orientation;
    }
}

TEST(AutoOrientTest, ThePreviewIsUpright) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::Quarters(64, 32);
    const QString path = dir + "/side.jpg";
    test::WriteBytes(path, test::JpegWithExif(test::StoredFor(upright, 6), test::ExifBlock(6)));
    RowSettings row;
    ConvertFailure failure;
    const QImage preview = PreviewImage(path, 32, 32, row, &failure);
    ASSERT_FALSE(failure.failed()) << failure.detail.toStdString();
    EXPECT_EQ(preview.size(), QSize(32, 16));
    EXPECT_TRUE(SameColours(preview, upright.scaled(32, 16)));
}

// Large enough that the preview takes its 1/8 decode, which for a
// progressive file is its DC scan alone: the frame still comes out upright,
// for every orientation that turns or mirrors the stored picture.
TEST(AutoOrientTest, ThePreviewFromTheEighthScaleIsUpright) {
    const QImage upright = test::Quarters(512, 256);
    const QString dir = test::MakeTempDir();
    for (const bool progressive : {false, true}) {
        for (const int orientation : {2, 3, 6, 8}) {
            const QString path =
                dir + QStringLiteral("/o%1%2.jpg").arg(orientation).arg(progressive);
            test::WriteBytes(path, test::WriteJpeg(test::StoredFor(upright, orientation),
                                                   progressive, test::JpegColours::Rgb, {},
                                                   test::ExifBlock(orientation)));
            const PreviewSource source = LoadPreviewSource(path, QSize(64, 64), true);
            // The 32 x 64 or 64 x 32 that 1/8 gives covers the 64 x 32 frame.
            EXPECT_EQ(source.image.size(), test::StoredFor(upright, orientation).size() / 8)
                << orientation;
            RowSettings row;
            ConvertFailure failure;
            const QImage preview = DrawPreview(source, path, 64, 64, row, &failure);
            ASSERT_FALSE(failure.failed()) << failure.detail.toStdString();
            EXPECT_EQ(preview.size(), QSize(64, 32));
            EXPECT_TRUE(SameColours(preview, upright.scaled(64, 32)))
                << orientation << (progressive ? " progressive" : " baseline");
        }
    }
}
