// AVIF files turned, mirrored and cropped by their properties (irot, imir,
// clap; made by avifenc at test time): the header's size is the size of the
// picture the decoder gives, which is what heif-convert gives, also where the
// item lists its coded size (ispe) after the transformations, as some
// encoders write it; and an output keeps those proportions.

#include "TestEnv.h"

#include "convert/ConvertImage.h"
#include "imaging/Decode.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

constexpr int kWidth = 96, kHeight = 48;

// Four flat quarters, 8 bits a sample (libheif mirrors no deeper picture).
QImage Quarters() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y,
                           y < kHeight / 2
                               ? (x < kWidth / 2 ? qRgb(220, 30, 30) : qRgb(30, 200, 30))
                               : (x < kWidth / 2 ? qRgb(30, 30, 220) : qRgb(240, 240, 240)));
    return image;
}

QString RunTool(const QString& tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return tool + " is missing (Debian packages libavif-bin and libheif-examples)";
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return tool + " failed: " + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

quint32 Be32(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The body of the first box of `type` among the boxes in [from, to), as
// [start, end); `full` skips a full box's version and flags.
bool FindBox(const QByteArray& b, qsizetype from, qsizetype to, const char* type, bool full,
             qsizetype* start, qsizetype* end) {
    for (qsizetype at = from; at + 8 <= to;) {
        const qsizetype size = Be32(b, at);
        if (size < 8 || at + size > to) return false;
        if (b.mid(at + 4, 4) == type) {
            *start = at + 8 + (full ? 4 : 0);
            *end = at + size;
            return true;
        }
        at += size;
    }
    return false;
}

// The file with the coded size (ispe) moved to the end of the primary
// item's property list, after its transformations; empty when the boxes are
// not laid out as avifenc lays them.
QByteArray IspeLast(QByteArray b) {
    qsizetype metaStart, metaEnd, iprpStart, iprpEnd, ipcoStart, ipcoEnd, ipmaStart, ipmaEnd;
    if (!FindBox(b, 0, b.size(), "meta", true, &metaStart, &metaEnd) ||
        !FindBox(b, metaStart, metaEnd, "iprp", false, &iprpStart, &iprpEnd) ||
        !FindBox(b, iprpStart, iprpEnd, "ipco", false, &ipcoStart, &ipcoEnd) ||
        !FindBox(b, iprpStart, iprpEnd, "ipma", false, &ipmaStart, &ipmaEnd))
        return {};
    // The ispe's number among the property boxes, from 1.
    int ispe = 0;
    for (qsizetype at = ipcoStart, n = 1; at + 8 <= ipcoEnd; at += Be32(b, at), ++n)
        if (b.mid(at + 4, 4) == "ispe") {
            ispe = int(n);
            break;
        }
    const int version = uchar(b[ipmaStart]);
    const bool wide = uchar(b[ipmaStart + 3]) & 1;
    if (ispe == 0 || wide) return {};
    qsizetype at = ipmaStart + 4 + 4 + (version < 1 ? 2 : 4); // the first entry's count
    const int count = uchar(b[at]);
    QByteArray entries = b.mid(at + 1, count);
    const qsizetype i = entries.indexOf(char(0x80 | ispe)) >= 0 ? entries.indexOf(char(0x80 | ispe))
                                                                : entries.indexOf(char(ispe));
    if (i < 0) return {};
    const char entry = entries[i];
    entries.remove(i, 1);
    entries.append(entry);
    b.replace(at + 1, count, entries);
    return b;
}

struct Transform {
    const char* name;
    QStringList options; // avifenc's
    QSize shown;         // the size the picture shows
};

std::ostream& operator<<(std::ostream& os, const Transform& t) {
    return os << t.name;
}

class HeifTransform : public testing::TestWithParam<Transform> {};

TEST_P(HeifTransform, TheHeaderGivesTheSizeThePictureShows) {
    const Transform& t = GetParam();
    const QString dir = test::MakeTempDir();
    const QString png = dir + "/in.png", avif = dir + "/made.avif";
    ASSERT_TRUE(Quarters().save(png));
    const QString made =
        RunTool("avifenc", QStringList{"-s", "10", "-d", "8", "--min", "0", "--max", "10"} +
                               t.options + QStringList{png, avif});
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    const QByteArray asMade = test::Contents(avif);
    const QByteArray late = IspeLast(asMade);
    ASSERT_FALSE(late.isEmpty()) << "the boxes are not laid out as expected";

    for (const auto& [layout, bytes] :
         {std::pair{"as avifenc lists them", asMade}, std::pair{"the size listed last", late}}) {
        SCOPED_TRACE(layout);
        const QString path = dir + "/source.avif";
        test::WriteBytes(path, bytes);
        // heif-convert's picture is the one to match.
        const QString shownPng = dir + "/shown.png";
        QFile::remove(shownPng);
        const QString converted = RunTool("heif-convert", {path, shownPng});
        ASSERT_TRUE(converted.isEmpty()) << converted.toStdString();
        const QImage shown(shownPng);
        ASSERT_EQ(shown.size(), t.shown);

        const ImageHeader header = ReadImageHeader(path);
        ASSERT_TRUE(header.ok()) << header.error.detail.toStdString();
        EXPECT_EQ(header.size, t.shown);
        const DecodedImage decoded = DecodeImage(path);
        ASSERT_TRUE(decoded.ok()) << decoded.error.detail.toStdString();
        EXPECT_EQ(decoded.image.size(), t.shown);
        EXPECT_EQ(decoded.sourceSize, t.shown);
        for (QPoint p : {QPoint(t.shown.width() / 4, t.shown.height() / 4),
                         QPoint(3 * t.shown.width() / 4, 3 * t.shown.height() / 4)}) {
            const QRgb a = decoded.image.pixel(p), b = shown.pixel(p);
            EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b)),
                      12)
                << std::hex << a << " heif-convert " << b;
        }

        // Shrunk to a width with the proportions kept: the picture's own.
        RowJob job;
        job.path = path;
        job.job.size.width = t.shown.width() / 2;
        job.job.size.height = 1000;
        job.job.size.keepProportions = true;
        job.job.formatIndex = 4; // PNG
        const RenderedRow row = RenderRow(job);
        ASSERT_FALSE(row.failure.failed()) << row.failure.detail.toStdString();
        EXPECT_EQ(row.frame.size(), t.shown / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Avif, HeifTransform,
    testing::Values(
        Transform{"turned", {"--irot", "1"}, QSize(kHeight, kWidth)},
        Transform{"mirrored", {"--imir", "0"}, QSize(kWidth, kHeight)},
        // A centred crop to 40 x 30.
        Transform{"cropped", {"--clap", "40,1,30,1,0,1,0,1"}, QSize(40, 30)},
        Transform{"cropped_off_centre", {"--clap", "64,1,16,1,8,1,-4,1"}, QSize(64, 16)},
        Transform{
            "cropped_and_turned", {"--clap", "40,1,30,1,0,1,0,1", "--irot", "3"}, QSize(30, 40)}),
    [](const testing::TestParamInfo<Transform>& param) { return std::string(param.param.name); });

} // namespace

namespace {

// avifenc's file of the quarters at `depth` bits with `options`; empty with
// the reason in `problem`.
QByteArray Made(int depth, const QStringList& options, QString* problem) {
    const QString dir = test::MakeTempDir();
    const QString png = dir + "/in.png", avif = dir + "/made.avif";
    Quarters().save(png);
    *problem = RunTool("avifenc", QStringList{"-s", "10", "-d", QString::number(depth), "--min",
                                              "0", "--max", "10"} +
                                      options + QStringList{png, avif});
    return problem->isEmpty() ? test::Contents(avif) : QByteArray();
}

} // namespace

// libheif mirrors only pictures of 8 bits a sample: a deeper one comes out
// as the 8-bit file of the same steps does, not refused.
TEST(HeifTransformDeep, MirroredPicturesOfMoreThanEightBits) {
    const QStringList all = {"--imir", "0", "--irot", "1", "--clap", "40,1,30,1,4,1,0,1"};
    for (const QStringList& options :
         {QStringList{"--imir", "0"}, QStringList{"--imir", "1"}, all}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        QString problem;
        const QByteArray eight = Made(8, options, &problem);
        ASSERT_FALSE(eight.isEmpty()) << problem.toStdString();
        const DecodedImage reference = DecodeImageData(eight);
        ASSERT_TRUE(reference.ok()) << reference.error.detail.toStdString();
        for (int depth : {10, 12}) {
            SCOPED_TRACE(depth);
            const QByteArray deep = Made(depth, options, &problem);
            ASSERT_FALSE(deep.isEmpty()) << problem.toStdString();
            QBuffer buffer;
            buffer.setData(deep);
            buffer.open(QIODevice::ReadOnly);
            const ImageHeader header = ReadImageHeader(buffer);
            const DecodedImage d = DecodeImageData(deep);
            ASSERT_TRUE(d.ok()) << d.error.detail.toStdString();
            ASSERT_EQ(d.image.size(), reference.image.size());
            EXPECT_EQ(header.size, d.image.size());
            int worst = 0;
            for (int y = 0; y < d.image.height(); ++y)
                for (int x = 0; x < d.image.width(); ++x) {
                    const QRgb a = d.image.pixel(x, y), b = reference.image.pixel(x, y);
                    worst =
                        std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(worst, 16); // the coding's own loss, never a quarter out of place
        }
    }
}
