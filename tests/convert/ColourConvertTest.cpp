// A photo tagged with a wide-gamut profile goes through the whole road (the
// converter's and the window's) into sRGB: its outputs hold transicc's sRGB
// values and carry no profile, and the preview shows the same colours.

#include "ColourFixtures.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "convert/Preview.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

constexpr int kJpeg = 0, kPng = 4;

const std::vector<QRgb> kColours = {qRgb(200, 100, 50), qRgb(60, 140, 90), qRgb(250, 20, 120),
                                    qRgb(128, 128, 128)};

RowJob OriginalSize(const QString& path, int formatIndex) {
    RowJob job;
    job.path = path;
    job.job.size.originalSize = true;
    job.job.formatIndex = formatIndex;
    return job;
}

} // namespace

TEST(ColourConvert, DisplayP3PhotoComesOutInSrgbWithoutAProfile) {
    const QString dir = test::MakeTempDir();
    const QByteArray profile = test::DisplayP3Profile();
    const QString profilePath = dir + "/p3.icc";
    test::WriteBytes(profilePath, profile);
    const QImage picture = test::Patches(kColours);
    const QString tagged = dir + "/tagged.jpg", plain = dir + "/plain.jpg";
    test::WriteBytes(tagged, test::JpegWithProfile(picture, profile));
    test::WriteBytes(plain, test::JpegWithProfile(picture, {}));

    // What the file holds, and what those values are in sRGB.
    const DecodedImage stored = DecodeImage(plain);
    ASSERT_TRUE(stored.ok());
    const std::vector<QRgb> expected =
        test::TransiccRgb(profilePath, test::PatchColours(stored.image));
    ASSERT_EQ(expected.size(), kColours.size()) << "transicc gave no values";

    EncoderSettings settings;
    settings.jpegQuality = 100;
    struct Output {
        int format;
        const char* name;
        const char* profileMark; // what would carry a profile in the output
        int tolerance;
    };
    for (const Output& o :
         {Output{kJpeg, "/out.jpg", "ICC_PROFILE", 3}, Output{kPng, "/out.png", "iCCP", 1}}) {
        SCOPED_TRACE(o.name);
        const QString out = dir + o.name;
        const ConvertFailure failure = ConvertImage(OriginalSize(tagged, o.format), out, settings);
        ASSERT_FALSE(failure.failed()) << failure.detail.toStdString();
        const QByteArray bytes = test::Contents(out);
        EXPECT_FALSE(bytes.contains(o.profileMark));
        const DecodedImage written = DecodeImageData(bytes);
        ASSERT_TRUE(written.ok());
        const std::vector<QRgb> got = test::PatchColours(written.image);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LE(test::ChannelDistance(got[i], expected[i]), o.tolerance)
                << "patch " << i << std::hex << ": " << got[i] << " transicc " << expected[i];
    }

    // The window's preview decodes through the same road.
    RowSettings row;
    ConvertFailure failure;
    const QImage preview = PreviewImage(tagged, picture.width(), picture.height(), row, &failure);
    ASSERT_FALSE(preview.isNull()) << failure.detail.toStdString();
    ASSERT_EQ(preview.size(), picture.size());
    const std::vector<QRgb> shown = test::PatchColours(preview);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_LE(test::ChannelDistance(shown[i], expected[i]), 1) << "patch " << i;
}
