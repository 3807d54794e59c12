// The preview's JPEG decode: the smallest DCT scale that covers the frame,
// a progressive file read only up to its DC scan, and pictures that match
// the whole decode shrunk to the same size.

#include "ColourFixtures.h"
#include "JpegFixtures.h"
#include "TestEnv.h"

#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "imaging/Formats.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <cstring>

using namespace pixolt;

namespace {

// A photograph of the corpus, 640 x 428: at 1/8 it is 80 x 54.
const char* const kPhoto = "jpeg/ok/gdk-pixbuf-bug143608-comment.jpg";
const QSize kEighth(80, 54);

QImage Photo() {
    return DecodeImage(test::TestImage(kPhoto)).image;
}

// The photo with its colours made vivid, where a wide-gamut profile left
// out or applied twice shows.
QImage VividPhoto() {
    QImage image = Photo();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor c = QColor::fromRgb(line[x]).toHsv();
            c.setHsv(c.hsvHue(), qMin(255, c.hsvSaturation() * 3), c.value());
            line[x] = c.rgb();
        }
    }
    return image;
}

DecodedImage Preview(const QByteArray& jpeg, QSize cover, qint64* readTo = nullptr) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    DecodedImage d = DecodePreviewDevice(buffer, cover);
    if (readTo) *readTo = buffer.pos();
    return d;
}

// Each `block` x `block` square of `full` by its mean, as a 1/8 DCT picture
// is made of its blocks' DC coefficients.
QImage BlockMeans(const QImage& full, int block) {
    const QImage in = full.convertToFormat(QImage::Format_RGB32);
    QImage out((in.width() + block - 1) / block, (in.height() + block - 1) / block,
               QImage::Format_RGB32);
    for (int by = 0; by < out.height(); ++by) {
        for (int bx = 0; bx < out.width(); ++bx) {
            int sum[3] = {0, 0, 0}, n = 0;
            for (int y = by * block; y < qMin(in.height(), (by + 1) * block); ++y) {
                for (int x = bx * block; x < qMin(in.width(), (bx + 1) * block); ++x) {
                    const QRgb p = in.pixel(x, y);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    ++n;
                }
            }
            out.setPixel(bx, by,
                         qRgb((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n));
        }
    }
    return out;
}

struct Difference {
    double mean = 0;     // levels, over every channel of every pixel
    double bias = 0;     // the largest of the three channels' mean signed difference
    double outliers = 0; // the share of channels off by more than 24 levels
};

Difference Compare(const QImage& a, const QImage& b) {
    qint64 total = 0, far = 0, signedTotal[3] = {0, 0, 0};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int channels[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            for (int c = 0; c < 3; ++c) {
                total += qAbs(channels[c]);
                far += qAbs(channels[c]) > 24;
                signedTotal[c] += channels[c];
            }
        }
    }
    const double n = double(a.width()) * double(a.height());
    Difference d;
    d.mean = double(total) / (3 * n);
    d.outliers = double(far) / (3 * n);
    for (const qint64 t : signedTotal)
        d.bias = qMax(d.bias, qAbs(double(t) / n));
    return d;
}

} // namespace

TEST(JpegPreview, ComesFromTheSmallestScaleThatCoversTheFrame) {
    const QImage photo = Photo();
    ASSERT_EQ(photo.size(), QSize(640, 428));
    struct Case {
        QSize cover;
        QSize decoded; // ceil(640 M / 8) x ceil(428 M / 8) for the chosen M
    };
    const Case cases[] = {
        {{80, 54}, kEighth},      // M = 1 covers it once, without a margin
        {{40, 20}, kEighth},      // never below 1/8
        {{81, 10}, {160, 107}},   // one pixel more than 1/8 gives: M = 2
        {{100, 300}, {640, 428}}, // M = 6 would do, the height deciding: 8, the next fast scale
        {{100, 150}, {320, 214}}, // M = 3 would do: 4
        {{300, 200}, {320, 214}}, // M = 4
        {{}, {640, 428}},         // no frame: the whole picture
        {{900, 900}, {640, 428}}, // never enlarged by the decoder
    };
    for (const bool progressive : {false, true}) {
        const QByteArray jpeg = test::WriteJpeg(photo, progressive);
        for (const Case& c : cases) {
            const DecodedImage d = Preview(jpeg, c.cover);
            ASSERT_TRUE(d.ok()) << qPrintable(d.error.detail);
            EXPECT_EQ(d.image.size(), c.decoded)
                << progressive << " " << c.cover.width() << "x" << c.cover.height();
            EXPECT_EQ(d.sourceSize, QSize(640, 428));
            if (c.decoded == kEighth) continue;
            // Above 1/8 every coefficient counts: the picture is the whole
            // decode's at that scale, to the bit (the conversion keeps twice
            // the target, so half the decoded size asks for the same scale).
            const DecodedImage exact =
                DecodeImageData(jpeg, QSize(c.decoded.width() / 2, c.decoded.height() / 2));
            ASSERT_EQ(exact.image.size(), c.decoded);
            EXPECT_EQ(d.image, exact.image) << progressive << " " << c.cover.width();
        }
    }
}

// The 1/8 preview is made of the blocks' DC coefficients, which is each
// block's mean: the whole decode averaged over the same blocks must agree,
// with colour profiles and CMYK inks treated alike.
TEST(JpegPreview, MatchesTheWholeDecodeShrunkToTheSameSize) {
    const QImage photo = VividPhoto();
    ASSERT_FALSE(photo.isNull());
    struct Case {
        const char* name;
        test::JpegColours colours;
        QByteArray profile;
    };
    const Case cases[] = {
        {"colour", test::JpegColours::Rgb, {}},
        {"grey", test::JpegColours::Grey, {}},
        {"Display P3", test::JpegColours::Rgb, test::DisplayP3Profile()},
        {"CMYK", test::JpegColours::Cmyk, {}},
        {"CMYK with a profile", test::JpegColours::Cmyk, test::CmykProfile()},
    };
    for (const Case& c : cases) {
        for (const bool progressive : {false, true}) {
            const QByteArray jpeg = test::WriteJpeg(photo, progressive, c.colours, c.profile);
            const DecodedImage preview = Preview(jpeg, kEighth);
            const DecodedImage whole = DecodeImageData(jpeg);
            ASSERT_TRUE(preview.ok() && whole.ok()) << c.name << qPrintable(preview.error.detail);
            ASSERT_EQ(preview.image.size(), kEighth) << c.name;
            EXPECT_EQ(preview.image.format(), QImage::Format_RGB32) << c.name;
            const Difference d = Compare(preview.image, BlockMeans(whole.image, 8));
            const char* kind = progressive ? ", progressive" : ", baseline";
            EXPECT_LT(d.mean, 3.0) << c.name << kind;
            // A profile left out shifts colours one way, where the blocks'
            // differences (the chroma detail the DC scan lacks, colours
            // clipped before or after the mean) go both ways.
            EXPECT_LT(d.bias, 2.5) << c.name << kind;
            EXPECT_LT(d.outliers, 0.01) << c.name << kind;
        }
    }
}

// The point of the progressive road: the rest of the file is never read.
TEST(JpegPreview, ReadsAProgressiveFileOnlyAsFarAsItsDcScan) {
    // Noise keeps the AC scans large, as in a detailed photograph.
    QImage picture = Photo().scaled(1920, 1284).convertToFormat(QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 27) - 16;
            line[x] = qRgb(qBound(0, qRed(line[x]) + n, 255), qBound(0, qGreen(line[x]) + n, 255),
                           qBound(0, qBlue(line[x]) + n, 255));
        }
    }
    const QByteArray jpeg = test::WriteJpeg(picture, true);
    qint64 readTo = 0;
    const DecodedImage d = Preview(jpeg, QSize(240, 161), &readTo);
    ASSERT_TRUE(d.ok()) << qPrintable(d.error.detail);
    EXPECT_EQ(d.image.size(), QSize(240, 161));
    EXPECT_LT(readTo, jpeg.size() / 4) << jpeg.size();
}

// A download cut short, or a file whose first scans are all there is, shows
// what its DC scan holds, the same as the whole file's preview.
TEST(JpegPreview, ATruncatedProgressiveFileStillGivesItsPreview) {
    const QByteArray jpeg = test::WriteJpeg(Photo(), true);
    const std::vector<qsizetype> scans = test::ScanStarts(jpeg);
    ASSERT_GE(scans.size(), 4u);
    const DecodedImage full = Preview(jpeg, kEighth);
    ASSERT_TRUE(full.ok()) << qPrintable(full.error.detail);
    const qsizetype cuts[] = {
        scans[1],                  // the DC scan and nothing after it
        (scans[1] + scans[2]) / 2, // in the middle of the first AC scan
        scans[3],                  // a few scans in
        jpeg.size() - 2,           // no end marker
    };
    for (const qsizetype cut : cuts) {
        const DecodedImage d = Preview(jpeg.left(cut), kEighth);
        ASSERT_TRUE(d.ok()) << cut << ": " << qPrintable(d.error.detail);
        EXPECT_EQ(d.image, full.image) << cut;
    }
}

// A file the whole decode refuses fails the preview with the same words,
// which the window shows the user.
TEST(JpegPreview, BrokenFilesFailWithTheWholeDecodesReason) {
    const QByteArray progressive = test::WriteJpeg(Photo(), true);
    const QByteArray baseline = test::WriteJpeg(Photo(), false);
    const std::vector<qsizetype> scans = test::ScanStarts(progressive);
    ASSERT_GE(scans.size(), 2u);
    QByteArray badFrame = baseline;
    const qsizetype sof = badFrame.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    badFrame[sof + 4] = 12; // a sample precision the decoder does not take
    const QByteArray bomb =
        test::FixtureBytes(test::TestImagesDir() + "/jpeg/bad/gdk-pixbuf-issue205.jpg");
    ASSERT_FALSE(bomb.isEmpty());
    struct Case {
        const char* name;
        QByteArray data;
        const char* error; // when the words are known; else the whole decode's
    };
    const Case cases[] = {
        {"cut in the DC scan", progressive.left((scans[0] + scans[1]) / 2), "truncated JPEG data"},
        {"cut in the only scan", baseline.left(baseline.size() / 2), "truncated JPEG data"},
        {"no scan at all", progressive.left(scans[0]), nullptr},
        {"the start marker only", QByteArray("\xFF\xD8", 2), nullptr},
        {"12-bit samples", badFrame, nullptr},
        {"too large", bomb,
         "image too large: 64250 x 64250 pixels exceed the limit of 100 million"},
        {"no picture", QByteArray("just some text"), "not a supported image"},
        {"empty", QByteArray(), "empty file"},
    };
    for (const Case& c : cases) {
        const DecodedImage d = Preview(c.data, kEighth);
        const DecodedImage whole = DecodeImageData(c.data, kEighth);
        EXPECT_FALSE(d.ok()) << c.name;
        EXPECT_FALSE(whole.ok()) << c.name;
        EXPECT_FALSE(d.error.detail.isEmpty()) << c.name;
        EXPECT_EQ(d.error, whole.error) << c.name;
        if (c.error) {
            EXPECT_EQ(d.error.detail, c.error) << c.name;
        }
    }
}

// Only a format with a preview decoder of its own takes another road: every
// other one gives the preview its whole decode, at its full size however
// small the frame.
TEST(JpegPreview, OtherFormatsPreviewAsTheirWholeDecode) {
    const QImage picture = Photo().scaled(64, 48);
    ASSERT_FALSE(picture.isNull());
    int checked = 0;
    for (const ImageFormat& format : ImageFormats()) {
        if (!format.encode) continue; // a format only read has no file made here
        EncodeRequest request;
        request.iconSize = QSize(32, 32);
        QString reason;
        const QByteArray file = EncodeFrame(picture, format, request, &reason);
        ASSERT_FALSE(file.isEmpty()) << format.name << ": " << reason.toStdString();
        const DecodedImage preview = Preview(file, QSize(8, 6));
        const DecodedImage whole = DecodeImageData(file);
        ASSERT_TRUE(preview.ok()) << format.name << ": " << preview.error.detail.toStdString();
        if (format.decodePreview) {
            EXPECT_LT(preview.image.width(), whole.image.width()) << format.name;
            continue;
        }
        EXPECT_EQ(preview.image, whole.image) << format.name;
        ++checked;
    }
    EXPECT_GE(checked, 5);
}
