// The encoders: every file they write is read back by an independent reader
// (ImageMagick's identify, libtiff's tiffinfo) and by the program's own
// decoder; the icon writer.

#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"
#include "imaging/IcoWrite.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

#include <set>

using namespace pixolt;

namespace {

// A colourful picture (more than 256 colours) whose left quarter is fully
// transparent and whose next column band is half transparent.
QImage TestPicture(int w = 64, int h = 48, bool transparent = true) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int alpha = 255;
            if (transparent && x < w / 4)
                alpha = 0;
            else if (transparent && x < w / 4 + 4)
                alpha = 100;
            image.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, (x * y) % 256, alpha));
        }
    return image;
}

const ImageEncoder& Encoder(const char* mime) {
    const ImageEncoder* e = FindEncoder(QString::fromLatin1(mime));
    if (!e) throw std::runtime_error(mime);
    return *e;
}

QString Tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// The standard output of a tool run on a file holding `bytes`.
QString RunOn(const QString& tool, QStringList args, const QByteArray& bytes,
              const QString& suffix) {
    const QString path = test::MakeTempDir() + "/file" + suffix;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    f.close();
    QProcess p;
    p.start(Tool(tool), args << path);
    p.waitForFinished(60'000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QString Identify(const QByteArray& bytes, const QString& format, const QString& suffix) {
    return RunOn("identify", {"-format", format}, bytes, suffix);
}

QImage Decoded(const QByteArray& bytes) {
    const DecodedImage d = DecodeImageData(bytes);
    EXPECT_TRUE(d.ok()) << qPrintable(d.error.detail);
    return d.image.convertToFormat(QImage::Format_ARGB32);
}

EncoderParameters Jpeg(int quality) {
    EncoderParameters p;
    ParamJPEG(p, quality);
    return p;
}

EncoderParameters Tiff(int choice) {
    EncoderParameters p;
    ParamTIFF(p, choice);
    return p;
}

int Gap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

class EncodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test dependencies (scripts/deps.sh): without them nothing here is
        // checked, which is a failure, not a pass.
        if (Tool("identify").isEmpty() || Tool("tiffinfo").isEmpty())
            FAIL() << "ImageMagick's identify and libtiff's tiffinfo are needed: install the "
                      "Debian packages imagemagick and libtiff-tools";
    }
};

} // namespace

TEST(EncoderLookup, FindsExactMimeTypesOnly) {
    for (const char* mime : {"image/jpeg", "image/png", "image/gif", "image/bmp", "image/tiff",
                             "image/webp", "image/avif"}) {
        const ImageEncoder* e = FindEncoder(QString::fromLatin1(mime));
        ASSERT_NE(e, nullptr) << mime;
        EXPECT_STREQ(e->mimeType, mime);
    }
    EXPECT_EQ(FindEncoder("image/JPEG"), nullptr);
    EXPECT_EQ(FindEncoder("image/jpg"), nullptr);
    EXPECT_EQ(FindEncoder("image/x-icon"), nullptr);
    EXPECT_EQ(FindEncoder(""), nullptr);
    EXPECT_EQ(FindEncoder("image/heic"), nullptr); // read, never written
    EXPECT_EQ(ImageEncoders().size(), 7u);
}

TEST_F(EncodeTest, JpegCompositesOnWhiteAndKeepsQuality) {
    // Smooth colours (lossy coding keeps them), a transparent left quarter.
    QImage picture(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgba(x * 4, y * 5, 128, x < 16 ? 0 : 255));
    QString error;
    const EncoderParameters q90 = Jpeg(90);
    const QByteArray bytes = EncodeImage(picture, Encoder("image/jpeg"), &q90, &error);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
    EXPECT_EQ(Identify(bytes, "%m %w %h %Q %[jpeg:sampling-factor]", ".jpg"),
              "JPEG 64 48 90 2x2,1x1,1x1");
    const QImage back = Decoded(bytes);
    // The transparent quarter comes out white, the opaque part as it was
    // (within what lossy coding changes).
    EXPECT_LE(Gap(back.pixel(4, 20), qRgb(255, 255, 255)), 8);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 24; x < 64; ++x, ++count)
            sum += Gap(back.pixel(x, y), picture.pixel(x, y));
    EXPECT_LT(sum / count, 6.0);

    const EncoderParameters q1 = Jpeg(1), q100 = Jpeg(100);
    const QByteArray low = EncodeImage(picture, Encoder("image/jpeg"), &q1, &error);
    const QByteArray high = EncodeImage(picture, Encoder("image/jpeg"), &q100, &error);
    EXPECT_EQ(Identify(low, "%Q", ".jpg"), "1");
    EXPECT_EQ(Identify(high, "%Q", ".jpg"), "100");
    EXPECT_LT(low.size(), high.size());
}

TEST_F(EncodeTest, PngKeepsAlphaExactlyAndDropsItWhenOpaque) {
    const QImage picture = TestPicture();
    QString error;
    const QByteArray bytes = EncodeImage(picture, Encoder("image/png"), nullptr, &error);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
    EXPECT_EQ(
        Identify(bytes, "%m %w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]", ".png"),
        "PNG 64 48 6 8");
    EXPECT_EQ(Decoded(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied),
              picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QImage opaque = TestPicture(64, 48, false);
    const QByteArray rgb = EncodeImage(opaque, Encoder("image/png"), nullptr, &error);
    EXPECT_EQ(Identify(rgb, "%[png:IHDR.color-type-orig]", ".png"), "2");
    EXPECT_EQ(Decoded(rgb), opaque.convertToFormat(QImage::Format_ARGB32));

    // The zlib level is the caller's: none gives the largest file.
    const int stored = 0, smallest = 9;
    EXPECT_GT(EncodeImage(opaque, Encoder("image/png"), nullptr, &error, stored).size(),
              EncodeImage(opaque, Encoder("image/png"), nullptr, &error, smallest).size());
}

TEST_F(EncodeTest, GifHasAtMost256ColoursAndOneTransparentIndex) {
    const QImage picture = TestPicture(200, 150);
    QString error;
    const QByteArray bytes = EncodeImage(picture, Encoder("image/gif"), nullptr, &error);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
    EXPECT_EQ(Identify(bytes, "%m %w %h", ".gif"), "GIF 200 150");
    EXPECT_LE(Identify(bytes, "%k", ".gif").toInt(), 256);
    EXPECT_TRUE(bytes.startsWith("GIF89a"));

    const QImage back = Decoded(bytes);
    std::set<QRgb> colours;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb p = back.pixel(x, y);
            colours.insert(p);
            // Alpha 0 stays transparent, 100 (below half) too, opaque stays opaque.
            EXPECT_EQ(qAlpha(p), qAlpha(picture.pixel(x, y)) < 128 ? 0 : 255) << x << "," << y;
        }
    EXPECT_LE(colours.size(), 256u);
    EXPECT_GT(colours.size(), 64u); // a real palette, not a handful of colours
}

TEST_F(EncodeTest, BmpIs24BitWhenOpaqueAnd32BitWithAlpha) {
    QString error;
    const QImage opaque = TestPicture(63, 17, false);
    const QByteArray rgb = EncodeImage(opaque, Encoder("image/bmp"), nullptr, &error);
    ASSERT_FALSE(rgb.isEmpty()) << qPrintable(error);
    EXPECT_EQ(rgb[28], 24);                                     // bits a pixel
    EXPECT_EQ(Identify(rgb, "%m %w %h", ".bmp"), "BMP3 63 17"); // a BITMAPINFOHEADER file
    EXPECT_EQ(Decoded(rgb), opaque.convertToFormat(QImage::Format_ARGB32));

    const QImage picture = TestPicture(63, 17);
    const QByteArray argb = EncodeImage(picture, Encoder("image/bmp"), nullptr, &error);
    ASSERT_FALSE(argb.isEmpty()) << qPrintable(error);
    EXPECT_EQ(argb[28], 32);
    EXPECT_EQ(Identify(argb, "%m %w %h %A", ".bmp"), "BMP 63 17 True");
    EXPECT_EQ(Decoded(argb).convertToFormat(QImage::Format_ARGB32_Premultiplied),
              picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(EncodeTest, TiffWritesEveryCompressionOfTheChoiceList) {
    const QImage picture = TestPicture();
    struct Case {
        int choice;
        const char* scheme; // as tiffinfo names it
        bool bilevel;
    };
    const Case cases[] = {
        {0, "LZW", false},      {1, "CCITT Group 3", true}, {2, "CCITT Group 4", true},
        {3, "CCITT RLE", true}, {4, "None", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        QString error;
        const EncoderParameters set = Tiff(c.choice);
        const QByteArray bytes = EncodeImage(picture, Encoder("image/tiff"), &set, &error);
        ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
        const QString info = RunOn("tiffinfo", {}, bytes, ".tif");
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: %1\n").arg(c.scheme)))
            << qPrintable(info);
        EXPECT_EQ(Identify(bytes, "%m %w %h", ".tif"), "TIFF 64 48");
        const QImage back = Decoded(bytes);
        if (c.bilevel) {
            EXPECT_TRUE(info.contains("Bits/Sample: 1")) << qPrintable(info);
            // Transparent: white; the dark top-left of the opaque part: black.
            EXPECT_EQ(back.pixel(2, 2), qRgb(255, 255, 255));
            EXPECT_EQ(back.pixel(20, 1), qRgb(0, 0, 0));
            EXPECT_EQ(back.pixel(63, 47), qRgb(255, 255, 255));
        } else {
            EXPECT_TRUE(info.contains("Extra Samples: 1<unassoc-alpha>")) << qPrintable(info);
            EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                      picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}

TEST_F(EncodeTest, TiffWithACompressionValueOutsideTheListWritesNothing) {
    EncoderParameters never; // a set never filled: ParamTIFF left it at 0
    ParamTIFF(never, 7);
    QString error;
    EXPECT_TRUE(EncodeImage(TestPicture(), Encoder("image/tiff"), &never, &error).isEmpty());
    EXPECT_TRUE(error.contains("compression")) << qPrintable(error);
}

TEST_F(EncodeTest, IconHasTheMaskBandAndTheEnteredSize) {
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    QString error;
    const QByteArray bytes = EncodeIcon(red, QSize(64, 48), &error);
    ASSERT_FALSE(bytes.isEmpty()) << qPrintable(error);
    EXPECT_EQ(Identify(bytes, "%m %w %h", ".ico"), "ICO 64 48");
    const QImage back = Decoded(bytes);
    ASSERT_EQ(back.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool band = x >= 60 || y >= 44;
            EXPECT_EQ(back.pixel(x, y), band ? 0u : qRgb(200, 0, 0)) << x << "," << y;
        }

    // A colour image smaller than the entered size (a kept aspect ratio) sits
    // at the top left; the rest is transparent.
    const QImage small = Decoded(EncodeIcon(red, QSize(64, 64), &error));
    EXPECT_EQ(small.pixel(10, 47), qRgb(200, 0, 0));
    EXPECT_EQ(qAlpha(small.pixel(10, 48)), 0);

    // From 256 pixels a side the entry is a PNG.
    const QByteArray large = EncodeIcon(red, QSize(300, 260), &error);
    EXPECT_EQ(large.mid(22, 4), QByteArray("\x89PNG", 4));
    EXPECT_EQ(Identify(large, "%w %h", ".ico"), "300 260");
    EXPECT_EQ(Decoded(large).size(), QSize(300, 260));

    EXPECT_TRUE(EncodeIcon(red, QSize(0, 48), &error).isEmpty());
}

TEST(EncodeThreads, EncodersRunInParallelWithTheSameResults) {
    const QImage picture = TestPicture(120, 90);
    const EncoderParameters q = Jpeg(85), lzw = Tiff(0), g4 = Tiff(2);
    struct Job {
        const char* mime;
        const EncoderParameters* parameters;
    };
    const std::vector<Job> kinds = {{"image/jpeg", &q},     {"image/png", nullptr},
                                    {"image/bmp", nullptr}, {"image/tiff", &lzw},
                                    {"image/tiff", &g4},    {"image/gif", nullptr}};
    std::vector<Job> jobs;
    for (int i = 0; i < 8; ++i)
        jobs.insert(jobs.end(), kinds.begin(), kinds.end());
    const auto encode = [&](const Job& j) {
        QString error;
        return EncodeImage(picture, *FindEncoder(j.mime), j.parameters, &error);
    };
    const std::vector<QByteArray> parallel =
        QtConcurrent::blockingMapped<std::vector<QByteArray>>(jobs, encode);
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].mime);
        ASSERT_FALSE(parallel[i].isEmpty());
        EXPECT_EQ(parallel[i], encode(jobs[i]));
    }
}
