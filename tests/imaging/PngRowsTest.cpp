// The PNG row stream the batch run feeds the resampler with: its rows are the
// whole decode's, pixel for pixel, for every layout, with and without an ICC
// profile; a damaged file fails from the stream with the whole decode's
// reason; an interlaced file has no stream and is decoded whole.

#include "ColourFixtures.h"
#include "PngFixtures.h"
#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Formats.h"

#include <QBuffer>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cstring>

using namespace pixolt;

namespace {

std::unique_ptr<RowStream> OpenPng(QBuffer& buffer, const QByteArray& png, DecodeError* error) {
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return FormatNamed("png")->openRows(buffer, {}, error);
}

// Reads every row of `png` from its stream against the whole decode, which
// must succeed; the whole picture of a second stream must be the same too.
void ExpectRowsOfTheWholeDecode(const QByteArray& png) {
    const DecodedImage whole = DecodeImageData(png);
    ASSERT_TRUE(whole.ok()) << whole.error.detail.toStdString();
    QBuffer buffer;
    DecodeError error;
    std::unique_ptr<RowStream> rows = OpenPng(buffer, png, &error);
    ASSERT_TRUE(rows) << error.detail.toStdString();
    ASSERT_EQ(rows->Size(), whole.image.size());
    // Rows with alpha are premultiplied as the whole picture is; an opaque
    // picture's rows have 0xFF there either way.
    if (whole.image.format() == QImage::Format_ARGB32_Premultiplied) {
        EXPECT_TRUE(rows->HasAlpha());
    }
    for (int y = 0; y < rows->Size().height(); ++y) {
        const uchar* row = rows->Row(y);
        ASSERT_TRUE(row) << rows->Error().detail.toStdString();
        ASSERT_EQ(std::memcmp(row, whole.image.constScanLine(y), size_t(rows->Size().width()) * 4),
                  0)
            << "row " << y;
    }
    EXPECT_TRUE(rows->Finish()) << rows->Error().detail.toStdString();

    QBuffer again;
    rows = OpenPng(again, png, &error);
    ASSERT_TRUE(rows) << error.detail.toStdString();
    const QImage all = rows->ReadAll();
    EXPECT_EQ(all.format(), whole.image.format());
    EXPECT_EQ(all, whole.image);
}

struct LayoutCase {
    const char* name;
    test::PngLayout layout;
    QImage (*picture)();
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << c.name;
}

QImage Ramp() {
    return test::AlphaRamp();
}
QImage Patches() {
    return test::PalettePatches();
}
QImage OpaqueRamp() {
    QImage image = test::AlphaRamp();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, image.pixel(x, y) | 0xFF000000u);
    return image;
}

constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA,
              kPalette = PNG_COLOR_TYPE_PALETTE, kRgb = PNG_COLOR_TYPE_RGB,
              kRgba = PNG_COLOR_TYPE_RGB_ALPHA;

const LayoutCase kLayouts[] = {
    {"grey", {kGrey, 8}, Ramp},
    {"grey_key", {kGrey, 8, true}, Ramp},
    {"grey_alpha", {kGreyAlpha, 8}, Ramp},
    {"palette", {kPalette, 8}, Patches},
    {"palette_trns", {kPalette, 8, true}, Patches},
    {"rgb", {kRgb, 8}, Ramp},
    {"rgb_key", {kRgb, 8, true}, Ramp},
    {"rgba", {kRgba, 8}, Ramp},
    // Alpha in the file, every pixel opaque: the whole decode gives RGB32.
    {"rgba_opaque", {kRgba, 8}, OpaqueRamp},
    {"grey16", {kGrey, 16}, Ramp},
    {"grey_alpha16", {kGreyAlpha, 16}, Ramp},
    {"rgb16", {kRgb, 16}, Ramp},
    {"rgb16_key", {kRgb, 16, true}, Ramp},
    {"rgba16", {kRgba, 16}, Ramp},
};

class PngRowsLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(PngRowsLayout, RowsAreTheWholeDecodes) {
    const LayoutCase& c = GetParam();
    const QByteArray png = test::PngInLayout(c.picture(), c.layout);
    ASSERT_FALSE(png.isEmpty());
    ExpectRowsOfTheWholeDecode(png);
}

// The profile's conversion to sRGB goes on before premultiplying, in the
// stream as in the whole decode.
TEST_P(PngRowsLayout, RowsOfATaggedFileAreTheWholeDecodes) {
    const LayoutCase& c = GetParam();
    const bool grey = !(c.layout.colourType & PNG_COLOR_MASK_COLOR);
    const QByteArray profile = grey ? test::GreyProfile() : test::DisplayP3Profile();
    const QByteArray png = test::PngInLayout(c.picture(), c.layout, profile);
    ASSERT_FALSE(png.isEmpty());
    if (!grey) {
        // The profile does change the colours, so the comparison sees it.
        const DecodedImage untagged = DecodeImageData(test::PngInLayout(c.picture(), c.layout));
        EXPECT_NE(DecodeImageData(png).image, untagged.image);
    }
    ExpectRowsOfTheWholeDecode(png);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngRowsLayout, testing::ValuesIn(kLayouts),
                         [](const auto& test) { return std::string(test.param.name); });

// An interlaced file has no stream and says so without a reason, which
// sends the batch run to the whole decode; the device-level opener gives one.
TEST(PngRows, InterlacedFileHasNoStream) {
    const QByteArray png = test::PngInLayout(test::AlphaRamp(), {kRgba, 8, false, true});
    ASSERT_TRUE(DecodeImageData(png).ok());
    QBuffer buffer;
    DecodeError error{DecodeErrorKind::Damaged, QStringLiteral("untouched")};
    EXPECT_FALSE(OpenPng(buffer, png, &error));
    EXPECT_FALSE(error.failed()) << error.detail.toStdString();
    EXPECT_TRUE(error.detail.isEmpty()) << error.detail.toStdString();

    QBuffer again;
    again.setData(png);
    again.open(QIODevice::ReadOnly);
    EXPECT_FALSE(OpenRows(again, {}, &error));
    EXPECT_EQ(error.detail, "no row stream for this PNG file");
}

// A file cut short fails at the first row it cannot hold, with the whole
// decode's reason, and reading the rest finds damage below the rows read;
// a file cut after its pixels, before IEND, is whole.
TEST(PngRows, FileCutShortFailsFromTheStream) {
    const QByteArray png = test::PngInLayout(test::AlphaRamp(96, 400), {kRgba, 8});
    const qsizetype iend = png.size() - 12;
    struct Cut {
        qsizetype length;
        bool whole;
    };
    const Cut cuts[] = {{png.size() / 2, false}, {iend - 20, false}, {iend, true}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut.length);
        const QByteArray data = png.left(cut.length);
        const DecodedImage whole = DecodeImageData(data);
        ASSERT_EQ(whole.ok(), cut.whole) << whole.error.detail.toStdString();
        if (cut.whole) {
            ExpectRowsOfTheWholeDecode(data);
            continue;
        }
        for (const bool everyRow : {true, false}) {
            QBuffer buffer;
            DecodeError error;
            std::unique_ptr<RowStream> rows = OpenPng(buffer, data, &error);
            ASSERT_TRUE(rows) << error.detail.toStdString();
            const int height = rows->Size().height();
            int y = 0;
            while (y < (everyRow ? height : 10) && rows->Row(y))
                ++y;
            if (everyRow) {
                EXPECT_LT(y, height);
                EXPECT_GT(y, 0);
            } else {
                ASSERT_EQ(y, 10);
                EXPECT_FALSE(rows->Finish());
            }
            EXPECT_EQ(rows->Error(), whole.error);
            EXPECT_FALSE(rows->Row(height - 1)) << "no row after a failure";
        }
    }
}

// Every PNG of the conformance set gives the whole decode's rows through the
// stream, or fails with the whole decode's reason; interlaced ones have no
// stream.
TEST(PngRows, ConformanceFilesStreamAsTheyDecode) {
    QFile manifest(test::TestImage("manifest.tsv"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QTextStream in(&manifest);
    int streamed = 0, failed = 0, interlaced = 0;
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split('\t');
        if (cells.size() < 2 || cells[1] != "png") continue;
        SCOPED_TRACE(cells[0].toStdString());
        const QByteArray data = test::FixtureBytes(test::TestImagesDir() + "/" + cells[0]);
        // As the batch run sees it: only a file that starts as a PNG.
        if (FormatNamed("png") != SniffFormat(data.left(kSniffBytes))) continue;
        const DecodedImage whole = DecodeImageData(data);
        QBuffer buffer;
        DecodeError error;
        std::unique_ptr<RowStream> rows = OpenPng(buffer, data, &error);
        if (!rows && !error.failed()) {
            ++interlaced;
            continue;
        }
        if (!rows) {
            EXPECT_FALSE(whole.ok());
            EXPECT_EQ(error, whole.error);
            ++failed;
            continue;
        }
        bool same = whole.ok() && whole.image.size() == rows->Size();
        int y = 0;
        for (; y < rows->Size().height(); ++y) {
            const uchar* row = rows->Row(y);
            if (!row) break;
            same = same && std::memcmp(row, whole.image.constScanLine(y),
                                       size_t(rows->Size().width()) * 4) == 0;
        }
        const bool read = y == rows->Size().height() && rows->Finish();
        EXPECT_EQ(read, whole.ok()) << rows->Error().detail.toStdString();
        if (whole.ok()) {
            EXPECT_TRUE(same);
            ++streamed;
        } else {
            EXPECT_EQ(rows->Error(), whole.error);
            ++failed;
        }
    }
    EXPECT_GT(streamed, 50);
    EXPECT_GT(failed, 5);
    EXPECT_GT(interlaced, 5);
}

} // namespace
