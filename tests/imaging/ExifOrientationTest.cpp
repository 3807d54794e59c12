// The EXIF orientation in each format's header, and the upright size it gives.

#include "imaging/ExifOrientation.h"
#include "OrientedFixtures.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/PhotoInfo.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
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

QByteArray Le32(quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    return QByteArray(c, 4);
}

// `picture` as a lossy WebP made by the program's own encoder.
QByteArray WebpBytes(const QImage& picture) {
    EncoderParameters quality;
    ParamJPEG(quality, 95);
    QString error;
    return EncodeImage(picture, *FindEncoder("image/webp"), &quality, &error);
}

// The simple WebP `webp` made an extended one with an EXIF chunk (the block
// as given) after the picture's data, where the format puts it; `flag` sets
// the VP8X flag that announces it.
QByteArray WebpWithExif(const QByteArray& webp, const QByteArray& exif, QSize size,
                        bool flag = true) {
    QByteArray vp8x("VP8X");
    vp8x += Le32(10);
    vp8x += char(flag ? 0x08 : 0x00);
    vp8x += QByteArray(3, '\0');
    vp8x += Le32(quint32(size.width() - 1)).left(3);
    vp8x += Le32(quint32(size.height() - 1)).left(3);
    QByteArray exifChunk = "EXIF" + Le32(quint32(exif.size())) + exif;
    if (exif.size() % 2) exifChunk += '\0';
    const QByteArray body = "WEBP" + vp8x + webp.mid(12) + exifChunk;
    return "RIFF" + Le32(quint32(body.size())) + body;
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

TEST(ExifOrientationTest, WebpHeaderReadsItsExifChunk) {
    const QImage stored = test::Quarters(40, 24);
    const QByteArray webp = WebpBytes(stored);
    ASSERT_FALSE(webp.isEmpty());
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QSize upright = orientation >= 5 ? QSize(24, 40) : QSize(40, 24);
        for (bool bigEndian : {false, true}) {
            const QByteArray exif = test::ExifBlock(orientation, bigEndian);
            // The chunk holds the bare TIFF structure; some writers keep
            // "Exif\0\0" before it.
            for (const QByteArray& block : {exif.mid(6), exif}) {
                const QByteArray file = WebpWithExif(webp, block, stored.size());
                const ImageHeader header = HeaderOf(file);
                ASSERT_TRUE(header.ok()) << header.error.detail.toStdString();
                EXPECT_EQ(header.orientation, orientation);
                EXPECT_EQ(header.size, upright) << orientation;
                // The decoder gives the picture as stored.
                const DecodedImage decoded = DecodeImageData(file);
                ASSERT_TRUE(decoded.ok()) << decoded.error.detail.toStdString();
                EXPECT_EQ(decoded.image.size(), stored.size());
            }
        }
    }
    // A chunk the flags do not announce is read as the photo information
    // reads it.
    EXPECT_EQ(
        HeaderOf(WebpWithExif(webp, test::ExifBlock(6).mid(6), stored.size(), false)).orientation,
        6);
    // Without a chunk, a broken block, or a chunk list that runs past the
    // file's end: as stored.
    EXPECT_EQ(HeaderOf(webp).orientation, 1);
    EXPECT_EQ(HeaderOf(WebpWithExif(webp, QByteArray(40, '\xFF'), stored.size())).orientation, 1);
    QByteArray cut = WebpWithExif(webp, test::ExifBlock(6).mid(6), stored.size());
    cut.chop(20);
    const ImageHeader header = HeaderOf(cut);
    EXPECT_EQ(header.orientation, 1);
}

// A WebP photo turned by its EXIF comes out upright, and its output's EXIF
// then says 1, so that no viewer turns it again.
TEST(ExifOrientationTest, AWebpPhotoComesOutUprightWithOrientationOne) {
    const QString dir = test::MakeTempDir();
    const QImage upright = test::Quarters(64, 32);
    const QImage stored = test::StoredFor(upright, 6);
    const QString path = dir + "/side.webp";
    test::WriteBytes(path,
                     WebpWithExif(WebpBytes(stored), test::ExifBlock(6).mid(6), stored.size()));
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
               std::abs(qBlue(a) - qBlue(b)) <= 16;
    };
    for (int formatIndex : {0, 9}) { // JPEG, WebP
        SCOPED_TRACE(testing::Message() << "output format " << formatIndex);
        RowJob job;
        job.path = path;
        job.job.size.originalSize = true;
        job.job.formatIndex = formatIndex;
        const RenderedRow row = RenderRow(job);
        ASSERT_FALSE(row.failure.failed()) << row.failure.detail.toStdString();
        ASSERT_FALSE(row.info.empty()) << "the source's EXIF was not read";
        const QString output = dir + (formatIndex == 0 ? "/out.jpg" : "/out.webp");
        ASSERT_FALSE(SaveOutput(row.frame, row.formatIndex, output, EncoderSettings{}, row.iconSize,
                                row.info)
                         .failed());

        const ImageHeader header = ReadImageHeader(output);
        ASSERT_TRUE(header.ok()) << header.error.detail.toStdString();
        EXPECT_EQ(header.orientation, 1);
        EXPECT_EQ(header.size, upright.size());
        const PhotoInfoBlocks blocks = PhotoInfoBlocksFor(ReadPhotoInfo(output, false), {64, 32});
        ASSERT_FALSE(blocks.exif.isEmpty()) << "the output carries no EXIF";
        EXPECT_EQ(ExifOrientation(blocks.exif), 1);
        const DecodedImage out = DecodeImage(output);
        ASSERT_TRUE(out.ok());
        for (QPoint p : {QPoint(16, 8), QPoint(48, 8), QPoint(16, 24), QPoint(48, 24)})
            EXPECT_TRUE(near(out.image.pixel(p), upright.pixel(p)))
                << p.x() << "," << p.y() << ": " << std::hex << out.image.pixel(p);
    }
}
