// What a decoder says when it gives no picture: a kind the program and
// scripts decide by, the same from the whole decode, the header read and the
// row stream, with the library's words beside it.

#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Formats.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

using K = DecodeErrorKind;

QByteArray Fixture(const char* file) {
    return test::Contents(test::TestImagesDir() + "/" + file);
}

// A picture of noise, so that its compressed data is about as long as its
// pixels and a cut lands in them.
QByteArray Noise(const char* format) {
    QImage image(64, 64, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// The kind the file's row stream ends with: opened, every row read and the
// rest checked, as a conversion reads it. None when it reads through.
K StreamKind(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    DecodeError error;
    std::unique_ptr<RowStream> rows = OpenRows(buffer, {}, &error);
    if (!rows) return error.kind;
    for (int y = 0; y < rows->Size().height(); ++y)
        if (!rows->Row(y)) return rows->Error().kind;
    return rows->Finish() ? K::None : rows->Error().kind;
}

} // namespace

TEST(DecodeErrorKinds, SayWhatWentWrong) {
    const QByteArray jpeg = Noise("JPEG");
    const QByteArray png = Noise("PNG");
    ASSERT_GT(jpeg.size(), 4000);
    ASSERT_GT(png.size(), 4000);
    const struct Case {
        const char* name;
        QByteArray data;
        K kind;   // of the whole decode
        K header; // of the header read; None when it reads
    } cases[] = {
        {"JPEG cut in its scans", jpeg.left(jpeg.size() / 2), K::Truncated, K::None},
        {"JPEG cut in its header", jpeg.left(100), K::Truncated, K::Truncated},
        {"PNG cut in its pixels", png.left(png.size() / 2), K::Truncated, K::None},
        {"PNG cut in its header", png.left(20), K::Truncated, K::Truncated},
        {"BMP cut in its pixels", Fixture("bmp/bad/bmpsuite-b-shortfile.bmp"), K::Truncated,
         K::None},
        {"JPEG beyond the pixel limit", Fixture("jpeg/bad/gdk-pixbuf-issue205.jpg"), K::TooLarge,
         K::None},
        {"GIF screen beyond the pixel limit", QByteArray("GIF89a\xff\xff\xff\xff\x00\x00\x00;", 14),
         K::TooLarge, K::None},
        {"text", QByteArray("just some text, not a picture"), K::NotAnImage, K::NotAnImage},
        {"empty", QByteArray(), K::NotAnImage, K::NotAnImage},
        {"12-bit JPEG", Fixture("jpeg/ok/libjpeg-turbo-monkey12.jpg"), K::Unsupported,
         K::Unsupported},
        {"lossless JPEG", Fixture("jpeg/ok/jpeg-decoder-lossless-jpeg_lossless_sel1.jpg"),
         K::Unsupported, K::Unsupported},
        {"16-bit palette TIFF", Fixture("tiff/ok/libtiffpic-flower-palette-16.tif"), K::Unsupported,
         K::None},
        {"BMP holding a PNG", Fixture("bmp/bad/bmpsuite-q-rgb24png.bmp"), K::Unsupported,
         K::Unsupported},
        {"JPEG naming a Huffman table it lacks",
         Fixture("jpeg/bad/jpeg-decoder-afl-id_000681_src_000036_op_int8_pos_306_val__1_cov.jpg"),
         K::Damaged, K::None},
        {"PNG with a wrong checksum", Fixture("png/bad/libpng-testpngs-crashers-badadler.png"),
         K::Damaged, K::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QByteArray(c.name) != "empty") {
            ASSERT_FALSE(c.data.isEmpty()) << "fixture missing";
        }
        const DecodedImage decoded = DecodeImageData(c.data);
        EXPECT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error.kind, c.kind) << decoded.error.detail.toStdString();
        EXPECT_FALSE(decoded.error.detail.isEmpty());

        QBuffer buffer;
        buffer.setData(c.data);
        buffer.open(QIODevice::ReadOnly);
        const ImageHeader header = ReadImageHeader(buffer);
        EXPECT_EQ(header.error.kind, c.header) << header.error.detail.toStdString();
        EXPECT_EQ(header.ok(), c.header == K::None);

        // A format with a row stream tells the same from it.
        const ImageFormat* format = SniffFormat(c.data.left(kSniffBytes));
        if (format && format->openRows) {
            EXPECT_EQ(StreamKind(c.data), c.kind);
        }
    }
}

TEST(DecodeErrorKinds, AFileThatCannotBeOpenedCannotBeRead) {
    const QString missing = test::MakeTempDir() + "/nothing-here.png";
    EXPECT_EQ(DecodeImage(missing).error.kind, K::CannotRead);
    EXPECT_EQ(ReadImageHeader(missing).error.kind, K::CannotRead);
    DecodeError error;
    EXPECT_FALSE(OpenJpegRows(missing, {}, &error));
    EXPECT_EQ(error.kind, K::CannotRead);
}
