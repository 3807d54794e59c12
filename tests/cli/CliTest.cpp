#include "../convert/IdentifyImage.h"
#include "../convert/PhotoInfoTools.h"
#include "OrientedFixtures.h"
#include "TestEnv.h"
#include "imaging/Animation.h"
#include "imaging/Decode.h"
#include "imaging/Encode.h"
#include "job/JobWords.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pixolt;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

const QString kCli = QStringLiteral(PIXOLT_BINARY_DIR "/pixoltx-cli");

struct CliResult {
    int code = -1;
    QString out;
    QString err;
};

CliResult RunCli(const QStringList& args, const QStringList& wrapper = {},
                 std::function<void()> childSetup = {}) {
    QProcess p;
    if (childSetup) p.setChildProcessModifier(childSetup);
    if (wrapper.isEmpty())
        p.start(kCli, args);
    else
        p.start(wrapper.first(), wrapper.mid(1) + QStringList{kCli} + args);
    CliResult r;
    if (!p.waitForFinished(300000)) return r;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

using test::Contents;

using test::WriteBytes;

QImage Noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, rng->generate() | 0xff000000u);
    return img;
}

QSize SizeOf(const QString& path) {
    const test::Identified id = test::Identify(path);
    return QSize(id.width, id.height);
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kCli)) GTEST_SKIP() << "pixoltx-cli not built";
        in = test::MakeTempDir();
        out = test::MakeTempDir() + "/out"; // made by the converter
    }
    QString in;
    QString out;
};

} // namespace

TEST_F(CliTest, UsageErrors) {
    const QString a = in + "/a.png";
    ASSERT_TRUE(Noise(8, 8).save(a));
    const QStringList cases[] = {
        {},
        {a},
        {"-o", out},
        {"-o", out, "--format", "heic", a}, // read, never written
        {"-o", out, "-q", "0", a},
        {"-o", out, "-q", "101", a},
        {"-o", out, "-W", "12a", a},
        {"-o", out, "-H", "0", a},
        {"-o", out, "--rotate", "45", a},
        {"-o", out, "--add-before", "x", "--add-after", "y", a},
        {"-o", out, "--replace-name", "../x", a},
        {"-o", out, "--add-after", "sub/dir", a},
        {"-o", out, "--existing", "ask", a},
        {"-o", out, "--tiff-compression", "zip", a},
        {"-o", out, "--filter", "emboss", a},
        {"-o", out, "--watermark", "x", "--color", "red", a},
        {"-o", out, "--watermark", "x", "--transparency", "51", a},
        {"-o", out, "--watermark", "x", "--position", "3", a},
        {"-o", out, "--watermark", "x", "--reference", "10", a},
        {"-o", out, "-j", "0", a},
        {"-o", out, "--no-such-option", a},
        {"-o", out, "--also", "0", a},
        {"-o", out, "--also", "640x", a},
        {"-o", out, "--also", "640:webp2", a},
        {"-o", out, "--also", "640:webp:101", a},
        {"-o", out, "--also", "640:webp:75:1", a},
        {"-o", out, "--also", "640", "--also", "640", a}, // one name twice
        {"-o", out, "-f", "png", "--also", "9:png", "--set-name", "{name}", a},
        {"-o", out, "--also", "640", "--set-name", "{date}", a},
        {"-o", out, "--also", "640", "--set-name", "web/{name}", a},
        {"-o", out, "--max-size", "0", a},
        {"-o", out, "--max-size", "5x", a},
        {"-o", out, "--max-size", "-5k", a},
        {"-o", out, "--max-size", "1.5M", a},
        {"-o", out, "--logo-width", "15%", a}, // no --logo
        {"-o", out, "--logo", a, "--logo-opacity", "101", a},
        {"-o", out, "--logo", a, "--logo-width", "0", a},
        {"-o", out, "--logo", a, "--logo-width", "1001%", a},
        {"-o", out, "--logo", a, "--logo-width", "15px", a},
        {"-o", out, "--logo", a, "--logo-anchor", "middle", a},
        {"-o", out, "--logo", a, "--logo-offset", "20", a},
        {"-o", out, "--logo", a, "--logo-reference", "800", a},
        {"-o", out, "--logo", in + "/missing.png", a},
        {"-o", out, "--name", "../{name}", a},
        {"-o", out, "--name", "{nmae}", a},
        {"-o", out, "--name", "{date:%Q}", a},
        {"-o", out, "--name", "{n}", "--replace-name", "x", a},
        {"-o", out, "--name", "{n}", "--add-after", "x", a},
        {"-o", out, "--keep-dates=later", a},
        {"-o", out, "--keep-dates=", a},
    };
    for (const QStringList& args : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("pixoltx-cli: ")) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out)); // nothing was started
    // A refused name points at the option to change, not at a settings window.
    const CliResult named = RunCli({"-o", out, "--replace-name", "../x", a});
    EXPECT_TRUE(named.err.contains("Choose another --replace-name.")) << named.err.toStdString();
    EXPECT_FALSE(named.err.contains("settings")) << named.err.toStdString();

    const CliResult badTemplate = RunCli({"-o", out, "--name", "{nmae}_{n}", a});
    EXPECT_TRUE(badTemplate.err.contains("--name \"{nmae}_{n}\" cannot be used: unknown field "
                                         "{nmae}."))
        << badTemplate.err.toStdString();

    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("--existing")) << help.out.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: pixoltx-cli [options] SOURCE..."))
        << help.out.toStdString();
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.trimmed(), "pixoltx-cli " PIXOLT_VERSION);
}

// The help breaks its lines between words: every choice of a list stands
// whole, and no line is wider than a terminal's 80 columns.
TEST_F(CliTest, HelpBreaksLinesBetweenWords) {
    const CliResult help = RunCli({"--help"});
    ASSERT_EQ(help.code, 0);
    QSet<QString> words;
    for (const QString& line : help.out.split('\n')) {
        EXPECT_LE(line.size(), 79) << line.toStdString();
        for (const QString& word :
             line.split(QRegularExpression(QStringLiteral("[\\s|(),.;]+")), Qt::SkipEmptyParts))
            words.insert(word);
    }
    for (const QStringList* list : {&FormatWords(), &FilterWords(), &TiffWords()})
        for (const QString& word : *list)
            EXPECT_TRUE(words.contains(word)) << word.toStdString() << " is cut in\n"
                                              << help.out.toStdString();
    // Both proportion options may be given, and the help says which wins.
    const qsizetype fixed = help.out.indexOf("--fixed-height ");
    ASSERT_GE(fixed, 0);
    const QString both =
        help.out.mid(fixed, help.out.indexOf("--original-size", fixed) - fixed).simplified();
    EXPECT_TRUE(both.contains("with --keep-proportions")) << both.toStdString();
    // The quality serves three formats, and says so.
    const qsizetype q = help.out.indexOf("-q, --quality");
    ASSERT_GE(q, 0);
    const QString quality =
        help.out.mid(q, help.out.indexOf("--tiff-compression") - q).simplified();
    EXPECT_TRUE(quality.contains("JPEG, WebP and AVIF")) << quality.toStdString();
}

TEST_F(CliTest, SizesAndTurns) {
    ASSERT_TRUE(Noise(100, 375).save(in + "/tall.png"));
    ASSERT_TRUE(Noise(64, 48).save(in + "/wide.png"));
    struct Case {
        QStringList args;
        QString source;
        QSize expected;
    };
    const Case cases[] = {
        {{"-W", "800", "--keep-proportions"}, "tall.png", {800, 2999}},
        {{"-W", "40", "-H", "30"}, "wide.png", {40, 30}},
        {{"-W", "40", "-H", "30", "--rotate", "90"}, "wide.png", {30, 40}},
        {{"-W", "40", "-H", "30", "--rotate", "-270"}, "wide.png", {30, 40}},
        {{"-W", "40", "-H", "30", "--rotate", "180", "--flip", "--mirror"}, "wide.png", {40, 30}},
        {{"-H", "24", "--fixed-height"}, "wide.png", {32, 24}},
        {{"-W", "3", "-H", "3", "--original-size", "--keep-proportions"}, "wide.png", {64, 48}},
        // Both, as the window allows: the height from the width, then the
        // width again from that height; the height given counts for nothing.
        {{"-W", "20", "-H", "100", "--keep-proportions", "--fixed-height"}, "wide.png", {20, 15}},
        {{"-W", "13", "-H", "100", "--fixed-height", "--keep-proportions"}, "wide.png", {12, 9}},
        {{"-W", "800", "-H", "1", "--keep-proportions", "--fixed-height"}, "tall.png", {800, 2999}},
    };
    for (const auto& c : cases) {
        const QString dir = test::MakeTempDir();
        const CliResult r =
            RunCli(QStringList{"-o", dir, "-f", "png"} + c.args + QStringList{in + "/" + c.source});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QString output = dir + "/" + QFileInfo(c.source).completeBaseName() + ".png";
        EXPECT_EQ(SizeOf(output), c.expected) << c.args.join(' ').toStdString();
    }
}

TEST_F(CliTest, PhotosComeOutUprightUnlessToldOtherwise) {
    const QImage upright = test::Quarters(32, 64);
    WriteBytes(in + "/portrait.jpg",
               test::JpegWithExif(test::StoredFor(upright, 6), test::ExifBlock(6)));
    for (bool autoOrient : {true, false}) {
        const QString dir = test::MakeTempDir();
        QStringList args{"-o", dir, "-f", "jpg", "--original-size"};
        if (!autoOrient) args << "--no-auto-orient";
        const CliResult r = RunCli(args + QStringList{in + "/portrait.jpg"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString output = dir + "/portrait.jpg";
        EXPECT_EQ(SizeOf(output), autoOrient ? QSize(32, 64) : QSize(64, 32));
        // The output carries no orientation of its own to be turned by again.
        EXPECT_EQ(test::PhotoFields(output).value("Exif.Image.Orientation"), "1");
        const QImage written(output);
        // The upright top left is red; the stored top left is the upright top right.
        const QRgb topLeft = written.pixel(4, 4);
        EXPECT_EQ(qRed(topLeft) > 150 && qGreen(topLeft) < 80, autoOrient);
    }
}

TEST_F(CliTest, PhotoInformationIsKeptUnlessStripped) {
    WriteBytes(in + "/photo.jpg", test::JpegWithExif(test::Quarters(32, 16), test::ExifBlock(1)));
    WriteBytes(in + "/photo-thumb.jpg",
               test::JpegWithExif(test::Quarters(8, 4), test::ExifBlock(1)));
    ASSERT_TRUE(test::AddCameraInfo(in + "/photo.jpg", in + "/photo-thumb.jpg"));
    const struct {
        QStringList args;
        bool kept;
        bool location;
    } cases[] = {
        {{}, true, true}, {{"--strip"}, false, false}, {{"--strip-location"}, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString dir = test::MakeTempDir();
        const CliResult r = RunCli(QStringList{"-o", dir, "-f", "webp", "-W", "20", "-H", "10"} +
                                   c.args + QStringList{in + "/photo.jpg"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const auto fields = test::PhotoFields(dir + "/photo.webp");
        EXPECT_EQ(fields.value("Exif.Image.Model"), c.kept ? "PowerShot S1" : "");
        EXPECT_EQ(fields.value("Xmp.dc.creator"), c.kept ? "Ann Smith" : "");
        EXPECT_EQ(fields.contains("Exif.GPSInfo.GPSLatitude"), c.location);
        EXPECT_EQ(fields.contains("Xmp.exif.GPSLatitude"), c.location);
    }
    EXPECT_TRUE(RunCli({"--help"}).out.contains("--strip-location"));

    // exiv2's complaints about a damaged block never reach the user.
    QByteArray damaged = Contents(in + "/photo.jpg");
    damaged.replace(damaged.indexOf(QByteArray("Exif\0\0", 6)) + 6, 4, "XX*\0");
    WriteBytes(in + "/damaged.jpg", damaged);
    const CliResult r = RunCli({"-o", out, "--quiet", in + "/damaged.jpg"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(test::PhotoFields(out + "/damaged.jpg").value("Exif.Image.Model"), "");
}

TEST_F(CliTest, EncoderSettings) {
    ASSERT_TRUE(Noise(64, 48).save(in + "/a.png"));
    const struct {
        const char* choice;
        const char* scheme;
    } tiff[] = {{"lzw", "LZW"},
                {"ccitt3", "CCITT Group 3"},
                {"ccitt4", "CCITT Group 4"},
                {"rle", "CCITT RLE"},
                {"none", "None"}};
    for (const auto& t : tiff) {
        for (const char* format : {"tiff", "tif"}) {
            const QString dir = test::MakeTempDir();
            const CliResult r = RunCli({"-o", dir, "-f", format, "--tiff-compression", t.choice,
                                        "-W", "40", "-H", "30", in + "/a.png"});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_EQ(test::TiffCompression(dir + "/a." + format), t.scheme) << t.choice;
        }
    }
    for (const char* quality : {"1", "100"}) {
        const QString dir = test::MakeTempDir();
        ASSERT_EQ(RunCli({"-o", dir, "-q", quality, in + "/a.png"}).code, 0);
        QProcess p;
        p.start("identify", {"-format", "%Q", dir + "/a.jpg"});
        p.waitForFinished();
        EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), quality);
    }
}

TEST_F(CliTest, ExistingOutputsAndNames) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(Noise(20, 10).save(in + "/" + name));
    struct Case {
        QStringList args;
        QStringList existing;
        QStringList after;     // the output folder's files after the run
        QStringList untouched; // of the existing ones
    };
    const Case cases[] = {
        {{}, {"a.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg"}}, // skip by default
        {{"--existing", "skip"},
         {"a.jpg", "c.jpg"},
         {"a.jpg", "b.jpg", "c.jpg"},
         {"a.jpg", "c.jpg"}},
        {{"--existing", "overwrite"}, {"a.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}, {}},
        {{"--existing", "rename"},
         {"a.jpg", "a_new_1.jpg"},
         {"a.jpg", "a_new_1.jpg", "a_new_2.jpg", "b.jpg", "c.jpg"},
         {"a.jpg", "a_new_1.jpg"}},
        {{"--replace-name", "holiday", "--existing", "rename"},
         {},
         {"holiday.jpg", "holiday_new_1.jpg", "holiday_new_2.jpg"},
         {}},
        // Three sources of one run that give one name: the later two are no
        // existing files to skip, they get numbered names.
        {{"--replace-name", "holiday"},
         {},
         {"holiday.jpg", "holiday_new_1.jpg", "holiday_new_2.jpg"},
         {}},
        {{"--add-before", "web"}, {}, {"web a.jpg", "web b.jpg", "web c.jpg"}, {}},
        {{"--add-after", "small", "-f", "png"},
         {},
         {"a small.png", "b small.png", "c small.png"},
         {}},
    };
    for (const auto& c : cases) {
        const QString dir = test::MakeTempDir();
        for (const QString& e : c.existing)
            WriteBytes(dir + "/" + e, "old");
        const CliResult r = RunCli(QStringList{"-o", dir} + c.args +
                                   QStringList{in + "/a.png", in + "/b.png", in + "/c.png"});
        EXPECT_EQ(r.code, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), c.after) << c.args.join(' ').toStdString();
        for (const QString& name : c.after)
            EXPECT_EQ(Contents(dir + "/" + name) == "old", c.untouched.contains(name))
                << name.toStdString();
    }
}

TEST_F(CliTest, FolderSources) {
    ASSERT_TRUE(Noise(20, 10).save(in + "/a.jpg", "JPEG"));
    ASSERT_TRUE(Noise(20, 10).save(in + "/B.PNG", "PNG"));
    ASSERT_TRUE(Noise(20, 10).save(in + "/skipped.txt", "PNG"));
    ASSERT_TRUE(QDir(in).mkdir("sub"));
    ASSERT_TRUE(Noise(20, 10).save(in + "/sub/d.png"));
    const CliResult r = RunCli({"-o", out, "-f", "bmp", "-W", "16", "-H", "8", in});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"a.bmp", "B.bmp"}));
    EXPECT_TRUE(r.err.contains("2 written, 0 skipped, 0 failed")) << r.err.toStdString();
}

TEST_F(CliTest, FailuresAreNamedAndTheRunGoesOn) {
    ASSERT_TRUE(Noise(20, 10).save(in + "/good.png"));
    WriteBytes(in + "/broken.png", "\x89PNG\r\n\x1a\n but no more");
    ASSERT_TRUE(Noise(20, 10).save(in + "/IMG_0001.JPG"));
    WriteBytes(in + "/notes.txt", "not a picture");
    const CliResult r = RunCli({"-o", out, "-f", "source", in + "/broken.png", in + "/missing.jpg",
                                in + "/IMG_0001.JPG", in + "/notes.txt", in + "/good.png"});
    EXPECT_EQ(r.code, 1);
    // A camera's upper-case extension is its own format, kept as written.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"good.png", "IMG_0001.JPG"}));
    for (const char* name : {"broken.png", "missing.jpg", "notes.txt"}) {
        const QString line = "pixoltx-cli: " + QDir::toNativeSeparators(in + "/" + name) + ": ";
        EXPECT_TRUE(r.err.contains(line)) << name << "\n" << r.err.toStdString();
    }
    EXPECT_TRUE(r.err.contains("2 written, 0 skipped, 3 failed")) << r.err.toStdString();
    const CliResult quiet = RunCli({"-o", out, "--quiet", in + "/missing.jpg"});
    EXPECT_EQ(quiet.code, 1);
    EXPECT_EQ(quiet.err.count('\n'), 1) << quiet.err.toStdString(); // the failure only
}

// The later outputs by their -f names, and each source's own format for the
// new formats: WebP and AVIF write themselves, a HEIC source names its format.
TEST_F(CliTest, WebpAndAvifOutputsAndTheirOwnFormat) {
    ASSERT_TRUE(Noise(40, 20).save(in + "/a.png"));
    const CliResult help = RunCli({"--help"});
    EXPECT_TRUE(help.out.contains("ico|webp|avif|source")) << help.out.toStdString();
    for (const char* format : {"webp", "avif"}) {
        SCOPED_TRACE(format);
        const CliResult r = RunCli({"-o", out, "-f", format, "-W", "16", "-H", "8", in + "/a.png"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QString written = out + "/a." + format;
        const ImageHeader header = ReadImageHeader(written);
        EXPECT_EQ(header.format, format) << header.error.detail.toStdString();
        EXPECT_EQ(header.size, QSize(16, 8));
    }
    const QString own = test::MakeTempDir();
    ASSERT_TRUE(QFile::copy(out + "/a.webp", own + "/p.webp"));
    ASSERT_TRUE(QFile::copy(out + "/a.avif", own + "/q.avif"));
    const char heic[] = "\0\0\0\x18"
                        "ftypheic\0\0\0\0mif1heic";
    WriteBytes(own + "/IMG_0001.HEIC", QByteArray(heic, sizeof heic - 1));
    const QString out2 = test::MakeTempDir();
    const CliResult r = RunCli({"-o", out2, "-f", "source", "-W", "8", "-H", "4", own});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(QDir(out2).entryList(QDir::Files), (QStringList{"p.webp", "q.avif"}));
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(own + "/IMG_0001.HEIC") +
                               ": no output format: HEIF"))
        << r.err.toStdString();
}

// A folder that cannot be written: for root, whom the folder's permissions do
// not stop, the converter runs without the capability that overrides them.
TEST_F(CliTest, AReadOnlyFolderFailsEveryFileAndLosesNothing) {
    ASSERT_TRUE(Noise(20, 10).save(in + "/a.png"));
    ASSERT_TRUE(Noise(20, 10).save(in + "/b.png"));
    ASSERT_TRUE(QDir().mkpath(out));
    WriteBytes(out + "/a.jpg", "keep me");
    ASSERT_EQ(chmod(out.toLocal8Bit().constData(), 0555), 0);
    QStringList wrapper;
    if (geteuid() == 0)
        wrapper = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"};
    const CliResult r =
        RunCli({"-o", out, "--existing", "overwrite", in + "/a.png", in + "/b.png"}, wrapper);
    chmod(out.toLocal8Bit().constData(), 0755);
    if (r.code == 0)
        GTEST_SKIP() << "this process can write into a folder without write permission";
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("a.png: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("b.png: ")) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
    EXPECT_EQ(Contents(out + "/a.jpg"), "keep me");
}

// An output folder that a file stands in the way of is one usage error, said
// once; one that cannot be made below a read-only folder ends the run with
// that cause, once, instead of a "no such file" for every source.
TEST_F(CliTest, AnOutputFolderThatCannotBeMadeIsSaidOnce) {
    ASSERT_TRUE(Noise(20, 10).save(in + "/a.png"));
    ASSERT_TRUE(Noise(20, 10).save(in + "/b.png"));
    const QString file = test::MakeTempDir() + "/taken";
    WriteBytes(file, "a file, not a folder");
    const struct {
        QString output;
        QString message;
    } files[] = {
        {file, "pixoltx-cli: -o " + file + ": not a folder\n"},
        {file + "/sub", "pixoltx-cli: -o " + file + "/sub: " + file + " is not a folder\n"},
    };
    for (const auto& c : files) {
        for (const QStringList& extra : {QStringList{}, QStringList{"--dry-run"}}) {
            const CliResult r = RunCli(QStringList{"-o", c.output} + extra + QStringList{in});
            EXPECT_EQ(r.code, 2) << r.err.toStdString();
            EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
            EXPECT_EQ(r.err.count("pixoltx-cli: "), 1) << r.err.toStdString(); // said once
        }
    }
    EXPECT_EQ(Contents(file), "a file, not a folder");

    const QString locked = test::MakeTempDir() + "/locked";
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_EQ(chmod(locked.toLocal8Bit().constData(), 0555), 0);
    QStringList wrapper;
    if (geteuid() == 0)
        wrapper = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"};
    const QString target = locked + "/out/deeper";
    const CliResult r = RunCli({"-o", target, "--json", in}, wrapper);
    chmod(locked.toLocal8Bit().constData(), 0755);
    if (QFileInfo::exists(target))
        GTEST_SKIP() << "this process can write into a folder without write permission";
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_EQ(r.err, "pixoltx-cli: cannot make the output folder " + target + " in " + locked +
                         ": permission denied\n");
    EXPECT_EQ(r.out.trimmed().count('\n'), 0) << "the summary alone: " << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\"failed\":2")) << r.out.toStdString();
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A full disk, made with a file-size limit: the write fails part way, and the
// file it was to replace stays whole.
TEST_F(CliTest, AFullDiskLeavesTheOldFileWhole) {
    ASSERT_TRUE(Noise(300, 300).save(in + "/a.png"));
    ASSERT_TRUE(QDir().mkpath(out));
    WriteBytes(out + "/a.png", "keep me");
    const CliResult r = RunCli(
        {"-o", out, "-f", "png", "--original-size", "--existing", "overwrite", in + "/a.png"}, {},
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("a.png: cannot write " + QDir::toNativeSeparators(out) +
                               "/a.png: file too large"))
        << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.png"});
    EXPECT_EQ(Contents(out + "/a.png"), "keep me");
}

TEST_F(CliTest, WatermarkFilterAndThreadsGiveTheSameFilesEveryTime) {
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Noise(120, 90).save(in + QStringLiteral("/p%1.png").arg(i)));
    const QStringList job = {"-f",       "png",         "-W",
                             "80",       "-H",          "60",
                             "--filter", "sharpen",     "--watermark",
                             "Pixolt",   "--font-size", "20",
                             "--color",  "ff0000",      "--transparency",
                             "5",        "--position",  "4,8",
                             in};
    const QString one = test::MakeTempDir();
    const QString many = test::MakeTempDir();
    const QString plain = test::MakeTempDir();
    ASSERT_EQ(RunCli(QStringList{"-o", one, "-j", "1"} + job).code, 0);
    ASSERT_EQ(RunCli(QStringList{"-o", many, "-j", "4"} + job).code, 0);
    ASSERT_EQ(
        RunCli({"-o", plain, "-f", "png", "-W", "80", "-H", "60", "--filter", "sharpen", in}).code,
        0);
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("/p%1.png").arg(i);
        EXPECT_EQ(Contents(one + name), Contents(many + name)) << i;
        EXPECT_NE(Contents(one + name), Contents(plain + name)) << "no watermark on " << i;
        EXPECT_EQ(SizeOf(one + name), QSize(80, 60));
    }
}

// With each source's own size the watermark was placed on the source itself,
// so it keeps its size on every source, as in the window; a position may lie
// left of or above the picture.
TEST_F(CliTest, TheWatermarkOfOwnSizesIsPlacedOnEachSource) {
    struct Source {
        const char* name;
        QSize size;
    };
    const Source sources[] = {{"small.png", {60, 40}}, {"large.png", {240, 160}}};
    for (const Source& s : sources)
        ASSERT_TRUE(Noise(s.size.width(), s.size.height()).save(in + "/" + s.name));
    const QStringList mark = {"-f",          "png", "--original-size", "--watermark", "Wm",
                              "--font-size", "12",  "--position=-3,5"};
    const QString byDefault = test::MakeTempDir();
    ASSERT_EQ(RunCli(QStringList{"-o", byDefault} + mark + QStringList{in}).code, 0);
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const QString given = test::MakeTempDir();
        const QString reference = QStringLiteral("%1x%2").arg(s.size.width()).arg(s.size.height());
        const CliResult r = RunCli(QStringList{"-o", given} + mark +
                                   QStringList{"--reference", reference, in + "/" + s.name});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(Contents(byDefault + "/" + s.name), Contents(given + "/" + s.name));
        EXPECT_EQ(SizeOf(byDefault + "/" + s.name), s.size);
    }
    // The position's own form with a space works too.
    EXPECT_EQ(RunCli({"-o", test::MakeTempDir(), "--watermark", "x", "--position", "-3,-4",
                      in + "/small.png"})
                  .code,
              0);
}

TEST_F(CliTest, AJobFileRunsAsItsOptionsDo) {
    ASSERT_TRUE(Noise(120, 90).save(in + "/a.png"));
    ASSERT_TRUE(Noise(90, 120).save(in + "/b.png"));
    const QStringList options = {
        "-W",       "64",      "--keep-proportions", "-f", "png",         "--rotate", "90",
        "--filter", "sharpen", "--watermark",        "P",  "--add-after", "web"};
    const QString jobFile = in + "/web.json";
    const CliResult saved = RunCli(QStringList{"--save-job", jobFile} + options);
    ASSERT_EQ(saved.code, 0) << saved.err.toStdString();
    // The same job printed is the same file.
    const CliResult printed = RunCli(QStringList{"--save-job", "-"} + options);
    EXPECT_EQ(printed.out.toUtf8(), Contents(jobFile));

    const QString direct = out + "-direct";
    ASSERT_EQ(RunCli(QStringList{"-o", direct} + options + QStringList{in}).code, 0);
    const CliResult run = RunCli({"--job", jobFile, "-o", out, in});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    for (const char* name : {"/a web.png", "/b web.png"}) {
        ASSERT_TRUE(QFileInfo::exists(out + name)) << name;
        EXPECT_EQ(Contents(out + name), Contents(direct + name)) << name;
    }

    // Options beside the job file change its fields, and only those.
    const QString wider = out + "-wider";
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", wider, "-W", "32", in + "/a.png"}).code, 0);
    EXPECT_EQ(SizeOf(wider + "/a web.png"), QSize(24, 32)); // turned: 32 x 24 before the turn
}

// A set from the command line: the files, their sizes and names, and the
// job file that says the same.
TEST_F(CliTest, AlsoWritesASetOfSizesAndFormats) {
    ASSERT_TRUE(Noise(200, 100).save(in + "/wide.png"));
    ASSERT_TRUE(Noise(60, 120).save(in + "/tall.png"));
    const QStringList options = {
        "-W",     "150",    "--keep-proportions", "-f",     "png", "--also",       "100", "--also",
        "50:jpg", "--also", "40x40:webp:60",      "--also", "80",  "--shrink-only"};
    const CliResult r = RunCli(QStringList{"-o", out} + options + QStringList{in});
    // "tall" is kept at its own 60 wide by 100 and by 80: the second output
    // of that name fails and is not written over the first.
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("9 written, 0 skipped, 1 failed")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("tall-60w.png: another output of the same source has this name"))
        << r.err.toStdString();
    const struct {
        const char* file;
        QSize size;
    } expected[] = {
        {"wide.png", {150, 75}},     {"wide-100w.png", {100, 50}}, {"wide-50w.jpg", {50, 25}},
        {"wide-40w.webp", {40, 20}}, {"wide-80w.png", {80, 40}},   {"tall.png", {60, 120}},
        {"tall-60w.png", {60, 120}}, {"tall-50w.jpg", {50, 100}},  {"tall-40w.webp", {40, 80}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(SizeOf(out + "/" + e.file), e.size) << e.file;
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 9);

    // The same set as a job file, with another name template.
    const QString jobFile = in + "/set.json";
    ASSERT_EQ(RunCli(QStringList{"--save-job", jobFile} + options +
                     QStringList{"--set-name", "{name}_{width}x{height}.{ext}"})
                  .code,
              0);
    const QString again = out + "-again";
    const CliResult fromFile = RunCli({"--job", jobFile, "-o", again, in + "/wide.png"});
    ASSERT_EQ(fromFile.code, 0) << fromFile.err.toStdString();
    for (const char* file : {"wide.png", "wide_100x50.png", "wide_50x25.jpg", "wide_40x20.webp"})
        EXPECT_TRUE(QFileInfo::exists(again + "/" + file)) << file;
    EXPECT_EQ(Contents(again + "/wide_100x50.png"), Contents(out + "/wide-100w.png"));
}

// --also WxH sizes in the job's mode: the rules and the boxes of fit, fill
// and pad take W x H as their box; a mode without a box fits inside W x H
// with the source's proportions, never the job's own number.
TEST_F(CliTest, AlsoBoxTakesTheJobsModeOrFitsInside) {
    ASSERT_TRUE(Noise(200, 100).save(in + "/wide.png"));
    ASSERT_TRUE(Noise(60, 120).save(in + "/tall.png"));
    const struct {
        QStringList mode;
        QSize wide, tall; // of the --also 50x40 output
    } cases[] = {
        {{"-W", "10", "-H", "10"}, {50, 40}, {50, 40}}, // the rules: W x H as it stands
        {{"--mode", "fit", "-W", "10", "-H", "10"}, {50, 25}, {20, 40}},
        {{"--mode", "fill", "-W", "10", "-H", "10"}, {50, 40}, {50, 40}},
        {{"--mode", "pad", "-W", "10", "-H", "10"}, {50, 40}, {50, 40}},
        {{"--percent", "10"}, {50, 25}, {20, 40}},
        {{"--long-edge", "10"}, {50, 25}, {20, 40}},
        {{"--short-edge", "10"}, {50, 25}, {20, 40}},
        {{"--max-megapixels", "0.0001"}, {50, 25}, {20, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.join(' ').toStdString());
        const QString dir = test::MakeTempDir();
        const CliResult r = RunCli(
            QStringList{"-o", dir, "-f", "png", "--also", "50x40", "--set-name", "{name}-set"} +
            c.mode + QStringList{"--quiet", in});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(SizeOf(dir + "/wide-set.png"), c.wide);
        EXPECT_EQ(SizeOf(dir + "/tall-set.png"), c.tall);
    }
}

TEST_F(CliTest, SrcsetNamesWhatWasWrittenByFormat) {
    ASSERT_TRUE(Noise(200, 100).save(in + "/a b,c.png"));
    const CliResult r =
        RunCli({"-o", out, "-W", "160", "--keep-proportions", "-f", "webp", "--also", "80",
                "--also", "160:jpg", "--also", "80:jpg", "--srcset", "--quiet", in + "/a b,c.png"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString source = in + "/a b,c.png";
    EXPECT_EQ(r.out, source +
                         "\tsrcset=\"a%20b%2Cc.webp 160w, a%20b%2Cc-80w.webp 80w\" "
                         "type=\"image/webp\"\n" +
                         source +
                         "\tsrcset=\"a%20b%2Cc-160w.jpg 160w, a%20b%2Cc-80w.jpg 80w\" "
                         "type=\"image/jpeg\"\n");
}

TEST_F(CliTest, MaxSizeSearchesTheQualityAndSaysWhenItMisses) {
    ASSERT_TRUE(Noise(120, 90).save(in + "/a.png"));
    // Met: the file fits, at a quality below the one asked for.
    const QString met = out + "-met";
    const CliResult fits = RunCli({"-o", met, "-f", "jpg", "-q", "95", "--original-size",
                                   "--max-size", "12k", "--json", in + "/a.png"});
    ASSERT_EQ(fits.code, 0) << fits.err.toStdString();
    EXPECT_LE(QFileInfo(met + "/a.jpg").size(), 12 * 1024);
    EXPECT_TRUE(fits.out.contains("\"limit_missed\":false")) << fits.out.toStdString();
    QProcess identify;
    identify.start("identify", {"-format", "%Q", met + "/a.jpg"});
    identify.waitForFinished();
    const int quality = QString::fromLatin1(identify.readAllStandardOutput()).trimmed().toInt();
    EXPECT_LT(quality, 95);
    EXPECT_TRUE(fits.out.contains(QStringLiteral("\"quality\":%1").arg(quality)))
        << fits.out.toStdString();
    // Missed: written all the same, and told on standard error even when quiet.
    const QString missed = out + "-missed";
    const CliResult over = RunCli({"-o", missed, "-f", "webp", "--original-size", "--max-size",
                                   "100", "--quiet", "--also", "60:jpg", in + "/a.png"});
    EXPECT_EQ(over.code, 0) << over.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(missed + "/a.webp"));
    EXPECT_TRUE(QFileInfo::exists(missed + "/a-60w.jpg"));
    EXPECT_EQ(over.err.count("over the limit of 100 bytes even at quality"), 2)
        << over.err.toStdString();
    // The summary counts them.
    const CliResult counted = RunCli({"-o", missed, "--existing", "overwrite", "-f", "webp",
                                      "--max-size", "100", in + "/a.png"});
    EXPECT_TRUE(counted.err.contains("1 written, 0 skipped, 0 failed, 1 over the byte limit"))
        << counted.err.toStdString();
}

TEST_F(CliTest, KeepIfSmallerCopiesASmallerSourceOfTheSameFormat) {
    ASSERT_TRUE(Noise(64, 48).save(in + "/small.jpg", "JPG", 20));
    const CliResult r = RunCli({"-o", out, "-f", "jpg", "-q", "100", "--original-size",
                                "--keep-if-smaller", "--json", in + "/small.jpg"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(Contents(out + "/small.jpg"), Contents(in + "/small.jpg"));
    EXPECT_TRUE(r.out.contains("\"kept_source\":true")) << r.out.toStdString();
    // Resized, it is the output.
    const QString resized = out + "-resized";
    ASSERT_EQ(RunCli({"-o", resized, "-f", "jpg", "-q", "100", "-W", "32", "--keep-proportions",
                      "--keep-if-smaller", in + "/small.jpg"})
                  .code,
              0);
    EXPECT_EQ(SizeOf(resized + "/small.jpg"), QSize(32, 24));
}

TEST_F(CliTest, ARefusedJobFileStopsBeforeAnything) {
    ASSERT_TRUE(Noise(8, 8).save(in + "/a.png"));
    struct Case {
        QByteArray text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"version\": 1, \"size\": {\"width\": \"wide\"}}", "field \"size.width\""},
        {"{\"version\": 9}", "newer"},
        {"{\"version\": 1, \"filter\": \"blur\"}", "field \"filter\": unknown field"},
        {"{\"version\": 1, \"output\"", "no JSON"},
    };
    for (const Case& c : cases) {
        const QString jobFile = in + "/bad.json";
        WriteBytes(jobFile, c.text);
        const CliResult r = RunCli({"--job", jobFile, "-o", out, in});
        EXPECT_EQ(r.code, 2) << c.text.toStdString();
        EXPECT_TRUE(r.err.contains(jobFile) && r.err.contains(QLatin1String(c.says)))
            << r.err.toStdString();
    }
    EXPECT_EQ(RunCli({"--job", in + "/missing.json", "-o", out, in}).code, 2);
    // A job file without a folder needs -o; one with a folder does not.
    const CliResult noFolder = RunCli({"--save-job", in + "/nofolder.json"});
    ASSERT_EQ(noFolder.code, 0) << noFolder.err.toStdString();
    EXPECT_EQ(RunCli({"--job", in + "/nofolder.json", in}).code, 2);
    EXPECT_FALSE(QFileInfo::exists(out));
    ASSERT_EQ(RunCli({"--save-job", in + "/folder.json", "-o", out, "-f", "png"}).code, 0);
    ASSERT_EQ(RunCli({"--job", in + "/folder.json", in + "/a.png"}).code, 0);
    EXPECT_TRUE(QFileInfo::exists(out + "/a.png"));
    // Saving takes no sources.
    EXPECT_EQ(RunCli({"--save-job", in + "/x.json", in}).code, 2);
}

// The sizing modes from the command line: what excludes what and which
// values are refused before anything is written, the size of each output,
// and a job file that says the same as the options.
TEST_F(CliTest, SizingModes) {
    const QString a = in + "/a.png";
    ASSERT_TRUE(Noise(300, 200).save(a));
    ASSERT_TRUE(Noise(200, 300).save(in + "/tall.png"));
    const QStringList refused[] = {
        {"--mode", "stretch"},
        {"--mode", "percent"},
        {"--mode", "fill", "--percent", "50"},
        {"--long-edge", "100", "--short-edge", "100"},
        {"--percent", "50", "--max-megapixels", "1"},
        {"--mode", "fit", "--keep-proportions"},
        {"--long-edge", "100", "--original-size"},
        {"--long-edge", "100", "-W", "100"},
        {"--percent", "50", "-H", "100"},
        {"--mode", "fill", "-W", "0"},
        {"--mode", "fill", "-W", "20000", "-H", "20000"},
        {"--mode", "pad", "-W", "10001", "-H", "10000"},
        {"--percent", "0"},
        {"--percent", "0x50"},
        {"--percent", "50x"},
        {"--percent", "-5"},
        {"--percent", "1e2"},
        {"--percent", "10001"},
        {"--long-edge", "0"},
        {"--short-edge", "100000"},
        {"--max-megapixels", "0"},
        {"--max-megapixels", "101"},
        {"--max-megapixels", "nan"},
        {"--anchor", "top"},
        {"--mode", "fit", "--anchor", "top"},
        {"--mode", "fill", "--anchor", "middle"},
        {"--mode", "pad", "--anchor", "attention"},
        {"--mode", "fill", "--pad-color", "ffffff"},
        {"--mode", "pad", "--pad-color", "white"},
        {"--mode", "pad", "--pad-color", "fff"},
    };
    for (const QStringList& args : refused) {
        const CliResult r = RunCli(QStringList{"-o", out} + args + QStringList{a});
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("pixoltx-cli: ")) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out)); // nothing was started

    struct Case {
        QStringList args;
        QString source;
        QSize expected;
    };
    const Case cases[] = {
        {{"--mode", "fit", "-W", "100", "-H", "100"}, "a.png", {100, 67}},
        {{"--mode", "fit", "-W", "100", "-H", "100"}, "tall.png", {67, 100}},
        {{"--mode", "fill", "-W", "50", "-H", "50", "--anchor", "attention"}, "a.png", {50, 50}},
        {{"--mode", "fill", "-W", "500", "-H", "500", "--shrink-only"}, "a.png", {300, 200}},
        {{"--mode", "pad", "-W", "90", "-H", "40", "--pad-color", "transparent"},
         "a.png",
         {90, 40}},
        {{"--percent", "50x10"}, "a.png", {150, 20}},
        {{"--percent", "33.3"}, "tall.png", {67, 100}},
        {{"--long-edge", "150"}, "tall.png", {100, 150}},
        {{"--short-edge", "150"}, "tall.png", {150, 225}},
        {{"--short-edge", "400", "--shrink-only"}, "tall.png", {200, 300}},
        {{"--max-megapixels", "0.015"}, "a.png", {150, 100}},
        {{"--long-edge", "150", "--rotate", "90"}, "a.png", {100, 150}},
    };
    for (const auto& c : cases) {
        const QString dir = test::MakeTempDir();
        const CliResult r =
            RunCli(QStringList{"-o", dir, "-f", "png"} + c.args + QStringList{in + "/" + c.source});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QString output = dir + "/" + QFileInfo(c.source).completeBaseName() + ".png";
        EXPECT_EQ(SizeOf(output), c.expected) << c.args.join(' ').toStdString();
    }
    // Pad's transparent border is transparent in a PNG.
    const QString padded = test::MakeTempDir();
    ASSERT_EQ(RunCli({"-o", padded, "-f", "png", "--mode", "pad", "-W", "90", "-H", "40",
                      "--pad-color", "transparent", a})
                  .code,
              0);
    const QImage border(padded + "/a.png");
    EXPECT_EQ(qAlpha(border.pixel(0, 20)), 0);
    EXPECT_EQ(qAlpha(border.pixel(45, 20)), 255);

    // A job file says the same as the options, and options beside it change
    // the mode it holds.
    const QStringList options = {"--mode", "fill",     "-W",           "60", "-H",
                                 "30",     "--anchor", "bottom-right", "-f", "png"};
    const QString jobFile = in + "/fill.json";
    ASSERT_EQ(RunCli(QStringList{"--save-job", jobFile} + options).code, 0);
    const QString direct = out + "-direct";
    ASSERT_EQ(RunCli(QStringList{"-o", direct} + options + QStringList{a}).code, 0);
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", out, a}).code, 0);
    EXPECT_EQ(Contents(out + "/a.png"), Contents(direct + "/a.png"));
    const QString edge = out + "-edge";
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", edge, "--long-edge", "100", a}).code, 0);
    EXPECT_EQ(SizeOf(edge + "/a.png"), QSize(100, 67));
    const QString kept = out + "-kept";
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", kept, "--keep-proportions", a}).code, 0);
    EXPECT_EQ(SizeOf(kept + "/a.png"), QSize(60, 40)); // back to the rules
    // The job's own mode takes --anchor; a job of another mode does not.
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", out + "-top", "--anchor", "top", a}).code, 0);
    EXPECT_EQ(RunCli({"--job", jobFile, "-o", out, "--long-edge", "9", "--anchor", "top", a}).code,
              2);
}

namespace {

// The colour at (x, y) of a written output.
QRgb PixelOf(const QString& path, int x, int y) {
    return QImage(path).convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2 && std::abs(qAlpha(a) - qAlpha(b)) <= 2;
}

} // namespace

// The options as the help states them: a share of the output's width, an
// anchor with an offset inwards, the opacity; or pixels of a reference
// picture scaled to the output. A job file saved with them gives the same files.
TEST_F(CliTest, TheLogoOptionsPlaceTheLogoOnEveryOutput) {
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(in + "/photo.png"));
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString logo = test::MakeTempDir() + "/logo.png";
    ASSERT_TRUE(red.save(logo));

    const QStringList share = {"-f",
                               "png",
                               "-W",
                               "200",
                               "-H",
                               "100",
                               "--logo",
                               logo,
                               "--logo-opacity",
                               "60",
                               "--logo-width",
                               "15%",
                               "--logo-anchor",
                               "bottom-right",
                               "--logo-offset",
                               "20,20"};
    const CliResult r = RunCli(QStringList{"-o", out} + share + QStringList{in + "/photo.png"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 30 x 15 at (150, 65): red at 60% over white.
    const QString photo = out + "/photo.png";
    EXPECT_TRUE(Near(PixelOf(photo, 150, 65), qRgb(255, 102, 102)));
    EXPECT_TRUE(Near(PixelOf(photo, 179, 79), qRgb(255, 102, 102)));
    for (const QPoint p : {QPoint(149, 70), QPoint(180, 70), QPoint(160, 64), QPoint(160, 80)})
        EXPECT_EQ(PixelOf(photo, p.x(), p.y()), qRgb(255, 255, 255)) << p.x() << "," << p.y();

    const QString pixels = out + "-pixels";
    const CliResult p = RunCli({"-o", pixels, "-f", "png", "-W", "200", "-H", "100", "--logo", logo,
                                "--logo-width", "40", "--logo-reference", "100x50", "--logo-anchor",
                                "top-left", "--logo-offset", "5,5", in + "/photo.png"});
    ASSERT_EQ(p.code, 0) << p.err.toStdString();
    // 80 x 40 at (10, 10), opaque.
    EXPECT_EQ(PixelOf(pixels + "/photo.png", 10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(PixelOf(pixels + "/photo.png", 89, 49), qRgb(255, 0, 0));
    EXPECT_EQ(PixelOf(pixels + "/photo.png", 9, 9), qRgb(255, 255, 255));
    EXPECT_EQ(PixelOf(pixels + "/photo.png", 90, 50), qRgb(255, 255, 255));

    const QString jobFile = in + "/logo.json";
    ASSERT_EQ(RunCli(QStringList{"--save-job", jobFile} + share).code, 0);
    EXPECT_TRUE(Contents(jobFile).contains("\"anchor\": \"bottom-right\""));
    const QString fromJob = out + "-job";
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", fromJob, in + "/photo.png"}).code, 0);
    EXPECT_EQ(Contents(fromJob + "/photo.png"), Contents(photo));
    // --logo "" takes the job file's logo away.
    const QString without = out + "-without";
    ASSERT_EQ(RunCli({"--job", jobFile, "--logo", "", "-o", without, in + "/photo.png"}).code, 0);
    EXPECT_EQ(PixelOf(without + "/photo.png", 160, 70), qRgb(255, 255, 255));
    const CliResult none = RunCli({"--job", jobFile, "--logo", "", "--save-job", "-"});
    const auto logoOf = [](const QString& job) {
        return QJsonDocument::fromJson(job.toUtf8())["edits"]["logo"].toObject();
    };
    EXPECT_EQ(logoOf(none.out), logoOf(RunCli({"--save-job", "-"}).out))
        << "no logo: the job has none of its fields";
}

// A logo that cannot be read stops the run before any source is opened, as
// a usage error naming the file and why, whether it came as an option or in
// a job file.
TEST_F(CliTest, AnUnreadableLogoStopsTheRunBeforeItStarts) {
    ASSERT_TRUE(Noise(16, 16).save(in + "/a.png"));
    QByteArray png = Contents(in + "/a.png");
    const QString damaged = test::MakeTempDir() + "/damaged.png";
    WriteBytes(damaged, png.left(png.size() - 30));
    const CliResult r = RunCli({"-o", out, "--logo", damaged, in + "/a.png"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith("pixoltx-cli: the logo " + damaged + " cannot be read: "))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    const QString jobFile = in + "/job.json";
    ASSERT_EQ(RunCli({"--save-job", jobFile, "--logo", in + "/gone.svg"}).code, 0)
        << "a job is saved for where its logo will be";
    const CliResult fromJob = RunCli({"--job", jobFile, "-o", out, "--dry-run", in + "/a.png"});
    EXPECT_EQ(fromJob.code, 2);
    EXPECT_TRUE(fromJob.err.contains(in + "/gone.svg")) << fromJob.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Names from the photo: the capture time and camera where the EXIF has them,
// the file's own time where it does not; the number counts the sources given.
// The outputs keep their sources' times, or the capture time.
TEST_F(CliTest, NamesFromThePhotoAndDatesKept) {
    const QString photo = in + "/IMG_0001.JPG";
    ASSERT_TRUE(Noise(40, 30).save(photo, "JPEG"));
    ASSERT_TRUE(test::RunExiv2({"-M", "set Exif.Image.Make NIKON CORPORATION", "-M",
                                "set Exif.Image.Model NIKON D750", "-M",
                                "set Exif.Photo.DateTimeOriginal 2024:07:14 12:30:05", "-M",
                                "set Exif.Photo.OffsetTimeOriginal +02:00", photo}));
    const QString scan = in + "/scan.png";
    ASSERT_TRUE(Noise(40, 30).save(scan, "PNG"));
    const qint64 scanTime =
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::LocalTime).toSecsSinceEpoch();
    struct timespec times[2] = {{scanTime, 123456789}, {scanTime, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(scan).constData(), times, 0), 0);

    const QStringList args{"-f",
                           "png",
                           "-W",
                           "20",
                           "-H",
                           "15",
                           "--name",
                           "{date:%Y%m%d-%H%M%S}_{camera}_{n:03}_{width}",
                           "--keep-dates=capture"};
    const CliResult r = RunCli(QStringList{"-o", out} + args + QStringList{photo, scan});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString photoOut = out + "/20240714-123005_NIKON D750_001_20.png";
    const QString scanOut = out + "/20200102-030405__002_20.png";
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{QFileInfo(scanOut).fileName(), QFileInfo(photoOut).fileName()}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(photoOut).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec,
              QDateTime(QDate(2024, 7, 14), QTime(10, 30, 5), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(st.st_mtim.tv_nsec, 0);
    ASSERT_EQ(::stat(QFile::encodeName(scanOut).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, scanTime); // no EXIF: the file's own time
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);

    // The same job as a job file gives the same names and times; its dry
    // run names them too.
    const QString jobFile = in + "/names.json";
    ASSERT_EQ(RunCli(QStringList{"--save-job", jobFile, "-o", out} + args).code, 0);
    const QString saved = QString::fromUtf8(Contents(jobFile));
    EXPECT_TRUE(saved.contains("\"keep_dates\": \"capture\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\"template\": \"{date:%Y%m%d-%H%M%S}_{camera}_{n:03}_{width}\""))
        << saved.toStdString();
    const QString out2 = test::MakeTempDir();
    const CliResult plan = RunCli({"--job", jobFile, "-o", out2, "--dry-run", photo, scan});
    EXPECT_EQ(plan.out, photo + " -> " + out2 + "/" + QFileInfo(photoOut).fileName() + "\n" + scan +
                            " -> " + out2 + "/" + QFileInfo(scanOut).fileName() + "\n");
    ASSERT_EQ(RunCli({"--job", jobFile, "-o", out2, photo, scan}).code, 0);
    EXPECT_EQ(QDir(out2).entryList(QDir::Files), QDir(out).entryList(QDir::Files));
    ASSERT_EQ(
        ::stat(QFile::encodeName(out2 + "/" + QFileInfo(scanOut).fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    // --keep-dates alone: the modification time, also of the photo.
    const QString out3 = test::MakeTempDir();
    ASSERT_EQ(RunCli({"-o", out3, "-f", "png", "--keep-dates", scan}).code, 0);
    ASSERT_EQ(::stat(QFile::encodeName(out3 + "/scan.png").constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, scanTime);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
}

// a.jpg, a.tif and a.webp to PNG, or two folders' IMG_0001.JPG, give one
// output name: with the default --existing skip the later sources are
// written under numbered names and named on standard error, never skipped
// as if their name were an earlier run's output. A rerun then skips all.
TEST_F(CliTest, SourcesOfOneNameInOneRunAreNumberedNotSkipped) {
    ASSERT_TRUE(Noise(20, 10).save(in + "/a.jpg", "JPEG"));
    ASSERT_EQ(RunCli({"-o", in, "-f", "tif", in + "/a.jpg"}).code, 0);
    ASSERT_EQ(RunCli({"-o", in, "-f", "webp", in + "/a.jpg"}).code, 0);
    ASSERT_EQ(QDir(in).entryList(QDir::Files), (QStringList{"a.jpg", "a.tif", "a.webp"}));
    const CliResult r = RunCli({"-o", out, "-f", "png", "-W", "20", "-H", "10", "--json", in});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{"a.png", "a_new_1.png", "a_new_2.png"}));
    EXPECT_TRUE(r.err.contains("3 written, 0 skipped, 0 failed")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(in + "/a.tif: " + out +
                               "/a.png is the output of an earlier "
                               "source; written as " +
                               out + "/a_new_1.png"))
        << r.err.toStdString();
    EXPECT_EQ(r.out.count("\"clash\":\"" + out + "/a.png\""), 2) << r.out.toStdString();
    EXPECT_EQ(r.out.count("\"clash\":null"), 1) << r.out.toStdString();
    const CliResult again = RunCli({"-o", out, "-f", "png", "-W", "20", "-H", "10", in});
    EXPECT_TRUE(again.err.contains("0 written, 3 skipped, 0 failed")) << again.err.toStdString();

    const QString trip = test::MakeTempDir();
    const QString home = test::MakeTempDir();
    ASSERT_TRUE(Noise(20, 10).save(trip + "/IMG_0001.JPG", "JPEG"));
    ASSERT_TRUE(Noise(20, 10).save(home + "/IMG_0001.JPG", "JPEG"));
    const QString out2 = test::MakeTempDir();
    const CliResult two = RunCli({"-o", out2, "-W", "20", "-H", "10", trip, home});
    EXPECT_EQ(two.code, 0);
    EXPECT_EQ(QDir(out2).entryList(QDir::Files),
              (QStringList{"IMG_0001.jpg", "IMG_0001_new_1.jpg"}));
    EXPECT_EQ(Contents(out2 + "/IMG_0001.jpg") == Contents(out2 + "/IMG_0001_new_1.jpg"), false);
}

// A preset is a job file in the presets folder beside the settings file,
// run by its name.
TEST_F(CliTest, APresetRunsAsItsJobFileDoes) {
    ASSERT_TRUE(Noise(120, 90).save(in + "/a.png"));
    const QString config = test::MakeTempDir();
    const QString presets = config + "/Quorna Software/presets";
    ASSERT_TRUE(QDir().mkpath(presets));
    const QStringList options = {"-W", "40", "-H", "40", "--mode", "fill", "-f", "png"};
    ASSERT_EQ(RunCli(QStringList{"--save-job", presets + "/Web 40.json"} + options).code, 0);

    test::ScopedEnv xdg("XDG_CONFIG_HOME", config.toLocal8Bit().constData());
    const CliResult run = RunCli({"--preset", "Web 40", "-o", out, in + "/a.png"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    ASSERT_EQ(RunCli({"--job", presets + "/Web 40.json", "-o", out + "-job", in + "/a.png"}).code,
              0);
    EXPECT_EQ(SizeOf(out + "/a.png"), QSize(40, 40));
    EXPECT_EQ(Contents(out + "/a.png"), Contents(out + "-job/a.png"));

    WriteBytes(presets + "/broken.json", R"({"version": 1, "size": {"mode": "stretch"}})");
    const struct {
        QStringList args;
        QStringList says;
    } refused[] = {
        {{"--preset", "web 40"}, {"\"web 40\"", presets}}, // names are exact
        {{"--preset", "../Web 40"}, {"\"../Web 40\"", "/"}},
        {{"--preset", ".hidden"}, {"dot"}},
        {{"--preset", "broken"}, {presets + "/broken.json", "\"size.mode\""}},
        {{"--preset", "Web 40", "--job", presets + "/Web 40.json"}, {"--job", "--preset"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = RunCli(c.args + QStringList{"-o", out + "-no", in + "/a.png"});
        EXPECT_EQ(r.code, 2);
        for (const QString& s : c.says)
            EXPECT_TRUE(r.err.contains(s)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out + "-no"));

    // Without XDG_CONFIG_HOME the folder is under ~/.config.
    const QString home = test::MakeTempDir();
    test::ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    test::ScopedEnv homeEnv("HOME", home.toLocal8Bit().constData());
    const CliResult missing = RunCli({"--preset", "Web 40", "-o", out, in + "/a.png"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains(home + "/.config/Quorna Software/presets"))
        << missing.err.toStdString();
}

namespace {

// Four frames of 64 x 48, each of its own colour with a white square that
// moves, their own delays (whole hundredths, as GIF keeps them) and three
// plays: what an animated source must keep through a conversion.
const QRgb kFrameColours[] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(30, 60, 200),
                              qRgb(220, 200, 40)};
const int kFrameDelays[] = {50, 120, 200, 70};

Animation FourFrames() {
    Animation a;
    a.loopCount = 3;
    for (int i = 0; i < 4; ++i) {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(kFrameColours[i]);
        for (int y = 4; y < 12; ++y)
            for (int x = 4 + 12 * i; x < 12 + 12 * i; ++x)
                image.setPixel(x, y, qRgb(255, 255, 255));
        a.frames.push_back({image, kFrameDelays[i]});
    }
    return a;
}

QByteArray Encoded(const Animation& a, const char* format) {
    QString error;
    const QByteArray bytes = std::strcmp(format, "gif") == 0 ? EncodeGifAnimation(a, &error)
                                                             : EncodeWebpAnimation(a, 90, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

struct ReadBack {
    AnimationInfo info;
    std::vector<AnimationFrame> frames;
};

// An output read back by the program's own animation decoder.
ReadBack ReadAnimation(const QString& path) {
    QFile file(path);
    ReadBack r;
    if (!file.open(QIODevice::ReadOnly)) return r;
    r.info = DecodeAnimation(file, [&](const AnimationFrame& f) {
        r.frames.push_back({f.image.copy(), f.delayMs});
        return true;
    });
    return r;
}

// Whether the middle of the lower half (away from the square) is about `c`.
bool AboutColour(const QImage& image, QRgb c) {
    const QRgb p = image.pixel(image.width() / 2, image.height() * 3 / 4);
    return std::abs(qRed(p) - qRed(c)) < 24 && std::abs(qGreen(p) - qGreen(c)) < 24 &&
           std::abs(qBlue(p) - qBlue(c)) < 24;
}

QJsonObject FirstJsonLine(const QString& out) {
    return QJsonDocument::fromJson(out.section('\n', 0, 0).toUtf8()).object();
}

} // namespace

TEST_F(CliTest, AnimationsKeepTheirFramesDelaysAndPlays) {
    const Animation source = FourFrames();
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"gif", "gif"}, {"gif", "webp"}, {"webp", "webp"}, {"webp", "gif"}};
    for (const auto& c : cases) {
        const QString what = QStringLiteral("%1 to %2").arg(c.from, c.to);
        SCOPED_TRACE(what.toStdString());
        const QString name = QStringLiteral("%1-%2").arg(c.from, c.to);
        WriteBytes(in + "/" + name + "." + c.from, Encoded(source, c.from));
        const CliResult r = RunCli({"-o", out, "-f", c.to, "-W", "32", "--keep-proportions",
                                    "--json", in + "/" + name + "." + c.from});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject line = FirstJsonLine(r.out);
        EXPECT_EQ(line["frames"].toInt(), 4) << r.out.toStdString();
        EXPECT_EQ(line["written_frames"].toInt(), 4) << r.out.toStdString();
        const ReadBack back = ReadAnimation(out + "/" + name + "." + c.to);
        EXPECT_FALSE(back.info.error.failed()) << back.info.error.detail.toStdString();
        EXPECT_EQ(back.info.canvas, QSize(32, 24));
        EXPECT_EQ(back.info.loopCount, 3);
        EXPECT_FALSE(back.info.truncated);
        ASSERT_EQ(back.frames.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(back.frames[size_t(i)].delayMs, kFrameDelays[i]) << "frame " << i;
            EXPECT_TRUE(AboutColour(back.frames[size_t(i)].image, kFrameColours[i]))
                << "frame " << i;
        }
    }
}

TEST_F(CliTest, AStillOutputOrTheFirstFrameOptionTakesTheFirstFrame) {
    WriteBytes(in + "/a.gif", Encoded(FourFrames(), "gif"));
    WriteBytes(in + "/b.webp", Encoded(FourFrames(), "webp"));
    // A format without frames: the first, and the JSON says of how many.
    for (const char* source : {"a.gif", "b.webp"}) {
        SCOPED_TRACE(source);
        const CliResult r = RunCli({"-o", out, "-f", "png", "--original-size", "--json",
                                    "--existing", "overwrite", in + "/" + source});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject line = FirstJsonLine(r.out);
        EXPECT_EQ(line["frames"].toInt(), 4) << r.out.toStdString();
        EXPECT_EQ(line["written_frames"].toInt(), 1) << r.out.toStdString();
        const QImage png(out + "/" + QFileInfo(source).completeBaseName() + ".png");
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(64, 48));
        EXPECT_TRUE(AboutColour(png, kFrameColours[0]));
    }
    // --first-frame: an animated format written as a still of the first
    // frame, and the job file keeps the choice.
    const QString jobFile = in + "/first.json";
    const CliResult saved =
        RunCli({"--save-job", jobFile, "-o", out + "-first", "-f", "gif", "--first-frame"});
    ASSERT_EQ(saved.code, 0) << saved.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(Contents(jobFile)).contains("\"first_frame\": true"))
        << Contents(jobFile).toStdString();
    for (const QStringList& args : {QStringList{"-o", out + "-first", "-f", "gif", "--first-frame"},
                                    QStringList{"--job", jobFile}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r =
            RunCli(args + QStringList{"--existing", "overwrite", "--json", in + "/a.gif"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(FirstJsonLine(r.out)["written_frames"].toInt(), 1) << r.out.toStdString();
        const ReadBack back = ReadAnimation(out + "-first/a.gif");
        ASSERT_EQ(back.frames.size(), 1u);
        EXPECT_TRUE(AboutColour(back.frames[0].image, kFrameColours[0]));
    }
}
