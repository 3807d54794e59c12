// Sources tagged with an ICC profile come out of every decoder in sRGB, with
// the values lcms2's transicc gives; untagged and sRGB sources keep their
// pixels to the bit; a broken profile leaves the picture as it is; the
// streamed JPEG rows agree with the whole decode.

#include "ColourFixtures.h"
#include "TestEnv.h"

#include "imaging/ColourProfile.h"
#include "imaging/Decode.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// Saturated primaries (outside sRGB for P3 and Adobe RGB, so they clip),
// mid tones, a dark and a light grey.
const std::vector<QRgb> kColours = {qRgb(255, 0, 0),    qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                    qRgb(200, 100, 50), qRgb(60, 140, 90), qRgb(30, 30, 30),
                                    qRgb(235, 235, 235)};

QString SaveProfile(const QString& dir, const char* name, const QByteArray& profile) {
    const QString path = dir + '/' + name + ".icc";
    test::WriteBytes(path, profile);
    return path;
}

// A lossless WebP of the tagged PNG, its profile carried over by cwebp.
QByteArray WebpFromPng(const QString& dir, const QByteArray& png) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cwebp"));
    if (tool.isEmpty()) return {};
    const QString in = dir + "/webp-in.png", out = dir + "/webp-out.webp";
    test::WriteBytes(in, png);
    QProcess process;
    process.start(tool, {"-quiet", "-lossless", "-metadata", "icc", in, "-o", out});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return test::Contents(out);
}

enum class Container { Jpeg, Png, Webp };

struct TaggedCase {
    const char* name;
    Container container;
    QByteArray (*profile)();
};

std::ostream& operator<<(std::ostream& os, const TaggedCase& c) {
    return os << c.name;
}

QByteArray Tagged(Container container, const QString& dir, const QImage& picture,
                  const QByteArray& profile) {
    switch (container) {
    case Container::Jpeg:
        return test::JpegWithProfile(picture, profile);
    case Container::Png:
        return test::PngWithProfile(picture, profile);
    case Container::Webp:
        return WebpFromPng(dir, test::PngWithProfile(picture, profile));
    }
    return {};
}

class TaggedSource : public testing::TestWithParam<TaggedCase> {};

// The tagged file's pixels are transicc's sRGB values for the pixels the
// same file gives without its profile (which takes a JPEG's own loss out of
// the comparison).
TEST_P(TaggedSource, ComesOutInSrgbAsTransiccSays) {
    const TaggedCase& c = GetParam();
    const QString dir = test::MakeTempDir();
    const QByteArray profile = c.profile();
    const QString profilePath = SaveProfile(dir, c.name, profile);
    const QImage picture = test::Patches(kColours);

    const QByteArray plainFile = Tagged(c.container, dir, picture, {});
    const QByteArray taggedFile = Tagged(c.container, dir, picture, profile);
    // cwebp (Debian package webp) is a test dependency: without the fixture
    // the WebP case goes unchecked, which is a failure, not a pass.
    ASSERT_FALSE(taggedFile.isEmpty()) << "no encoder for the fixture (cwebp of the webp package)";
    const DecodedImage plain = DecodeImageData(plainFile);
    const DecodedImage tagged = DecodeImageData(taggedFile);
    ASSERT_TRUE(plain.ok()) << plain.error.detail.toStdString();
    ASSERT_TRUE(tagged.ok()) << tagged.error.detail.toStdString();
    EXPECT_EQ(tagged.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(tagged.image.size(), picture.size());

    const std::vector<QRgb> stored = test::PatchColours(plain.image);
    const std::vector<QRgb> expected = test::TransiccRgb(profilePath, stored);
    ASSERT_EQ(expected.size(), kColours.size()) << "transicc gave no values";
    const std::vector<QRgb> got = test::PatchColours(tagged.image);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_LE(test::ChannelDistance(got[i], expected[i]), 1)
            << "patch " << i << ": got " << std::hex << got[i] << ", transicc " << expected[i];
    }
    // Pure primaries may clip back to themselves; an orange moves.
    EXPECT_GT(test::ChannelDistance(got[3], stored[3]), 5);
}

INSTANTIATE_TEST_SUITE_P(
    ColourProfile, TaggedSource,
    testing::Values(TaggedCase{"jpeg_display_p3", Container::Jpeg, test::DisplayP3Profile},
                    TaggedCase{"jpeg_adobe_rgb", Container::Jpeg, test::AdobeRgbProfile},
                    TaggedCase{"png_display_p3", Container::Png, test::DisplayP3Profile},
                    TaggedCase{"png_adobe_rgb", Container::Png, test::AdobeRgbProfile},
                    TaggedCase{"webp_display_p3", Container::Webp, test::DisplayP3Profile}),
    [](const testing::TestParamInfo<TaggedCase>& param) { return std::string(param.param.name); });

// Profiles that must leave the picture exactly as the untagged file gives
// it: sRGB itself, and every kind of profile that cannot be used.
struct UntouchedCase {
    const char* name;
    QByteArray (*profile)();
};

const UntouchedCase kUntouched[] = {
    {"srgb", test::SrgbProfile},
    {"truncated", [] { return test::DisplayP3Profile().left(200); }},
    {"garbage", [] { return QByteArray(600, '\x5A'); }},
    // A tag table whose every tag lies past the end.
    {"tags_outside",
     [] {
         QByteArray p = test::DisplayP3Profile();
         const quint32 count = qFromBigEndian<quint32>(p.constData() + 128);
         for (quint32 i = 0; i < count && 132 + 12 * i + 8 <= quint32(p.size()); ++i)
             qToBigEndian(quint32(0x7FFFFF00), p.data() + 132 + 12 * i + 4);
         return p;
     }},
    // A grey profile on an RGB picture does not fit its samples.
    {"grey_on_rgb", test::GreyProfile},
    {"cmyk_on_rgb", test::CmykProfile},
};

TEST(ColourProfile, SrgbAndUnusableProfilesLeaveThePixelsAlone) {
    const QString dir = test::MakeTempDir();
    const QImage picture = test::Patches(kColours);
    for (Container container : {Container::Jpeg, Container::Png}) {
        const DecodedImage plain = DecodeImageData(Tagged(container, dir, picture, {}));
        ASSERT_TRUE(plain.ok());
        for (const UntouchedCase& c : kUntouched) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (container == Container::Jpeg ? " jpeg" : " png"));
            const DecodedImage tagged =
                DecodeImageData(Tagged(container, dir, picture, c.profile()));
            ASSERT_TRUE(tagged.ok()) << tagged.error.detail.toStdString();
            EXPECT_EQ(tagged.image, plain.image);
        }
    }
}

TEST(ColourProfile, ProfilesAreTakenForSrgbOnlyWhenTheyGiveItsValues) {
    EXPECT_EQ(ConversionToSrgb(test::SrgbProfile()), nullptr);
    EXPECT_EQ(ConversionToSrgb({}), nullptr);
    EXPECT_NE(ConversionToSrgb(test::DisplayP3Profile()), nullptr);
    // The same profile a second time is the conversion kept from the first.
    EXPECT_EQ(ConversionToSrgb(test::AdobeRgbProfile()), ConversionToSrgb(test::AdobeRgbProfile()));
    // CMYK needs CMYK samples.
    EXPECT_EQ(ConversionToSrgb(test::CmykProfile(), ColourSamples::Rgb), nullptr);
    EXPECT_NE(ConversionToSrgb(test::CmykProfile(), ColourSamples::InvertedCmyk), nullptr);
    QByteArray huge = test::DisplayP3Profile();
    huge.resize(kMaxProfileBytes + 1);
    EXPECT_EQ(ConversionToSrgb(huge), nullptr);
}

// Transparency: colours are converted as they are, not as premultiplied
// ones, and the alpha stays.
TEST(ColourProfile, TranslucentPixelsKeepTheirAlpha) {
    const QString dir = test::MakeTempDir();
    const QString profilePath = SaveProfile(dir, "p3", test::DisplayP3Profile());
    const std::vector<QRgb> colours = {qRgba(200, 100, 50, 128), qRgba(60, 140, 90, 255),
                                       qRgba(0, 0, 0, 0)};
    const QByteArray png = test::PngWithProfile(test::Patches(colours), test::DisplayP3Profile());
    const DecodedImage decoded = DecodeImageData(png);
    ASSERT_TRUE(decoded.ok()) << decoded.error.detail.toStdString();
    EXPECT_EQ(decoded.image.format(), QImage::Format_ARGB32_Premultiplied);
    const std::vector<QRgb> got = test::PatchColours(decoded.image);
    const std::vector<QRgb> expected = test::TransiccRgb(profilePath, colours);
    ASSERT_EQ(expected.size(), colours.size());
    EXPECT_EQ(qAlpha(got[0]), 128);
    EXPECT_EQ(qAlpha(got[1]), 255);
    EXPECT_EQ(qAlpha(got[2]), 0);
    // Premultiplying at half alpha loses a bit of each channel.
    EXPECT_LE(test::ChannelDistance(got[0], expected[0]), 2) << std::hex << got[0];
    EXPECT_LE(test::ChannelDistance(got[1], expected[1]), 1) << std::hex << got[1];
}

// The streamed rows and the whole decode convert alike, at full size and
// shrunk on load.
TEST(ColourProfile, StreamedJpegRowsMatchTheWholeDecode) {
    QImage picture(160, 96, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 159, y * 255 / 95, (x + y) % 256));
    const QByteArray jpeg = test::JpegWithProfile(picture, test::DisplayP3Profile());
    const DecodedImage untagged = DecodeImageData(test::JpegWithProfile(picture, {}));
    for (QSize target : {QSize(), QSize(20, 12)}) {
        SCOPED_TRACE(testing::Message() << "target " << target.width());
        const DecodedImage whole = DecodeImageData(jpeg, target);
        ASSERT_TRUE(whole.ok());
        EXPECT_NE(whole.image, DecodeImageData(test::JpegWithProfile(picture, {}), target).image);

        QBuffer buffer;
        buffer.setData(jpeg);
        buffer.open(QIODevice::ReadOnly);
        DecodeError error;
        std::unique_ptr<RowStream> rows = OpenRows(buffer, target, &error);
        ASSERT_TRUE(rows) << error.detail.toStdString();
        ASSERT_EQ(rows->Size(), whole.image.size());
        for (int y = 0; y < rows->Size().height(); ++y) {
            const uchar* row = rows->Row(y);
            ASSERT_TRUE(row) << rows->Error().detail.toStdString();
            ASSERT_EQ(
                std::memcmp(row, whole.image.constScanLine(y), size_t(rows->Size().width()) * 4), 0)
                << "row " << y;
        }

        buffer.seek(0);
        rows = OpenRows(buffer, target, &error);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->ReadAll(), whole.image);
    }
    ASSERT_TRUE(untagged.ok());
}

// A CMYK JPEG with its printer profile takes the profile's colours; without
// one it keeps the plain ink formula.
TEST(ColourProfile, CmykJpegTakesItsProfilesColours) {
    const QString dir = test::MakeTempDir();
    const QByteArray profile = test::CmykProfile();
    const QString profilePath = SaveProfile(dir, "cmyk", profile);
    const std::vector<std::array<uchar, 4>> inks = {
        {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 200, 100, 0}, {40, 80, 160, 30}, {0, 0, 0, 255}};
    const int width = 16 * int(inks.size()), height = 16;
    std::vector<uchar> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            samples.insert(samples.end(), inks[size_t(x / 16)].begin(), inks[size_t(x / 16)].end());

    std::vector<std::array<double, 4>> percent;
    std::vector<QRgb> plainExpected;
    for (const auto& ink : inks) {
        percent.push_back({ink[0] * 100.0 / 255, ink[1] * 100.0 / 255, ink[2] * 100.0 / 255,
                           ink[3] * 100.0 / 255});
        const int k = 255 - ink[3];
        plainExpected.push_back(
            qRgb((255 - ink[0]) * k / 255, (255 - ink[1]) * k / 255, (255 - ink[2]) * k / 255));
    }
    const std::vector<QRgb> expected = test::Transicc(profilePath, percent, true);
    ASSERT_EQ(expected.size(), inks.size()) << "transicc gave no values";

    const DecodedImage tagged = DecodeImageData(test::CmykJpeg(samples, width, height, profile));
    const DecodedImage plain = DecodeImageData(test::CmykJpeg(samples, width, height, {}));
    ASSERT_TRUE(tagged.ok()) << tagged.error.detail.toStdString();
    ASSERT_TRUE(plain.ok()) << plain.error.detail.toStdString();
    EXPECT_EQ(tagged.image.format(), QImage::Format_RGB32);
    const std::vector<QRgb> got = test::PatchColours(tagged.image);
    const std::vector<QRgb> gotPlain = test::PatchColours(plain.image);
    for (size_t i = 0; i < inks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "patch " << i);
        EXPECT_EQ(qAlpha(got[i]), 255);
        // The JPEG itself moves the inks by a unit or two.
        EXPECT_LE(test::ChannelDistance(got[i], expected[i]), 3)
            << std::hex << got[i] << " transicc " << expected[i];
        EXPECT_LE(test::ChannelDistance(gotPlain[i], plainExpected[i]), 3)
            << std::hex << gotPlain[i] << " plain " << plainExpected[i];
    }
    EXPECT_GT(test::ChannelDistance(got[2], gotPlain[2]), 10);
}

} // namespace
