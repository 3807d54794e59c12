// An AVIF image sequence of tracks alone (no still image among its items,
// brands libheif does not take) gives its first frame, as avifdec does; cut
// short, it fails as such. Made by avifenc at test time, its still image
// then taken out.

#include "TestEnv.h"

#include "imaging/Decode.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

// avifenc's sequence of two frames, red then blue, with its still image
// (the top-level meta box) made a free box and its brands ones libheif does
// not read; box sizes and data offsets stay as they were.
QByteArray TracksOnly(QString* problem) {
    if (QStandardPaths::findExecutable("avifenc").isEmpty()) {
        *problem = "avifenc is missing: install the Debian package libavif-bin";
        return {};
    }
    const QString dir = test::MakeTempDir();
    QImage red(64, 48, QImage::Format_RGB32), blue(64, 48, QImage::Format_RGB32);
    red.fill(qRgb(220, 20, 20));
    blue.fill(qRgb(20, 20, 220));
    red.save(dir + "/1.png");
    blue.save(dir + "/2.png");
    QProcess p;
    p.start("avifenc", {"-s", "10", dir + "/1.png", dir + "/2.png", dir + "/seq.avif"});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *problem = "avifenc failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QByteArray b = test::Contents(dir + "/seq.avif");
    if (b.mid(4, 8) != "ftypavis") {
        *problem = "not a sequence: " + QString::fromLatin1(b.left(32).toHex());
        return {};
    }
    const qsizetype ftyp = qFromBigEndian<quint32>(b.constData());
    static const char* const kOthers[] = {"avis", "msf1", "iso8", "mp41", "iso6", "iso2"};
    for (qsizetype at = 16, i = 0; at + 4 <= ftyp; at += 4, ++i)
        b.replace(at, 4, kOthers[i % 6]);
    for (qsizetype at = ftyp; at + 8 <= b.size();) {
        const qsizetype size = qFromBigEndian<quint32>(b.constData() + at);
        if (size < 8) break;
        if (b.mid(at + 4, 4) == "meta") b.replace(at + 4, 4, "free");
        at += size;
    }
    return b;
}

} // namespace

TEST(AvifSequence, TracksAloneGiveTheFirstFrame) {
    QString problem;
    const QByteArray file = TracksOnly(&problem);
    ASSERT_FALSE(file.isEmpty()) << problem.toStdString();
    const QString path = test::MakeTempDir() + "/tracks.avif";
    test::WriteBytes(path, file);

    const ImageHeader header = ReadImageHeader(path);
    ASSERT_TRUE(header.ok()) << header.error.detail.toStdString();
    EXPECT_EQ(header.format, "avif");
    EXPECT_EQ(header.size, QSize(64, 48));
    for (const DecodedImage& d : {DecodeImage(path), DecodeImageData(file)}) {
        ASSERT_TRUE(d.ok()) << d.error.detail.toStdString();
        EXPECT_EQ(d.image.size(), QSize(64, 48));
        EXPECT_EQ(d.image.format(), QImage::Format_RGB32);
        const QRgb p = d.image.pixel(32, 24);
        EXPECT_GT(qRed(p), 180) << std::hex << p; // red: the first frame
        EXPECT_LT(qBlue(p), 60) << std::hex << p;
    }

    // Cut short in its frames' data, or in its tracks' boxes.
    for (qsizetype keep : {file.size() - 40, file.size() / 2}) {
        SCOPED_TRACE(testing::Message() << "cut to " << keep << " bytes");
        const DecodedImage cut = DecodeImageData(file.left(keep));
        EXPECT_FALSE(cut.ok());
        EXPECT_FALSE(cut.error.detail.isEmpty());
        EXPECT_NE(cut.error.kind, DecodeErrorKind::None);
    }
}
