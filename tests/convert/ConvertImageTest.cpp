// One image's road: what each stage says when there is no output, the whole
// road against its stages, and writes that fail leave the old file alone.

#include "convert/ConvertImage.h"
#include "TestEnv.h"
#include "convert/ConvertTexts.h"
#include "imaging/Formats.h"
#include "lang/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pixolt;

namespace {

constexpr int kJpeg = 0, kPng = 4, kTiff = 5;

// A colourful picture with a transparent left quarter.
QImage TestPicture(int w = 64, int h = 48) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba(x * 255 / w, y * 255 / h, (x * y) % 256, x < w / 4 ? 0 : 255));
    return image;
}

using test::Contents;
using test::WriteBytes;

} // namespace

TEST(ConvertImageTest, RenderRowTurnsAndSizes) {
    const QString dir = test::MakeTempDir();
    QImage src(400, 200, QImage::Format_RGB32);
    src.fill(Qt::blue);
    ASSERT_TRUE(src.save(dir + "/s.png"));
    struct Case {
        qint32 angle;
        bool keep;
        bool original;
        QSize frame;
        QSize icon;
    };
    const Case cases[] = {
        {0, false, false, {64, 48}, {64, 48}},    {90, false, false, {48, 64}, {64, 48}},
        {-90, true, false, {32, 64}, {64, 48}}, // 64 x 32, turned; the icon keeps the fields
        {0, false, true, {400, 200}, {400, 200}}, {270, false, true, {200, 400}, {200, 400}},
    };
    for (const auto& c : cases) {
        RowJob j;
        j.path = dir + "/s.png";
        j.settings.Angle = c.angle;
        j.job.size.width = 64;
        j.job.size.height = 48;
        j.job.size.keepProportions = c.keep;
        j.job.size.originalSize = c.original;
        j.job.formatIndex = 7;
        const RenderedRow r = RenderRow(j);
        ASSERT_FALSE(r.failure.failed()) << r.failure.detail.toStdString();
        EXPECT_EQ(r.frame.size(), c.frame) << c.angle;
        EXPECT_EQ(r.iconSize, c.icon) << c.angle;
        EXPECT_EQ(r.formatIndex, 7);
    }
}

TEST(ConvertImageTest, EachStageSaysWhyThereIsNoOutput) {
    const QString in = test::MakeTempDir();
    const QString out = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(40, 30).save(in + "/good.png"));
    ASSERT_TRUE(TestPicture(40, 30).save(in + "/upper.PNG"));
    WriteBytes(in + "/empty.png", "");
    ASSERT_EQ(mkfifo(QFile::encodeName(in + "/pipe.png").constData(), 0600), 0);
    WriteBytes(in + "/garbage.jpg", QByteArray(5000, 'x'));
    WriteBytes(in + "/truncated.png", Contents(in + "/good.png").left(40));
    // A GIF screen of 65535 x 65535 pixels, far beyond the pixel limit.
    WriteBytes(in + "/huge.gif", QByteArray("GIF89a\xff\xff\xff\xff\x00\x00\x00;", 14));
    // A variant the JPEG decoder cannot read, and a JPEG that names a table it lacks.
    for (const auto& [name, fixture] :
         {std::pair{"twelve.jpg", "jpeg/ok/libjpeg-turbo-monkey12.jpg"},
          std::pair{
              "damaged.jpg",
              "jpeg/bad/jpeg-decoder-afl-id_000681_src_000036_op_int8_pos_306_val__1_cov.jpg"}}) {
        const QByteArray bytes = Contents(test::TestImagesDir() + "/" + fixture);
        ASSERT_FALSE(bytes.isEmpty()) << fixture;
        WriteBytes(in + "/" + name, bytes);
    }

    using K = FailureKind;
    const struct Case {
        const char* name;
        QString source;
        int format;
        qint32 width;
        const char* problem; // a catalogue key
        QString folder;
        FailureKind kind;
        QString detail; // when the detail is pinned, in English
    } cases[] = {
        {"parameters", "good.png", kPng, 20, "FailNoNumberLng", out, K::BadParameters,
         "the width or height field holds no number"},
        {"no such output", "good.png", 42, 20, "", out, K::NoOutputFormat, {}},
        {"own format unknown", "a.xyz", kSourceFormatIndex, 20, "", out, K::NoOutputFormat, {}},
        {"own HEIC", "a.HEIC", kSourceFormatIndex, 20, "", out, K::NoOutputFormat, "HEIF"},
        {"own JPEG XL", "a.jxl", kSourceFormatIndex, 20, "", out, K::NoOutputFormat, "JPEG XL"},
        {"missing", "missing.png", kPng, 20, "", out, K::CannotRead, {}},
        {"pipe", "pipe.png", kPng, 20, "", out, K::CannotRead, "not a regular file"},
        {"empty", "empty.png", kPng, 20, "", out, K::NotAnImage, "empty file"},
        {"garbage", "garbage.jpg", kPng, 20, "", out, K::NotAnImage, {}},
        {"truncated", "truncated.png", kPng, 20, "", out, K::Truncated, {}},
        {"too large", "huge.gif", kPng, 20, "", out, K::TooLarge, {}},
        {"unsupported", "twelve.jpg", kPng, 20, "", out, K::Unsupported, {}},
        {"damaged", "damaged.jpg", kPng, 20, "", out, K::CannotDecode, {}},
        {"no area", "good.png", kPng, 0, "", out, K::TargetSize, {}},
        {"no folder", "good.png", kPng, 20, "", in + "/missing", K::CannotWrite, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowJob job;
        job.path = in + "/" + c.source;
        job.job.formatIndex = c.format;
        job.job.size.width = c.width;
        job.job.size.height = 10;
        job.job.problem = c.problem;
        const QString output = c.folder + "/result.png";
        const ConvertFailure failure = ConvertImage(job, output, EncoderSettings());
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.path, c.kind == K::CannotWrite ? output : job.path);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(FailureDetail(failure, kEnglish), c.detail);
        }
        EXPECT_FALSE(QFileInfo::exists(output));
        // The texts come from the catalogue by kind, in both languages, and
        // the Russian one holds no English word (format names aside).
        for (int language : {kRussian, kEnglish})
            EXPECT_TRUE(FailureText(failure, job.path, language)
                            .startsWith(FailureText({c.kind, {}, {}}, {}, language)));
        const QString russian = FailureText(failure, failure.path, kRussian);
        if (!QString(c.name).startsWith("own ")) {
            EXPECT_FALSE(russian.contains(QRegularExpression("[A-Za-z]"))) << russian.toStdString();
        }
    }
    EXPECT_TRUE(QDir(out).isEmpty());
}

// A decoder's failure keeps its kind and its words; one without a kind of
// its own still failed.
TEST(ConvertImageTest, DecodeFailuresKeepTheDecodersKind) {
    using D = DecodeErrorKind;
    using K = FailureKind;
    const std::pair<D, K> cases[] = {
        {D::NotAnImage, K::NotAnImage}, {D::CannotRead, K::CannotRead},
        {D::Damaged, K::CannotDecode},  {D::Truncated, K::Truncated},
        {D::TooLarge, K::TooLarge},     {D::Unsupported, K::Unsupported},
        {D::NoMemory, K::NoMemory},     {D::None, K::CannotDecode},
    };
    for (const auto& [decoder, kind] : cases) {
        const ConvertFailure f = DecodeFailure("/in/a.png", {decoder, "the library's words"});
        EXPECT_EQ(f.kind, kind) << int(decoder);
        EXPECT_EQ(f.path, "/in/a.png");
        EXPECT_EQ(f.detail, "the library's words");
        EXPECT_TRUE(f.detailKey.empty());
    }
    // A refusal for the pixel limit is the program's own reason, said in the
    // reader's language as the header check says it.
    const ConvertFailure large =
        DecodeFailure("/in/a.gif", {D::TooLarge, "image too large: ...", 70000, 90000});
    EXPECT_EQ(large.kind, K::TooLarge);
    EXPECT_TRUE(large.detail.isEmpty());
    EXPECT_EQ(FailureText(large, "/in/a.gif", kEnglish),
              "image too large: 70000 x 90000 pixels exceed the limit of 100 million");
    EXPECT_TRUE(FailureText(large, "/in/a.gif", kRussian).contains("70000 × 90000"));
}

// Scripts read the kind's word, so each stays as it is and no two are alike.
TEST(ConvertImageTest, EveryKindHasAStableWord) {
    using K = FailureKind;
    const std::pair<K, const char*> words[] = {
        {K::BadParameters, "bad-parameters"},
        {K::CannotRead, "cannot-read"},
        {K::NotAnImage, "not-an-image"},
        {K::CannotDecode, "damaged"},
        {K::Truncated, "truncated"},
        {K::Unsupported, "unsupported"},
        {K::NoMemory, "no-memory"},
        {K::TooLarge, "too-large"},
        {K::NoOutputFormat, "no-output-format"},
        {K::TargetSize, "target-size"},
        {K::CannotDraw, "cannot-draw"},
        {K::CannotEncode, "cannot-encode"},
        {K::CannotWrite, "cannot-write"},
        {K::RefusedName, "refused-name"},
        {K::Stopped, "stopped"},
    };
    EXPECT_TRUE(QString(FailureKindWord(K::None)).isEmpty());
    QStringList seen;
    for (const auto& [kind, word] : words) {
        EXPECT_EQ(QString(FailureKindWord(kind)), word);
        EXPECT_FALSE(seen.contains(word)) << word;
        seen << word;
    }
}

TEST(ConvertImageTest, FailureTextsNameTheOutputOfAWriteAndTheDetail) {
    const ConvertFailure write{FailureKind::CannotWrite, "/out/a.jpg", "Permission denied"};
    EXPECT_EQ(FailureText(write, "/in/a.png", kEnglish),
              "cannot write " + QDir::toNativeSeparators("/out/a.jpg") + ": Permission denied");
    const ConvertFailure read{FailureKind::CannotRead, "/in/a.png", "No such file or directory"};
    EXPECT_EQ(FailureText(read, "/in/a.png", kEnglish),
              "cannot open the file: No such file or directory");
    EXPECT_EQ(FailureText({FailureKind::NotAnImage, "/in/a.png", {}}, "/in/a.png", kEnglish),
              "not a supported image");
}

// A failed write names the cause people can act on, from the system's error
// number, in the interface's language; other causes keep the system's words.
TEST(ConvertImageTest, AFailedWriteNamesItsCause) {
    const struct {
        int systemError;
        const char* english;
        const char* russian;
    } cases[] = {
        {ENOSPC, "no space left on the disk", "на диске нет места"},
        {EDQUOT, "disk quota exceeded", "превышена дисковая квота"},
        {EROFS, "read-only file system", "файловая система доступна только для чтения"},
        {EACCES, "permission denied", "нет доступа"},
        {EPERM, "permission denied", "нет доступа"},
        {EFBIG, "file too large", "файл больше, чем разрешено"},
        {ENOENT, "no such file or folder", "нет такого файла или папки"},
        // The system's own words are English: shown in English only.
        {EIO, "Input/output error", nullptr},
    };
    for (const auto& c : cases) {
        ConvertFailure f{FailureKind::CannotWrite, "/out/a.jpg", strerror(c.systemError)};
        f.systemError = c.systemError;
        EXPECT_TRUE(FailureText(f, "/in/a.png", kEnglish).endsWith(QString(": ") + c.english))
            << c.english;
        const QString russian = FailureText(f, "/in/a.png", kRussian);
        if (c.russian) {
            EXPECT_TRUE(russian.endsWith(QString(": ") + c.russian)) << c.english;
        } else {
            EXPECT_EQ(russian, LangText("FailWriteLng", kRussian) + " " +
                                   QDir::toNativeSeparators("/out/a.jpg"));
        }
    }

    // Through the write itself: a read-only folder, and a read-only file that
    // is left as it is.
    const QString dir = test::MakeTempDir();
    WriteBytes(dir + "/locked.png", "mine");
    QFile::setPermissions(dir + "/locked.png", QFile::ReadOwner);
    const QString sealed = dir + "/sealed";
    QDir().mkpath(sealed);
    QFile::setPermissions(sealed, QFile::ReadOwner | QFile::ExeOwner);
    if (geteuid() != 0) { // root writes anyway
        for (const QString& target : {dir + "/locked.png", sealed + "/a.png"}) {
            const ConvertFailure f = WriteOutput(target, "new");
            EXPECT_EQ(f.kind, FailureKind::CannotWrite);
            EXPECT_EQ(f.systemError, EACCES);
            EXPECT_TRUE(FailureText(f, {}, kEnglish).endsWith(": permission denied"));
        }
        EXPECT_EQ(Contents(dir + "/locked.png"), "mine");
    }
    QFile::setPermissions(sealed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A file replaced keeps its permissions; a link keeps pointing at it.
    QFile::setPermissions(dir + "/locked.png", QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::link(dir + "/locked.png", dir + "/link.png"));
    EXPECT_FALSE(WriteOutput(dir + "/link.png", "new").failed());
    EXPECT_TRUE(QFileInfo(dir + "/link.png").isSymLink());
    EXPECT_EQ(Contents(dir + "/locked.png"), "new");
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(dir + "/locked.png") & ~userBits,
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"link.png", "locked.png"}));
}

TEST(ConvertImageTest, TheWholeRoadWritesWhatItsStagesMake) {
    const QString dir = test::MakeTempDir();
    ASSERT_TRUE(TestPicture(200, 150).save(dir + "/s.png"));
    for (const int format : {kJpeg, kPng, kTiff}) {
        SCOPED_TRACE(format);
        RowJob job;
        job.path = dir + "/s.png";
        job.settings.Angle = 90;
        job.job.formatIndex = format;
        job.job.size.width = 64;
        job.job.size.height = 48;
        EncoderSettings settings;
        settings.jpegQuality = 30;
        settings.tiffCompression = 0;
        const QString output = dir + "/out" + ExtensionOf(format);
        ASSERT_FALSE(ConvertImage(job, output, settings).failed());

        const RenderedRow rendered = RenderRow(job);
        ConvertFailure failure;
        const QByteArray bytes =
            EncodeOutput(rendered.frame, format, settings, rendered.iconSize, &failure);
        ASSERT_FALSE(failure.failed());
        EXPECT_EQ(Contents(output), bytes);
    }
}

TEST(ConvertImageTest, SameEncodingLooksOnlyAtWhatTheFormatReads) {
    EncoderSettings base;
    EncoderSettings quality = base;
    quality.jpegQuality = 10;
    EncoderSettings tiff = base;
    tiff.tiffCompression = 0;
    EncoderSettings png = base;
    png.pngCompressionLevel = 0;
    const struct {
        int format;
        const EncoderSettings& other;
        bool same;
    } cases[] = {
        {kJpeg, quality, false}, {kJpeg, tiff, true}, {kTiff, tiff, false}, {kTiff, quality, true},
        {kPng, quality, true},   {kPng, tiff, true},  {kPng, png, false},   {kJpeg, base, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameEncoding(c.format, base, c.other), c.same) << c.format;
}

// A run reads the settings again before a replacing write; a TIFF choice
// outside the list then keeps the one the run had.
TEST(ConvertImageTest, ReadingTheSettingsAgainKeepsATiffChoiceOutsideTheList) {
    const struct {
        int held;
        int fresh;
        int kept;
    } cases[] = {{2, 0, 0}, {2, 4, 4}, {2, -1, 2}, {2, 5, 2}, {3, 100, 3}};
    for (const auto& c : cases) {
        EncoderSettings settings;
        settings.tiffCompression = c.held;
        EncoderSettings fresh;
        fresh.jpegQuality = 33;
        fresh.tiffCompression = c.fresh;
        settings.TakeOver(fresh);
        EXPECT_EQ(settings.tiffCompression, c.kept) << c.fresh;
        EXPECT_EQ(settings.jpegQuality, 33);
    }
}

TEST(ConvertImageTest, AFailedWriteLeavesTheOldFileAsItWas) {
    const QString dir = test::MakeTempDir();
    const QString path = dir + "/out.png";
    const QByteArray old = "the old file";
    ASSERT_FALSE(WriteOutput(path, old).failed());
    const auto oldBytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QSize size(64, 48);

    // An encoding that fails writes nothing.
    EncoderSettings none;
    none.tiffCompression = -1;
    EXPECT_EQ(SaveOutput(TestPicture(), kTiff, path, none, size).kind, FailureKind::CannotEncode);
    EXPECT_EQ(oldBytes(), old);

    // A disk that fills up while writing (a file size limit stands in for it;
    // it holds for the super-user too).
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 1000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Some tens of kilobytes: beyond the limit.
        const ConvertFailure written =
            SaveOutput(TestPicture(400, 300), kPng, path, EncoderSettings(), size);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(written.kind, FailureKind::CannotWrite);
        EXPECT_EQ(written.path, path);
        EXPECT_EQ(oldBytes(), old);
    }

    // A folder that does not exist.
    const ConvertFailure missing = WriteOutput(dir + "/missing/out.png", old);
    EXPECT_EQ(missing.kind, FailureKind::CannotWrite);
    EXPECT_EQ(missing.path, dir + "/missing/out.png");

    // A folder without write permission (meaningless for the super-user).
    if (geteuid() != 0) {
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(SaveOutput(TestPicture(), kPng, path, EncoderSettings(), size).failed());
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        EXPECT_EQ(oldBytes(), old);
    }

    // And a write that works replaces the file.
    EXPECT_FALSE(SaveOutput(TestPicture(), kPng, path, EncoderSettings(), size).failed());
    EXPECT_TRUE(oldBytes().startsWith("\x89PNG"));
}

// The end-of-run report and the refused-name message come from the catalogue:
// no English in the Russian window, a cap on the lines, and the converter's
// own English wording that names its option.
TEST(ConvertImageTest, ReportsSpeakTheInterfaceLanguage) {
    std::vector<RowFailure> failures;
    for (int i = 0; i < 4; ++i) {
        const QString path = QStringLiteral("/in/%1.jpg").arg(i);
        failures.push_back(
            {i, path, {FailureKind::CannotDecode, path, "Premature end of JPEG file"}});
    }
    const QString russian = FailedRowsText(failures, 9, 5, kRussian, 3);
    const QStringList lines = russian.split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Записано файлов: 5 из 9. Не преобразованы:");
    EXPECT_EQ(lines[4], "… и ещё 1");
    for (const QString& line : lines.mid(1, 3)) {
        const QString reason = line.section(" — ", 1);
        EXPECT_EQ(reason, LangText("FailDecodeLng", kRussian)) << line.toStdString();
    }
    const QString english = FailedRowsText(failures, 9, 5, kEnglish, 10);
    EXPECT_TRUE(english.startsWith("5 of 9 files were written. Not converted:"));
    EXPECT_TRUE(english.contains("Premature end of JPEG file"));

    const NamingProblem name{NamingProblem::ReplaceName, "../x"};
    const QString refused = NamingProblemText(name, kRussian);
    EXPECT_TRUE(refused.startsWith("Новое имя файла «../x»")) << refused.toStdString();
    EXPECT_FALSE(QString(refused).remove("../x").contains(QRegularExpression("[A-Za-z]")));
    EXPECT_TRUE(NamingProblemText(name, kEnglish).endsWith("Change it in the settings."));
    const QString cli = NamingProblemText({NamingProblem::AddedText, "a/b"}, kRussian, true);
    EXPECT_TRUE(cli.startsWith("The text added to file names \"a/b\"")) << cli.toStdString();
    EXPECT_TRUE(cli.endsWith("Choose another --add-before or --add-after text."));
    // A refused template names itself and its reason, in the window's language.
    NamingOptions naming;
    naming.nameTemplate = "{дата}";
    const NamingProblem bad = CheckNaming(naming);
    EXPECT_EQ(NamingProblemText(bad, kRussian),
              "Шаблон имени «{дата}» не подходит: неизвестное поле {дата}. Измените его в "
              "настройках.");
    EXPECT_EQ(NamingProblemText(bad, kEnglish),
              "The name template \"{дата}\" cannot be used: unknown field {дата}. Change it in "
              "the settings.");
    EXPECT_EQ(NamingProblemText(bad, kEnglish, true),
              "--name \"{дата}\" cannot be used: unknown field {дата}.");
}
