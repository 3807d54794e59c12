// The EXIF orientation in each format's header, and the upright size it gives.

#include "imaging/ExifOrientation.h"
#include "OrientedFixtures.h"
#include "TestEnv.h"
#include "imaging/Decode.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <tiffio.h>

using namespace pixolt;

namespace {

ImageHeader HeaderOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadImageHeader(buffer);
}

} // namespace

TEST(ExifOrientationTest, JpegAndPngHeadersGiveTheTagAndTheUprightSize) {
    const QImage stored = test::Quarters(40, 24);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QSize upright = orientation >= 5 ? QSize(24, 40) : QSize(40, 24);
        for (bool bigEndian : {false, true}) {
            const QByteArray exif = test::ExifBlock(orientation, bigEndian);
            const ImageHeader jpeg = HeaderOf(test::JpegWithExif(stored, exif));
            ASSERT_TRUE(jpeg.ok()) << jpeg.error.detail.toStdString();
            EXPECT_EQ(jpeg.orientation, orientation);
            EXPECT_EQ(jpeg.size, upright) << orientation;
            EXPECT_EQ(jpeg.StoredSize(), QSize(40, 24));
            const ImageHeader png = HeaderOf(test::PngWithExif(stored, exif));
            ASSERT_TRUE(png.ok()) << png.error.detail.toStdString();
            EXPECT_EQ(png.orientation, orientation);
            EXPECT_EQ(png.size, upright) << orientation;
        }
    }
    // Without the tag, as stored.
    EXPECT_EQ(HeaderOf(test::JpegWithExif(stored, {})).orientation, 1);
    EXPECT_EQ(HeaderOf(test::JpegWithExif(stored, {})).size, QSize(40, 24));
}

TEST(ExifOrientationTest, TiffHeaderReadsTheOrientationTag) {
    const QString path = test::MakeTempDir() + "/side.tif";
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 6);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    // The first row dark, the second light.
    uint8_t rows[2][6] = {{0, 0, 0, 0, 0, 0}, {255, 255, 255, 255, 255, 255}};
    for (uint32_t y = 0; y < 2; ++y)
        ASSERT_EQ(TIFFWriteScanline(tif, rows[y], y, 0), 1);
    TIFFClose(tif);

    const ImageHeader header = ReadImageHeader(path);
    ASSERT_TRUE(header.ok()) << header.error.detail.toStdString();
    EXPECT_EQ(header.orientation, 6);
    EXPECT_EQ(header.size, QSize(2, 6));
    // The decoder gives the picture as stored, for the conversion to turn.
    const DecodedImage decoded = DecodeImage(path);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.image.size(), QSize(6, 2));
    EXPECT_EQ(qGray(decoded.image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(decoded.image.pixel(0, 1)), 255);
}

TEST(ExifOrientationTest, ABrokenBlockCountsAsUpright) {
    const QByteArray good = test::ExifBlock(6);
    QByteArray badOffset = good;
    badOffset[6 + 4] = '\xF0'; // the first directory far beyond the block
    QByteArray wrongType = good;
    wrongType[6 + 12] = 4; // LONG
    QByteArray outOfRange = test::ExifBlock(9);
    const QByteArray blocks[] = {
        good.left(6), good.left(14), good.left(good.size() - 8),      badOffset,
        wrongType,    outOfRange,    QByteArray("Exif\0\0MX\0*", 10), QByteArray(300, '\xFF')};
    const QImage stored = test::Quarters(40, 24);
    for (const QByteArray& block : blocks) {
        EXPECT_EQ(ExifOrientation(block), 1) << block.toHex().toStdString();
        const ImageHeader jpeg = HeaderOf(test::JpegWithExif(stored, block));
        ASSERT_TRUE(jpeg.ok()) << jpeg.error.detail.toStdString();
        EXPECT_EQ(jpeg.orientation, 1);
        EXPECT_EQ(jpeg.size, QSize(40, 24));
        const DecodedImage decoded = DecodeImageData(test::JpegWithExif(stored, block));
        EXPECT_TRUE(decoded.ok());
    }
    // A chunk list that runs past the file's end.
    QByteArray png = test::PngWithExif(stored, good);
    png.truncate(33 + 8 + 5);
    const ImageHeader truncated = HeaderOf(png);
    EXPECT_EQ(truncated.orientation, 1);
}
