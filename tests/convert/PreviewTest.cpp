// The preview's road: the source decoded small, then the conversion's own
// edit stage, so the window shows what the conversion writes.

#include "convert/Preview.h"
#include "OrientedFixtures.h"
#include "TestEnv.h"
#include "TestPictures.h"
#include "convert/ConvertImage.h"
#include "imageops/Filters.h"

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

RowSettings Oriented(qint32 angle, bool flip, bool mirror, qint32 filter) {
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
    row.Filter = filter;
    return row;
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

// The watermark dialog draws its own text on the turned picture, so the
// row's filter and watermark stay off it.
TEST(RotateImageWindowTest, OnlyTheOrientationIsDrawn) {
    const QString path =
        Saved(test::SeededNoise(100, 80, 4242, false), QStringLiteral("noise.png"));
    RowSettings row = Oriented(270, true, false, 4);
    row.WatermarkText = QStringLiteral("Mark");
    row.WatermarkFontSize = 20;
    RowSettings bare = Oriented(270, true, false, 0);
    const QImage plain = PreviewImage(path, 261, 188, bare);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(RotateImageWindow(path, 261, 188, row), plain);
    EXPECT_NE(PreviewImage(path, 261, 188, row), plain) << "the main preview shows the filter";
}

// For the same row edits at the same size the preview shows the very pixels
// the conversion renders before encoding: every turn, flip, mirror and filter,
// at scale 1 and shrunk, from an opaque, a partly transparent and an
// EXIF-turned source.
TEST(PreviewTest, ThePreviewShowsWhatTheConversionRenders) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::SeededNoise(90, 60, 4242, false);
    struct Source {
        const char* name;
        QByteArray bytes;
    };
    const Source sources[] = {
        {"plain.png", test::PngBytes(upright)},
        {"alpha.png", test::PngBytes(test::SeededNoise(90, 60, 4242, true))},
        {"side.png", test::PngWithExif(test::StoredFor(upright, 6), test::ExifBlock(6))},
    };
    struct Size {
        QSize box;   // the preview control
        QSize frame; // the frame it shows, the conversion's target
    };
    const Size sizes[] = {{{261, 188}, {90, 60}}, {{45, 100}, {45, 30}}};
    for (const Source& s : sources) {
        const QString path = dir + "/" + s.name;
        test::WriteBytes(path, s.bytes);
        for (const Size& size : sizes) {
            const PreviewSource source = LoadPreviewSource(path, size.box, true);
            ASSERT_FALSE(source.image.isNull()) << s.name;
            RowJob job;
            job.path = path;
            job.job.size.width = size.frame.width();
            job.job.size.height = size.frame.height();
            job.job.size.originalSize = size.frame == QSize(90, 60);
            job.job.formatIndex = 4;
            job.job.stripInfo = true;
            for (qint32 angle : {0, 90, 180, 270, -90}) {
                for (bool flip : {false, true}) {
                    for (bool mirror : {false, true}) {
                        for (qint32 filter = 0; filter <= 9; ++filter) {
                            job.settings = Oriented(angle, flip, mirror, filter);
                            RowSettings row = job.settings;
                            ConvertFailure failure;
                            const QImage preview = DrawPreview(source, path, size.box.width(),
                                                               size.box.height(), row, &failure);
                            const RenderedRow rendered = RenderRow(job);
                            ASSERT_FALSE(rendered.failure.failed())
                                << rendered.failure.detail.toStdString();
                            ASSERT_FALSE(failure.failed());
                            EXPECT_EQ(preview, rendered.frame)
                                << s.name << " " << size.frame.width() << " angle " << angle
                                << " flip " << flip << " mirror " << mirror << " filter " << filter;
                            EXPECT_EQ(row.OffsetX, rendered.OffsetX);
                            EXPECT_EQ(row.OffsetY, rendered.OffsetY);
                        }
                    }
                }
            }
        }
    }
}

// The window used to draw the turned picture and run the filter over a copy
// of it by hand; the preview with the row's filter gives those pixels, and
// like the window's, it shows no watermark.
TEST(PreviewTest, AFilteredPreviewIsWhatTheWindowFilteredByHand) {
    const QString path = Saved(test::SeededNoise(120, 70, 4242, true), QStringLiteral("noise.png"));
    const PreviewSource source = LoadPreviewSource(path, QSize(61, 100), true);
    ASSERT_FALSE(source.image.isNull());
    for (qint32 filter = 1; filter <= 9; ++filter) {
        for (qint32 angle : {0, 90}) {
            for (bool flip : {false, true}) {
                RowSettings row = Oriented(angle, flip, false, filter);
                row.WatermarkText = QStringLiteral("Mark");
                row.WatermarkFontSize = 20;
                row.WatermarkColor = 0xffffff;
                row.WatermarkTransparency = 1;
                row.WatermarkRefWidth = 61;
                row.WatermarkRefHeight = 35;
                RowSettings bare = Oriented(angle, flip, false, 0);
                const QImage turned =
                    DrawPreview(source, path, 61, 100, bare, nullptr, EditStage::Orientation);
                ASSERT_FALSE(turned.isNull());
                const FilterKernel& k = FilterKernels[size_t(filter)];
                QImage byHand;
                CopyMe(byHand, turned);
                ConvolveM(k.kernel.data(), 8, k.divisor, byHand);
                EXPECT_EQ(DrawPreview(source, path, 61, 100, row), byHand)
                    << "filter " << filter << " angle " << angle << " flip " << flip;
                EXPECT_EQ(row.OffsetX, bare.OffsetX);
                EXPECT_EQ(row.OffsetY, bare.OffsetY);
            }
        }
    }
}

// The preview of a job's sizing: with room for the whole output it is the
// conversion's frame itself, fill's crop (also the attention's) and pad's
// border included; in a smaller box the same frame scaled down, the border
// where it falls at that scale.
TEST(PreviewTest, TheSizedPreviewShowsTheCropAndTheBorder) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::SeededNoise(90, 60, 4242, false);
    test::WriteBytes(dir + "/plain.png", test::PngBytes(upright));
    test::WriteBytes(dir + "/side.png",
                     test::PngWithExif(test::StoredFor(upright, 6), test::ExifBlock(6)));
    SizeRules fill;
    fill.mode = SizeMode::Fill;
    fill.width = 40;
    fill.height = 40;
    SizeRules attention = fill;
    attention.anchor = Anchor::Attention;
    SizeRules pad = fill;
    pad.mode = SizeMode::Pad;
    pad.anchor = Anchor::Bottom;
    pad.padColor = qRgb(255, 0, 0);
    for (const char* name : {"/plain.png", "/side.png"}) {
        const QString path = dir + name;
        const PreviewSource source = LoadPreviewSource(path, QSize(200, 200), true);
        for (const SizeRules& size : {fill, attention, pad}) {
            RowJob job;
            job.path = path;
            job.job.size = size;
            job.job.formatIndex = 4;
            job.settings = Oriented(90, false, true, 0);
            RowSettings row = job.settings;
            ConvertFailure failure;
            const QImage preview =
                DrawSizedPreview(source, path, QSize(200, 200), size, row, &failure);
            ASSERT_FALSE(failure.failed()) << failure.detail.toStdString();
            const RenderedRow rendered = RenderRow(job);
            EXPECT_EQ(preview, rendered.frame) << name << " mode " << int(size.mode);
            EXPECT_EQ(row.OffsetY, rendered.OffsetY);
        }
        // Half the size: pad's 40 x 27 picture at the bottom (from row 13)
        // is 20 x 13 at the bottom of 20 x 20 (from row 7), red above it.
        RowSettings row;
        const QImage half = DrawSizedPreview(source, path, QSize(20, 25), pad, row);
        ASSERT_EQ(half.size(), QSize(20, 20)) << name;
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(half.pixel(10, y) == qRgb(255, 0, 0), y < 7) << name << " row " << y;
    }
    // A job that gives the source no output says why, as the conversion does.
    SizeRules none;
    none.mode = SizeMode::Percent;
    none.percentX = 0;
    RowSettings row;
    ConvertFailure failure;
    const PreviewSource source = LoadPreviewSource(dir + "/plain.png", QSize(200, 200), true);
    EXPECT_TRUE(DrawSizedPreview(source, dir + "/plain.png", QSize(200, 200), none, row, &failure)
                    .isNull());
    EXPECT_EQ(failure.kind, FailureKind::TargetSize);
}
