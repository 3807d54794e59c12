// The WebP, HEIF, AVIF and JPEG XL readers on files made at test time by
// Debian's own encoders (cwebp, img2webp, heif-enc, avifenc, cjxl), and the
// WebP and AVIF writers read back: sizes, colours, transparency, header-only
// reads and damaged files.

#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <map>

using namespace pixolt;

namespace {

constexpr int kWidth = 64, kHeight = 48;
const QRgb kRed = qRgb(200, 40, 40);
const QRgb kBlue = qRgb(40, 80, 200);
const QRgb kGreen = qRgb(40, 180, 60);

// Red on the left, blue on the right; with `transparent` the lower half is
// fully transparent.
QImage TwoColours(bool transparent, QRgb left = kRed, QRgb right = kBlue) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = x < kWidth / 2 ? left : right;
            image.setPixel(x, y, transparent && y >= kHeight / 2 ? qRgba(0, 0, 0, 0) : c);
        }
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The centres of the two opaque halves hold their colours; with transparency
// the lower half is transparent.
void ExpectTwoColours(const DecodedImage& d, bool transparent, int tolerance, QRgb left = kRed,
                      QRgb right = kBlue) {
    ASSERT_TRUE(d.ok()) << d.error.detail.toStdString();
    EXPECT_EQ(d.image.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(d.sourceSize, QSize(kWidth, kHeight));
    EXPECT_EQ(d.image.format(),
              transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const QImage straight = d.image.convertToFormat(QImage::Format_ARGB32);
    const QRgb l = straight.pixel(kWidth / 4, kHeight / 4);
    const QRgb r = straight.pixel(3 * kWidth / 4, kHeight / 4);
    EXPECT_TRUE(Near(l, left, tolerance)) << std::hex << l;
    EXPECT_TRUE(Near(r, right, tolerance)) << std::hex << r;
    EXPECT_EQ(qAlpha(l), 255);
    if (transparent) {
        EXPECT_LE(qAlpha(straight.pixel(kWidth / 4, 3 * kHeight / 4)), 8);
    }
}

struct Fixture {
    const char* name;
    const char* package;
    const char* tool;
    QStringList args; // IN, IN2 and OUT stand for the files
    const char* extension;
    const char* format; // what the header names
    bool transparent;
    int tolerance;
};

std::ostream& operator<<(std::ostream& os, const Fixture& f) {
    return os << f.name;
}

const Fixture kFixtures[] = {
    {"webp_lossy",
     "webp",
     "cwebp",
     {"-quiet", "-q", "90", "IN", "-o", "OUT"},
     ".webp",
     "webp",
     false,
     16},
    {"webp_lossless_alpha",
     "webp",
     "cwebp",
     {"-quiet", "-lossless", "IN", "-o", "OUT"},
     ".webp",
     "webp",
     true,
     0},
    {"webp_lossy_alpha",
     "webp",
     "cwebp",
     {"-quiet", "-q", "90", "IN", "-o", "OUT"},
     ".webp",
     "webp",
     true,
     16},
    // An animation of two frames: the first is the picture.
    {"webp_animation",
     "webp",
     "img2webp",
     {"-lossless", "IN", "IN2", "-o", "OUT"},
     ".webp",
     "webp",
     false,
     0},
    {"heic",
     "libheif-examples",
     "heif-enc",
     {"-q", "90", "IN", "-o", "OUT"},
     ".heic",
     "heif",
     false,
     20},
    {"heic_alpha",
     "libheif-examples",
     "heif-enc",
     {"-q", "90", "IN", "-o", "OUT"},
     ".heic",
     "heif",
     true,
     20},
    {"avif",
     "libavif-bin",
     "avifenc",
     {"-s", "10", "--min", "0", "--max", "10", "IN", "OUT"},
     ".avif",
     "avif",
     false,
     20},
    {"avif_alpha",
     "libavif-bin",
     "avifenc",
     {"-s", "10", "--min", "0", "--max", "10", "IN", "OUT"},
     ".avif",
     "avif",
     true,
     20},
    // libheif's AV1 encoder makes a file of the generic brand with AVIF among its brands.
    {"avif_by_libheif",
     "libheif-examples",
     "heif-enc",
     {"-A", "-q", "90", "IN", "-o", "OUT"},
     ".avif",
     "avif",
     false,
     20},
    {"jxl_lossy",
     "libjxl-tools",
     "cjxl",
     {"IN", "OUT", "-d", "1", "--quiet"},
     ".jxl",
     "jxl",
     false,
     16},
    {"jxl_lossless_alpha",
     "libjxl-tools",
     "cjxl",
     {"IN", "OUT", "-d", "0", "--quiet"},
     ".jxl",
     "jxl",
     true,
     0},
};

// The fixture's bytes, made once per run; empty with the reason when the
// tool is missing or fails.
QByteArray MakeFixture(const Fixture& f, QString* problem) {
    static std::map<std::string, std::pair<QByteArray, QString>> made;
    auto it = made.find(f.name);
    if (it != made.end()) {
        *problem = it->second.second;
        return it->second.first;
    }
    QByteArray bytes;
    if (QStandardPaths::findExecutable(f.tool).isEmpty()) {
        *problem =
            QStringLiteral("%1 is missing: install the Debian package %2").arg(f.tool, f.package);
    } else {
        const QString dir = test::MakeTempDir();
        const QString in = dir + "/in.png", in2 = dir + "/in2.png";
        const QString out = dir + "/out" + f.extension;
        TwoColours(f.transparent).save(in);
        TwoColours(f.transparent, kGreen, kGreen).save(in2);
        QStringList args = f.args;
        for (QString& a : args)
            a = a == "IN" ? in : a == "IN2" ? in2 : a == "OUT" ? out : a;
        QProcess p;
        p.start(f.tool, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            *problem = QStringLiteral("%1 failed: %2")
                           .arg(f.tool, QString::fromLocal8Bit(p.readAllStandardError()));
        else
            bytes = test::Contents(out);
    }
    made[f.name] = {bytes, *problem};
    return bytes;
}

class CodecFixtureTest : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        QString problem;
        bytes = MakeFixture(GetParam(), &problem);
        // The tools are test dependencies (scripts/deps.sh): without the
        // fixture the codec goes unchecked, which is a failure, not a pass.
        if (bytes.isEmpty()) FAIL() << problem.toStdString();
    }
    QByteArray bytes;
};

ImageHeader HeaderOf(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return ReadImageHeader(buffer);
}

} // namespace

TEST_P(CodecFixtureTest, DecodesAtItsSizeWithItsColours) {
    const Fixture& f = GetParam();
    ExpectTwoColours(DecodeImageData(bytes), f.transparent, f.tolerance);
    const ImageHeader header = HeaderOf(bytes);
    ASSERT_TRUE(header.ok()) << header.error.detail.toStdString();
    EXPECT_EQ(header.size, QSize(kWidth, kHeight));
    EXPECT_EQ(header.format, f.format);
    EXPECT_GT(DecodeMemoryEstimate(header, {}), qint64(kWidth) * kHeight * 4);
    // Found by content, whatever the name says; the list admits the
    // extension in any letter case.
    EXPECT_TRUE(IsSupportedImage(QString("PHOTO") + QString(f.extension).toUpper()));
}

// What the list shows comes from the file's start, before the coded pixels.
// WebP and JPEG XL: a file cut after its first bytes still gives its size,
// and no picture. HEIF and AVIF: libheif reads the whole file and checks the
// item locations against it, but not the coded pixels, so garbling all of
// them leaves the header as it was.
TEST_P(CodecFixtureTest, HeaderComesWithoutThePixels) {
    const qsizetype mdat = bytes.indexOf("mdat");
    if (QByteArray(GetParam().format) == "heif" || QByteArray(GetParam().format) == "avif") {
        ASSERT_GT(mdat, 0);
        QByteArray garbled = bytes;
        for (qsizetype i = mdat + 4; i < garbled.size(); ++i)
            garbled[i] = char(garbled[i] ^ 0xA5);
        const ImageHeader header = HeaderOf(garbled);
        EXPECT_TRUE(header.ok()) << header.error.detail.toStdString();
        EXPECT_EQ(header.size, QSize(kWidth, kHeight));
        return;
    }
    const QByteArray head = bytes.left(32);
    const ImageHeader header = HeaderOf(head);
    EXPECT_TRUE(header.ok()) << header.error.detail.toStdString();
    EXPECT_EQ(header.size, QSize(kWidth, kHeight));
    const DecodedImage cut = DecodeImageData(head);
    EXPECT_FALSE(cut.ok());
    EXPECT_FALSE(cut.error.detail.isEmpty());
}

// A file cut short says so, whether the cut lands in the coded pixels or
// before them.
TEST_P(CodecFixtureTest, ACutFileIsTruncated) {
    for (const qsizetype length : {bytes.size() / 2, bytes.size() - bytes.size() / 8}) {
        SCOPED_TRACE(length);
        const DecodedImage d = DecodeImageData(bytes.left(length));
        EXPECT_FALSE(d.ok());
        EXPECT_EQ(d.error.kind, DecodeErrorKind::Truncated) << d.error.detail.toStdString();
    }
}

// Cut and damaged copies: a clean failure with a reason, or (for damage the
// format cannot see) a picture of the right size; never a crash or a hang.
TEST_P(CodecFixtureTest, DamagedFilesFailCleanly) {
    const qsizetype n = bytes.size();
    auto garbled = [&](qsizetype from, qsizetype step, char x) {
        QByteArray b = bytes;
        for (qsizetype i = from; i < n; i += step)
            b[i] = char(b[i] ^ x);
        return b;
    };
    auto zeroed = [&](qsizetype from, qsizetype to) {
        QByteArray b = bytes;
        for (qsizetype i = from; i < to && i < n; ++i)
            b[i] = 0;
        return b;
    };
    const struct {
        const char* name;
        QByteArray data;
        bool mustFail;
    } cases[] = {
        {"signature only", bytes.left(16), true},
        {"cut in half", bytes.left(n / 2), true},
        {"cut before the last eighth", bytes.left(n - n / 8), true},
        {"last byte missing", bytes.left(n - 1), false},
        {"zeroed middle", zeroed(n / 3, 2 * n / 3), false},
        {"zeroed header", zeroed(12, 64), false},
        {"garbled every 7th byte", garbled(12, 7, 0x5A), false},
        {"garbled tail", garbled(n / 2, 3, char(0xFF)), false},
        {"length fields at their maximum",
         [&] {
             QByteArray b = bytes;
             for (qsizetype i = 12; i + 4 <= n && i < 200; i += 16)
                 b.replace(i, 4, QByteArray(4, char(0xFF)));
             return b;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage d = DecodeImageData(c.data);
        if (d.ok()) {
            EXPECT_FALSE(c.mustFail) << "a damaged file decoded";
            EXPECT_EQ(d.image.size(), QSize(kWidth, kHeight));
            EXPECT_TRUE(d.image.format() == QImage::Format_RGB32 ||
                        d.image.format() == QImage::Format_ARGB32_Premultiplied);
        } else {
            EXPECT_FALSE(d.error.detail.isEmpty()) << "a failure without a reason";
        }
        const ImageHeader h = HeaderOf(c.data);
        if (!h.ok()) {
            EXPECT_FALSE(h.error.detail.isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, CodecFixtureTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& p) {
                             return std::string(p.param.name);
                         });

// Files that declare more pixels than the limit are refused from their
// header, before any pixel memory is taken.
TEST(CodecFixtures, DeclaredSizesBeyondTheLimitAreRefused) {
    // A WebP animation's canvas of 20000 x 20000 in its VP8X chunk.
    QByteArray webp("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\x02\0\0\0", 24);
    const int side = 20000 - 1;
    for (int i = 0; i < 2; ++i)
        webp += QByteArray(1, char(side & 0xFF)) + char((side >> 8) & 0xFF) + char(side >> 16);
    const DecodedImage w = DecodeImageData(webp);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.error.detail,
              "image too large: 20000 x 20000 pixels exceed the limit of 100 million");
    EXPECT_EQ(HeaderOf(webp).size, QSize(20000, 20000));

    // HEIC and AVIF files whose image size ('ispe') says 20000 x 20000.
    for (const Fixture& f : kFixtures) {
        if (QByteArray(f.format) != "heif" && QByteArray(f.format) != "avif") continue;
        SCOPED_TRACE(f.name);
        QString problem;
        QByteArray bytes = MakeFixture(f, &problem);
        if (bytes.isEmpty()) continue;
        // Every image of the file: the picture, its alpha, its tiles.
        const char size[] = {0, 0, 0x4E, 0x20}; // 20000, big-endian
        qsizetype ispe = bytes.indexOf("ispe");
        ASSERT_GT(ispe, 0);
        for (; ispe > 0; ispe = bytes.indexOf("ispe", ispe + 4)) {
            bytes.replace(ispe + 8, 4, QByteArray(size, 4));
            bytes.replace(ispe + 12, 4, QByteArray(size, 4));
        }
        const DecodedImage d = DecodeImageData(bytes);
        EXPECT_FALSE(d.ok());
        EXPECT_FALSE(d.error.detail.isEmpty());
    }
}

// Our WebP and AVIF outputs read back at their size, with their colours and
// transparency, and the JPEG quality reaches the encoder.
TEST(CodecFixtures, WebpAndAvifOutputsReadBack) {
    const struct {
        const char* mime;
        const char* format;
        int tolerance;
    } outputs[] = {{"image/webp", "webp", 16}, {"image/avif", "avif", 20}};
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.mime);
        const ImageEncoder* encoder = FindEncoder(o.mime);
        ASSERT_NE(encoder, nullptr);
        EncoderParameters quality;
        ParamJPEG(quality, 90);
        for (bool transparent : {false, true}) {
            SCOPED_TRACE(transparent);
            QString error;
            const QImage frame =
                TwoColours(transparent)
                    .convertToFormat(transparent ? QImage::Format_ARGB32_Premultiplied
                                                 : QImage::Format_RGB32);
            const QByteArray bytes = EncodeImage(frame, *encoder, &quality, &error);
            ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
            EXPECT_EQ(HeaderOf(bytes).format, o.format);
            ExpectTwoColours(DecodeImageData(bytes), transparent, o.tolerance);
        }
        // A noisy picture: a lower quality makes a smaller file.
        QImage noise(96, 64, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        QString error;
        EncoderParameters low, high;
        ParamJPEG(low, 20);
        ParamJPEG(high, 95);
        const QByteArray small = EncodeImage(noise, *encoder, &low, &error);
        const QByteArray large = EncodeImage(noise, *encoder, &high, &error);
        ASSERT_FALSE(small.isEmpty());
        EXPECT_LT(small.size(), large.size());
    }
}

// Pictures beyond WebP's largest side are an encoder error, not a crash.
TEST(CodecFixtures, WebpRefusesSidesBeyondItsLimit) {
    QImage wide(16384, 2, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QString error;
    EXPECT_TRUE(EncodeImage(wide, *FindEncoder("image/webp"), nullptr, &error).isEmpty());
    EXPECT_TRUE(error.endsWith("WebP pictures are at most 16383 x 16383 pixels"))
        << error.toStdString();
}
