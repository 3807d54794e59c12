// Inputs that once broke a decoder or made it allocate the memory of a size
// the file cannot hold, kept as they were found or made (fixtures/fuzz/).
// Each must give its expected outcome, and a refusal must say why. The
// sanitizer build runs this too, which is where an overrun would show.

#include "TestEnv.h"

#include "imaging/Decode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>

using namespace pixolt;

namespace {

QString FixturePath(const char* name) {
    return QStringLiteral(PIXOLT_SOURCE_DIR "/tests/imaging/fixtures/fuzz/") +
           QString::fromLatin1(name);
}

struct Case {
    const char* file;
    bool decodes;
    const char* reason; // a part of the refusal's message
};

// Short data under a large declared size: refused as cut short, before the
// picture is allocated (the memory is measured by bench/rejections.sh).
const Case kCases[] = {
    {"bmp-rle4-cut-short.bmp", false, "truncated"},
    {"bmp-rows-missing.bmp", false, "truncated"},
    {"png-idat-short-for-size.png", false, "truncated"},
    {"gif-frame-short-for-size.gif", false, "truncated"},
    {"tiff-strip-short-for-size.tif", false, "truncated"},
    // Found by the fuzzer (a time-out): a 63-byte file declaring a 9000 x 9000
    // screen around a broken 320 x 40 frame; the screen was allocated and
    // cleared before the frame's data was read.
    {"gif-huge-screen-broken-frame.gif", false, "defective"},
    // Found by the fuzzer (signed overflow): a JPEG XL header declaring about
    // 2^30 x 2^30 pixels, whose decoder memory was counted past 64 bits.
    {"jxl-size-beyond-every-limit.jxl", false, "too large"},
    // Found by the fuzzer (time-outs, 1.3 GB and 470 MB): 575-byte HEICs whose
    // grid data declares a 24577 x 4361 (8193 x 4361) canvas for a 17 x 9
    // image, the second behind a location table with fields of odd lengths
    // that libheif reads its own way; libheif allocated and cleared the
    // canvas before decoding the one tile.
    {"heif-grid-canvas-beyond-image.heic", false, "a grid of 24577 x 4361"},
    {"heif-grid-canvas-beyond-image-2.heic", false, "the grid's size cannot be read"},
    // Found by the fuzzer (signed overflow): a PNG header of 1946157056 x
    // 1677721600 pixels, whose decode memory was counted past 64 bits.
    {"png-size-beyond-every-limit.png", false, "CRC error"},
};

class FuzzFixture : public testing::TestWithParam<Case> {};

TEST_P(FuzzFixture, GivesItsOutcome) {
    const Case& c = GetParam();
    QFile file(FixturePath(c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    const QByteArray data = file.readAll();
    const DecodedImage decoded = DecodeImageData(data);
    EXPECT_EQ(decoded.ok(), c.decodes) << decoded.error.detail.toStdString();
    if (!c.decodes) {
        EXPECT_TRUE(decoded.error.detail.contains(QLatin1String(c.reason)))
            << decoded.error.detail.toStdString();
    }
    // The header reader, which the list runs on every file, must not trip
    // either, nor the memory estimate made from its size before a decode.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const ImageHeader header = ReadImageHeader(buffer);
    for (const QSize target : {QSize(), QSize(16, 16)})
        EXPECT_GE(DecodeMemoryEstimate(header, target), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FuzzFixture, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             QString name = QString::fromLatin1(param.param.file);
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

// Every file of the folder is in the table, so that no kept input goes unread.
TEST(FuzzFixtures, EveryFileHasACase) {
    const QStringList files = QDir(FixturePath("")).entryList(QDir::Files);
    for (const QString& name : files) {
        const bool listed = std::any_of(std::begin(kCases), std::end(kCases), [&](const Case& c) {
            return name == QLatin1String(c.file);
        });
        EXPECT_TRUE(listed) << name.toStdString() << " has no case";
    }
}

} // namespace
