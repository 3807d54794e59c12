// The source's photo information in the outputs: kept where the format holds
// it, upright, with the output's size and without the thumbnail; stripped
// whole or only its location when the job says so; a malformed block left
// out without harm to the picture. Outputs are read back with the exiv2
// command.

#include "IdentifyImage.h"
#include "PhotoInfoTools.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "imaging/Formats.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace pixolt;

namespace {

constexpr int kJpeg = 0, kGif = 2, kBmp = 3, kPng = 4, kTiff = 5, kIco = 7, kWebp = 9, kAvif = 10;

QImage Gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 90));
    return image;
}

// A 64 x 48 JPEG with the camera's information and a thumbnail.
QString CameraPhoto(const QString& dir) {
    const QString path = dir + "/photo.jpg";
    const QString thumbnail = dir + "/photo-thumb.jpg";
    EXPECT_FALSE(SaveOutput(Gradient(64, 48), kJpeg, path, EncoderSettings(), {}).failed());
    EXPECT_FALSE(SaveOutput(Gradient(16, 12), kJpeg, thumbnail, EncoderSettings(), {}).failed());
    EXPECT_TRUE(test::AddCameraInfo(path, thumbnail));
    return path;
}

RowJob JobFor(const QString& path, int format) {
    RowJob job;
    job.path = path;
    job.job.formatIndex = format;
    job.job.size.width = 30; // a size of its own, proportions kept
    job.job.size.height = 1000;
    job.job.size.keepProportions = true;
    return job;
}

struct Output {
    QSize size;
    QMap<QString, QString> fields;
};

// Converts, and reads the output back.
Output Convert(const RowJob& job, const QString& output) {
    const ConvertFailure failure = ConvertImage(job, output, EncoderSettings());
    EXPECT_FALSE(failure.failed()) << failure.detail.toStdString();
    const test::Identified id = test::Identify(output);
    EXPECT_TRUE(id.error.isEmpty()) << id.error.toStdString();
    return {QSize(id.width, id.height), test::PhotoFields(output)};
}

class PhotoInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::MakeTempDir();
        source = CameraPhoto(dir);
        const auto fields = test::PhotoFields(source);
        ASSERT_EQ(fields.value("Exif.Image.Orientation"), "6");
        ASSERT_FALSE(test::KeysStartingWith(fields, "Exif.Thumbnail.").isEmpty());
    }
    QString dir;
    QString source;
};

struct Kept {
    const char* name;
    int format;
    const char* extension;
    bool iptc; // exiv2 writes no IPTC into WebP, nor libavif into AVIF
};
const Kept kKept[] = {
    {"JPEG", kJpeg, ".jpg", true},   {"PNG", kPng, ".png", true},     {"TIFF", kTiff, ".tif", true},
    {"WebP", kWebp, ".webp", false}, {"AVIF", kAvif, ".avif", false},
};

} // namespace

TEST_F(PhotoInfoTest, OutputsKeepItUprightWithTheirOwnSizeAndNoThumbnail) {
    for (const Kept& k : kKept) {
        for (bool autoOrient : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (autoOrient ? " upright" : " as stored"));
            RowJob job = JobFor(source, k.format);
            job.job.autoOrient = autoOrient;
            const Output out = Convert(job, dir + "/out" + k.extension);
            // Turned upright, the 64 x 48 source stands 30 x 40.
            EXPECT_EQ(out.size.width(), 30);
            if (autoOrient) {
                EXPECT_EQ(out.size.height(), 40);
            }
            const auto& f = out.fields;
            EXPECT_EQ(f.value("Exif.Image.Make"), "Canon");
            EXPECT_EQ(f.value("Exif.Image.Model"), "PowerShot S1");
            EXPECT_EQ(f.value("Exif.Photo.DateTimeOriginal"), "2021:05:06 07:08:09");
            EXPECT_EQ(f.value("Exif.Image.Copyright"), "Ann Smith");
            EXPECT_EQ(f.value("Exif.GPSInfo.GPSLatitude"), "55/1 45/1 0/1");
            EXPECT_EQ(f.value("Xmp.exif.GPSLatitude"), "55,45.0N");
            EXPECT_EQ(f.value("Xmp.dc.creator"), "Ann Smith");
            // Either way the pixels are written as they are to be shown.
            EXPECT_EQ(f.value("Exif.Image.Orientation"), "1");
            EXPECT_EQ(f.value("Xmp.tiff.Orientation"), "1");
            const QString width = QString::number(out.size.width());
            EXPECT_EQ(f.value("Exif.Photo.PixelXDimension"), width);
            EXPECT_EQ(f.value("Exif.Photo.PixelYDimension"), QString::number(out.size.height()));
            EXPECT_EQ(f.value("Xmp.exif.PixelXDimension"), width);
            EXPECT_EQ(f.value("Xmp.tiff.ImageWidth"), width);
            EXPECT_EQ(test::KeysStartingWith(f, "Exif.Thumbnail."), QStringList());
            if (k.iptc) {
                EXPECT_EQ(f.value("Iptc.Application2.Keywords"), "holiday");
                EXPECT_EQ(f.value("Iptc.Application2.Caption"), "A quiet lake");
            }
        }
    }
}

TEST_F(PhotoInfoTest, TheJobStripsAllOfItOrOnlyTheLocation) {
    for (const Kept& k : kKept) {
        for (bool all : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (all ? " strip" : " strip location"));
            RowJob job = JobFor(source, k.format);
            job.job.stripInfo = all;
            job.job.stripLocation = !all;
            const Output out = Convert(job, dir + "/out" + k.extension);
            const auto& f = out.fields;
            EXPECT_EQ(test::KeysStartingWith(f, "Exif.GPSInfo."), QStringList());
            EXPECT_EQ(test::KeysStartingWith(f, "Xmp.exif.GPS"), QStringList());
            if (all) {
                // A TIFF's own tags describe its pixels; nothing else is left.
                for (const char* prefix : {"Xmp.", "Iptc.", "Exif.Photo.", "Exif.Thumbnail."})
                    EXPECT_EQ(test::KeysStartingWith(f, prefix), QStringList());
                EXPECT_FALSE(f.contains("Exif.Image.Make"));
                EXPECT_FALSE(f.contains("Exif.Image.Copyright"));
            } else {
                EXPECT_EQ(f.value("Exif.Image.Make"), "Canon");
                EXPECT_EQ(f.value("Exif.Image.Orientation"), "1");
                EXPECT_EQ(f.value("Xmp.dc.creator"), "Ann Smith");
            }
        }
    }
}

// A source with a block exiv2 cannot read still converts. exiv2 refuses a
// file whose EXIF it cannot read as a whole, so the output goes without any
// of its information; an unreadable XMP packet is left out alone.
TEST_F(PhotoInfoTest, AMalformedBlockIsLeftOut) {
    struct Damage {
        const char* name;
        QByteArray marker; // where the damage starts, found in the file
        int skip;          // bytes after the marker's start left alone
        QByteArray with;   // what overwrites the bytes from there
        bool exifKept;
        bool xmpKept;
    };
    const Damage cases[] = {
        {"EXIF byte order", QByteArray("Exif\0\0", 6), 6, "XX\x2A\0", false, false},
        {"EXIF first directory far past the end", QByteArray("Exif\0\0", 6), 10, "\x7F\x7F\x7F\x7F",
         false, false},
        {"XMP not XML", "<x:xmpmeta", 1, "!!!!!!!!!!!!!", true, false},
    };
    const QByteArray good = test::Contents(source);
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        QByteArray bytes = good;
        const qsizetype at = bytes.indexOf(d.marker);
        ASSERT_GE(at, 0);
        bytes.replace(at + d.skip, d.with.size(), d.with);
        const QString damaged = dir + "/damaged.jpg";
        test::WriteBytes(damaged, bytes);
        for (int format : {kJpeg, kPng, kAvif}) {
            SCOPED_TRACE(format);
            const Output out = Convert(JobFor(damaged, format), dir + "/out" + ExtensionOf(format));
            EXPECT_EQ(out.fields.contains("Exif.Image.Make"), d.exifKept);
            EXPECT_EQ(out.fields.contains("Xmp.dc.creator"), d.xmpKept);
            EXPECT_NE(out.fields.value("Exif.Image.Orientation", "1"), "6");
        }
    }
}

TEST_F(PhotoInfoTest, FormatsThatHoldNoneAndSourcesWithNoneStillConvert) {
    for (int format : {kGif, kBmp, kIco}) {
        SCOPED_TRACE(format);
        const QString output = dir + "/out" + ExtensionOf(format);
        EXPECT_FALSE(ConvertImage(JobFor(source, format), output, EncoderSettings()).failed());
        EXPECT_TRUE(test::Identify(output).error.isEmpty());
    }
    // Nothing is made up for a source that has nothing.
    const QString bare = dir + "/bare.png";
    ASSERT_FALSE(SaveOutput(Gradient(20, 10), kPng, bare, EncoderSettings(), {}).failed());
    for (int format : {kJpeg, kPng, kAvif}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(
            Convert(JobFor(bare, format), dir + "/bare-out" + ExtensionOf(format)).fields.keys(),
            QStringList());
    }
}
