#include "convert/NameTemplate.h"
#include "PhotoInfoTools.h"
#include "TestEnv.h"
#include "convert/ConvertImage.h"
#include "convert/OutputNaming.h"
#include "imaging/Formats.h"
#include "job/JobWords.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>

#include <sys/stat.h>

using namespace pixolt;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The sample the settings dialog shows: a photo taken 2024-07-14 12:30:05
// with a Canon EOS R6 in a folder Trip, written 1280x853, number 7.
NameFacts Sample() {
    NameFacts f;
    f.sourcePath = QStringLiteral("/photos/Trip/IMG_0001.JPG");
    f.number = 7;
    f.size = QSize(1280, 853);
    f.date = QDate(2024, 7, 14);
    f.time = QTime(12, 30, 5);
    f.camera = QStringLiteral("Canon EOS R6");
    return f;
}

QString Expand(const QString& text, const NameFacts& facts = Sample()) {
    NameTemplateProblem problem;
    const std::optional<NameTemplate> t = NameTemplate::Parse(text, &problem);
    EXPECT_TRUE(t) << text.toStdString() << ": " << problem.Text(kEnglish).toStdString();
    return t ? t->Expand(facts) : QString();
}

void SetTime(const QString& path, FileTime t) {
    struct timespec times[2] = {{t.seconds, t.nanoseconds}, {t.seconds, t.nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

TEST(NameTemplateTest, EveryFieldExpands) {
    struct Case {
        const char* text;
        std::function<void(NameFacts&)> change; // of the sample
        const char* expected;
    };
    const auto none = [](NameFacts&) {};
    const Case cases[] = {
        {"{name}", none, "IMG_0001"},
        {"{ext}", none, "JPG"},
        {"{name}.{ext}", [](NameFacts& f) { f.sourcePath = "/a/archive.tar.gz"; },
         "archive.tar.gz"},
        {"{name}[{ext}]", [](NameFacts& f) { f.sourcePath = "/a/README"; }, "README[]"},
        {"{folder}", none, "Trip"},
        {"{folder}", [](NameFacts& f) { f.sourcePath = "/top.png"; }, ""},
        {"{n}", none, "7"},
        {"{n:04}", none, "0007"},
        {"{n:01}", none, "7"},
        {"{n:03}", [](NameFacts& f) { f.number = 12345; }, "12345"}, // longer: never cut
        {"{date}", none, "2024-07-14_123005"},
        {"{date:%Y%m%d}", none, "20240714"},
        {"{date:%F %H.%M.%S}", none, "2024-07-14 12.30.05"},
        {"{date:%y-%j %%}", none, "24-196 %"},
        {"{date:%d.%m.%Y}", [](NameFacts& f) { f.date = QDate(2001, 2, 3); }, "03.02.2001"},
        {"x{date}", [](NameFacts& f) { f.date = QDate(); }, "x"}, // no date at all
        {"{camera}", none, "Canon EOS R6"},
        {"{width}x{height}", none, "1280x853"},
        {"{{{name}}}", none, "{IMG_0001}"},
        {"}}{{", none, "}{"},
        // Names in other scripts come through whole.
        {"{folder}-{name}",
         [](NameFacts& f) { f.sourcePath = QString::fromUtf8("/фото/Лето 2024/Ёлка №1.jpg"); },
         "Лето 2024-Ёлка №1"},
        {"日本_{n:02}", none, "日本_07"},
        {"{date}_{camera}_{n:04}", none, "2024-07-14_123005_Canon EOS R6_0007"},
    };
    for (const Case& c : cases) {
        NameFacts facts = Sample();
        c.change(facts);
        EXPECT_EQ(Expand(QString::fromUtf8(c.text), facts), QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(NameTemplateTest, RefusedTemplatesSayWhy) {
    using K = NameTemplateProblem::Kind;
    struct Case {
        QString text;
        K kind;
        const char* words; // a part of the English reason
    };
    const Case cases[] = {
        {"{nmae}", K::UnknownField, "unknown field {nmae}"},
        {"{}", K::UnknownField, "unknown field {}"},
        {"{Name}", K::UnknownField, "{Name}"}, // fields are lower case
        {"{name:upper}", K::NoFormat, "{name} takes no format"},
        {"{n:4}", K::NumberFormat, "\"4\""},
        {"{n:0}", K::NumberFormat, "\"0\""},
        {"{n:0x}", K::NumberFormat, "\"0x\""},
        {"{n:021}", K::NumberFormat, "\"021\""},
        {"{date:%Q}", K::DateFormat, "\"%Q\""},
        {"{date:%Y%}", K::DateFormat, "\"%\""},
        {"{date:%Y/%m}", K::Character, "\"/\""},
        {"{name", K::OpenBrace, "without its"},
        {"{na{me}", K::OpenBrace, "without its"},
        {"name}", K::CloseBrace, "without its"},
        {"../{name}", K::Character, "\"/\""},
        {"sub/{name}", K::Character, "\"/\""},
        {QString("a") + QChar(0) + "b", K::Character, "U+0000"},
        {"a\nb", K::Character, "U+000A"},
        {"a\x1b"
         "b",
         K::Character, "U+001B"},
        {QString("a") + QChar(0x85) + "b", K::Character, "U+0085"},
        {"   ", K::Blank, "no name"},
        {"", K::Blank, "no name"},
        {"..", K::Dots, "no file names"},
        {".", K::Dots, "no file names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        NameTemplateProblem problem;
        EXPECT_FALSE(NameTemplate::Parse(c.text, &problem));
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_TRUE(problem.Text(kEnglish).contains(QString::fromUtf8(c.words)))
            << problem.Text(kEnglish).toStdString();
        EXPECT_FALSE(problem.Text(kRussian).isEmpty());
        // The check of the naming says the same, with the template.
        NamingOptions naming;
        naming.nameTemplate = c.text;
        const NamingProblem refused = CheckNaming(naming);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(refused.kind, NamingProblem::Template);
            EXPECT_EQ(refused.reason.kind, c.kind);
        }
    }
    // Dots, braces and blanks among other text are names like any other.
    for (const char* fine : {"..{name}", ". {n}", "{{}}", " {name} "})
        EXPECT_TRUE(NameTemplate::Parse(fine)) << fine;
}

TEST(NameTemplateTest, CameraNamesAreCleanedForAFileName) {
    struct Case {
        QString make, model;
        const char* expected;
    };
    const Case cases[] = {
        {"Canon", "Canon EOS R6", "Canon EOS R6"},
        {"NIKON CORPORATION", "NIKON D750", "NIKON D750"},
        {"SAMSUNG", "samsung SM-G991B", "samsung SM-G991B"},
        {"Apple", "iPhone 15 Pro", "Apple iPhone 15 Pro"},
        {"  OLYMPUS IMAGING CORP.  ", "E-M1MarkII   ", "OLYMPUS IMAGING CORP. E-M1MarkII"},
        {"", "Pixel 8", "Pixel 8"},
        {"FUJIFILM", "", "FUJIFILM"},
        {"", "", ""},
        {"Maker\tCo", "A/B:C*D?", "Maker Co A_B_C_D_"},
        {"Sony", "<\"x\"|y>\\z", "Sony __x__y__z"},
        {"Corp.", "", "Corp"}, // no dot or blank at the end
        {"Ricoh", QString(200, QLatin1Char('x')), nullptr},
    };
    for (const Case& c : cases) {
        const QString name = CameraName(c.make, c.model);
        if (c.expected)
            EXPECT_EQ(name, QString::fromUtf8(c.expected))
                << c.make.toStdString() << " / " << c.model.toStdString();
        else
            EXPECT_EQ(name, QStringLiteral("Ricoh ") + QString(58, QLatin1Char('x')));
    }
}

// The name a template gives one source is checked: nothing, "." or ".."
// fail that source only; the output format's extension always follows.
TEST(NameTemplateTest, OutputNamesByTemplate) {
    NamingOptions naming;
    naming.nameTemplate = QStringLiteral("{camera}");
    // The rules rest while a template names the files.
    naming.changeFileName = true;
    naming.replaceName = QStringLiteral("ignored");
    naming.fileNameMode = 0;
    naming.nameText = QStringLiteral("ignored");
    const int png = FormatNumberOfWord(QStringLiteral("png"));
    NameTemplateProblem problem;
    EXPECT_EQ(BuildOutputName("/in/a.jpg", "/out", png, naming, Sample(), &problem),
              QDir::toNativeSeparators("/out/") + "Canon EOS R6.png");
    EXPECT_FALSE(problem);
    // Each source's own format keeps its extension as written.
    EXPECT_EQ(BuildOutputName("/in/a.JPG", "/out", kSourceFormatIndex, naming, Sample(), &problem),
              QDir::toNativeSeparators("/out/") + "Canon EOS R6.JPG");

    NameFacts noCamera = Sample();
    noCamera.camera.clear();
    EXPECT_TRUE(BuildOutputName("/in/a.jpg", "/out", png, naming, noCamera, &problem).isEmpty());
    EXPECT_EQ(problem.kind, NameTemplateProblem::Blank);

    using K = NameTemplateProblem::Kind;
    EXPECT_EQ(CheckExpandedName("", ".png").kind, K::Blank);
    EXPECT_EQ(CheckExpandedName("  ", ".png").kind, K::Blank);
    EXPECT_EQ(CheckExpandedName("..", "").kind, K::Dots);
    EXPECT_EQ(CheckExpandedName(".", "").kind, K::Dots);
    EXPECT_EQ(CheckExpandedName("a/b", ".png").kind, K::Character);
    EXPECT_FALSE(CheckExpandedName("..", ".png")); // "...png" is a name in the folder
    EXPECT_FALSE(CheckExpandedName(".hidden", ".png"));
}

// {date} is the capture time as the camera's clock showed it; without one
// (no EXIF, no DateTimeOriginal, a clock never set) the file's modification
// time in this computer's time zone.
TEST(NameTemplateTest, TheDateFallsBackToTheFilesTime) {
    const QString dir = test::MakeTempDir();
    const FileTime fileTime{1700000000, 987654321};
    const QDateTime local = QDateTime::fromSecsSinceEpoch(fileTime.seconds, Qt::LocalTime);
    struct Case {
        const char* name;
        QStringList exif; // exiv2 -M commands
        QDate date;
        QTime time;
        QString camera;
    };
    const Case cases[] = {
        {"plain.jpg", {}, local.date(), local.time(), {}},
        {"camera.jpg",
         {"set Exif.Image.Make Canon", "set Exif.Image.Model Canon EOS R6",
          "set Exif.Photo.DateTimeOriginal 2024:07:14 12:30:05",
          "set Exif.Photo.OffsetTimeOriginal +09:00"},
         QDate(2024, 7, 14),
         QTime(12, 30, 5),
         "Canon EOS R6"},
        {"unset-clock.jpg",
         {"set Exif.Image.Model X100", "set Exif.Photo.DateTimeOriginal 0000:00:00 00:00:00"},
         local.date(),
         local.time(),
         "X100"},
        {"blank-date.jpg",
         {"set Exif.Photo.DateTimeOriginal \"                   \""},
         local.date(),
         local.time(),
         {}},
        {"no-original.jpg",
         {"set Exif.Image.DateTime 2010:01:01 10:00:00"}, // when edited, not taken
         local.date(),
         local.time(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path, "JPEG"));
        if (!c.exif.isEmpty()) {
            QStringList args;
            for (const QString& m : c.exif)
                args << "-M" << m;
            ASSERT_TRUE(test::RunExiv2(args << path));
        }
        SetTime(path, fileTime);
        NameFacts facts;
        facts.sourcePath = path;
        TakeSourceFacts(facts, ReadSourceFacts(path, true));
        EXPECT_EQ(facts.date, c.date);
        EXPECT_EQ(facts.time, c.time);
        EXPECT_EQ(facts.camera, c.camera);
    }
    // A source that is gone has no date.
    NameFacts gone;
    TakeSourceFacts(gone, ReadSourceFacts(dir + "/missing.jpg", true));
    EXPECT_FALSE(gone.date.isValid());
    EXPECT_EQ(Expand("{name}{date}", gone), "");
}

// The time an output keeps: the source's modification time as it is, or the
// capture time with its fraction of a second and, where the photo says it,
// its offset from UTC.
TEST(NameTemplateTest, KeptTimes) {
    SourceFacts facts;
    facts.modified = FileTime{1600000000, 123456789};
    EXPECT_FALSE(KeptTime(KeepDates::Off, facts));
    EXPECT_EQ(*KeptTime(KeepDates::Modified, facts), *facts.modified);
    // No capture time: the modification time.
    EXPECT_EQ(*KeptTime(KeepDates::Capture, facts), *facts.modified);

    facts.photo.date = QDate(2021, 5, 6);
    facts.photo.time = QTime(7, 8, 9);
    facts.photo.nanoseconds = 250000000;
    facts.photo.offsetSeconds = -(5 * 3600 + 30 * 60);
    // 07:08:09 at UTC-05:30 is 12:38:09 UTC.
    const qint64 utc = QDateTime(QDate(2021, 5, 6), QTime(12, 38, 9), Qt::UTC).toSecsSinceEpoch();
    EXPECT_EQ(*KeptTime(KeepDates::Capture, facts), (FileTime{utc, 250000000}));
    EXPECT_EQ(*KeptTime(KeepDates::Modified, facts), *facts.modified);
    // Without an offset the camera's clock is taken as this computer's zone.
    facts.photo.offsetSeconds.reset();
    const qint64 local =
        QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9), Qt::LocalTime).toSecsSinceEpoch();
    EXPECT_EQ(*KeptTime(KeepDates::Capture, facts), (FileTime{local, 250000000}));
}

TEST(NameTemplateTest, PhotoFactsAreReadWithTheirFractionAndOffset) {
    const QString path = test::MakeTempDir() + "/p.jpg";
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path, "JPEG"));
    ASSERT_TRUE(test::RunExiv2({"-M", "set Exif.Photo.DateTimeOriginal 2023:12:31 23:59:59", "-M",
                                "set Exif.Photo.SubSecTimeOriginal 0421", "-M",
                                "set Exif.Photo.OffsetTimeOriginal -03:30", "-M",
                                "set Exif.Image.Make   Leica  ", path}));
    const PhotoFacts facts = ReadPhotoFacts(path);
    EXPECT_EQ(facts.date, QDate(2023, 12, 31));
    EXPECT_EQ(facts.time, QTime(23, 59, 59));
    EXPECT_EQ(facts.nanoseconds, 42100000);
    ASSERT_TRUE(facts.offsetSeconds);
    EXPECT_EQ(*facts.offsetSeconds, -(3 * 3600 + 30 * 60));
    EXPECT_EQ(facts.make, "Leica");
    EXPECT_TRUE(facts.model.isEmpty());
    // A file exiv2 cannot read tells nothing, and fails nothing.
    const QString junk = test::MakeTempDir() + "/junk.jpg";
    test::WriteBytes(junk, "\xff\xd8\xff\xe1 not really");
    EXPECT_FALSE(ReadPhotoFacts(junk).HasCaptureTime());
    EXPECT_FALSE(ReadPhotoFacts(junk + ".missing").HasCaptureTime());
}
