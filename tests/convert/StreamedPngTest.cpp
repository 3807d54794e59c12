// A PNG goes through the conversion row by row; the same picture stored
// interlaced has no row stream and goes through the whole decode. Both roads
// give the same frame and the same output bytes, and a damaged file fails on
// both with the same reason.

#include "ColourFixtures.h"
#include "PngFixtures.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "imaging/Decode.h"
#include "imaging/Formats.h"

#include <gtest/gtest.h>

using namespace pixolt;

namespace {

constexpr int kJpeg = 0;

struct Source {
    const char* name;
    test::PngLayout layout;
    QImage picture;
    QByteArray profile;
    int exifOrientation; // 0: no eXIf chunk
};

QByteArray Encoded(const Source& s, bool interlaced) {
    test::PngLayout layout = s.layout;
    layout.interlaced = interlaced;
    QByteArray png = test::PngInLayout(s.picture, layout, s.profile);
    if (s.exifOrientation)
        png = test::ChunkAfterHeader(png, QByteArray("eXIf") +
                                              test::ExifBlock(s.exifOrientation).mid(6));
    return png;
}

struct Edit {
    const char* name;
    qint32 angle;
    bool flip;
    QSize target;
};

} // namespace

TEST(StreamedPng, ConvertsAsTheWholeDecodeDoes) {
    const QString dir = test::MakeTempDir();
    QImage opaque = test::AlphaRamp(90, 60);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    const Source sources[] = {
        {"rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, test::AlphaRamp(90, 60), {}, 0},
        {"rgba_opaque", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, opaque, {}, 0},
        {"rgb", {PNG_COLOR_TYPE_RGB, 8}, opaque, {}, 0},
        {"palette_trns", {PNG_COLOR_TYPE_PALETTE, 8, true}, test::PalettePatches(90, 60), {}, 0},
        {"grey_alpha16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, test::AlphaRamp(90, 60), {}, 0},
        {"rgba_p3",
         {PNG_COLOR_TYPE_RGB_ALPHA, 8},
         test::AlphaRamp(90, 60),
         test::DisplayP3Profile(),
         0},
        {"rgb_sideways", {PNG_COLOR_TYPE_RGB, 8}, opaque, {}, 6},
    };
    // Shrinking and growing; a half turn and a flip read the rows bottom up,
    // which takes the stream's whole picture.
    const Edit edits[] = {
        {"shrink", 0, false, {40, 24}}, {"grow", 0, false, {200, 150}},
        {"turn", 90, false, {40, 24}},  {"half_turn", 180, false, {40, 24}},
        {"flip", 0, true, {40, 24}},
    };
    for (const Source& s : sources) {
        const QString streamed = dir + "/" + s.name + ".png";
        const QString whole = dir + "/" + s.name + "-interlaced.png";
        test::WriteBytes(streamed, Encoded(s, false));
        test::WriteBytes(whole, Encoded(s, true));
        for (const Edit& e : edits) {
            SCOPED_TRACE(testing::Message() << s.name << " " << e.name);
            RowJob job;
            job.settings.Angle = e.angle;
            job.settings.FlipScaleY = e.flip ? -1 : 0;
            job.job.formatIndex = kJpeg;
            job.job.size.width = e.target.width();
            job.job.size.height = e.target.height();
            job.path = streamed;
            const RenderedRow a = RenderRow(job);
            job.path = whole;
            const RenderedRow b = RenderRow(job);
            ASSERT_FALSE(a.failure.failed()) << a.failure.detail.toStdString();
            ASSERT_FALSE(b.failure.failed()) << b.failure.detail.toStdString();
            ASSERT_EQ(a.frame, b.frame);
            EncoderSettings settings;
            ConvertFailure failure;
            EXPECT_EQ(EncodeOutput(a.frame, kJpeg, settings, a.iconSize, &failure),
                      EncodeOutput(b.frame, kJpeg, settings, b.iconSize, &failure));
        }
    }
}

// A file cut in its pixel data fails with the whole decode's reason, read
// row by row or (for a half turn) whole from the stream.
TEST(StreamedPng, FileCutShortFailsWithTheWholeDecodesReason) {
    const QString dir = test::MakeTempDir();
    const QByteArray png =
        test::PngInLayout(test::AlphaRamp(96, 400), {PNG_COLOR_TYPE_RGB_ALPHA, 8});
    for (const qsizetype cut : {png.size() / 3, png.size() - 40}) {
        SCOPED_TRACE(cut);
        const QString path = dir + "/cut.png";
        test::WriteBytes(path, png.left(cut));
        const DecodedImage decoded = DecodeImage(path);
        ASSERT_FALSE(decoded.ok());
        for (const qint32 angle : {0, 180}) {
            RowJob job;
            job.path = path;
            job.settings.Angle = angle;
            job.job.formatIndex = kJpeg;
            job.job.size.width = 48;
            job.job.size.height = 200;
            const RenderedRow row = RenderRow(job);
            EXPECT_EQ(row.failure.kind, FailureKind::Truncated) << angle;
            EXPECT_EQ(row.failure.detail, decoded.error.detail) << angle;
        }
    }
}
