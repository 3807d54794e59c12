#include "imagelist/FileInfo.h"
#include "TestEnv.h"
#include "imagelist/ListRow.h"
#include "imaging/Decode.h"
#include "lang/Language.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace pixolt;

namespace {

// A small PNG, padded at the end to `bytes` when asked (a PNG reader stops at
// its end chunk, so the padding changes the size and nothing else).
QString WritePng(const QString& path, QSize size = QSize(4, 3), qint64 bytes = 0) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::red);
    EXPECT_TRUE(img.save(path, "PNG"));
    if (bytes > 0) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_LE(f.size(), bytes);
        f.resize(bytes);
    }
    return path;
}

using test::WriteBytes;

bool SetXattr(const QString& path, const char* name, const QByteArray& value) {
    return setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                    static_cast<size_t>(value.size()), 0) == 0;
}

} // namespace

TEST(FileInfo, SupportedNamesByTheirLastExtension) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"a.jpg", true},  {"a.JPG", true},      {"b.JpEg", true},    {"c.tif", true},
                 {"c.TIFF", true}, {"d.ico", true},      {"e.gif", true},     {"f.bmp", true},
                 {"g.png", true},  {"a.jpg.txt", false}, {"a.txt.jpg", true}, {"jpg", false},
                 {"a.", false},    {"a.emf", false},     {".png", true},      {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSupportedImage(QString::fromUtf8(c.name)), c.ok) << c.name;
    EXPECT_EQ(NameExtension(QStringLiteral("x.y.JPG")), ".JPG");
    EXPECT_EQ(NameExtension(QStringLiteral("noext")), "");
}

TEST(FileInfo, TimeTextInTheUsersLocale) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0, 0, 400));
    const QDateTime justAfter(QDate(2024, 3, 5), QTime(0, 0, 1));
    EXPECT_EQ(FileTimeText(afternoon, ru), "05.03.2024 14:07:09");
    EXPECT_EQ(FileTimeText(midnight, ru), "05.03.2024");
    EXPECT_EQ(FileTimeText(justAfter, ru), "05.03.2024 00:00:01");
    EXPECT_EQ(FileTimeText(afternoon, us), "3/5/24 2:07:09 PM");
    EXPECT_EQ(FileTimeText(QDateTime(), ru), "");
    // A universal time is shown in local time.
    const QDateTime utc = afternoon.toUTC();
    EXPECT_EQ(FileTimeText(utc, ru), "05.03.2024 14:07:09");
}

// Every supported type is named in the user's language: where the MIME
// database has no Russian name (AVIF, JPEG XL), the program's own.
TEST(FileInfo, TypeNamesInTheUsersLanguage) {
    const auto hasCyrillic = [](const QString& s) {
        return std::any_of(s.begin(), s.end(),
                           [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    };
    const QLocale before;
    const char* const names[] = {"a.jpg", "a.JPEG", "a.gif",  "a.bmp",  "a.png",  "a.tif", "a.tiff",
                                 "a.ico", "a.webp", "a.avif", "a.heic", "a.heif", "a.jxl"};
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* name : names) {
        const QString text = FileTypeDescription(name).description;
        EXPECT_TRUE(hasCyrillic(text)) << name << ": " << text.toStdString();
    }
    EXPECT_EQ(FileTypeDescription("a.avif").description, "Изображение AVIF");
    EXPECT_EQ(FileTypeDescription("a.jxl").description, "Изображение JPEG XL");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char* name : names) {
        const QString text = FileTypeDescription(name).description;
        EXPECT_FALSE(text.isEmpty() || hasCyrillic(text)) << name << ": " << text.toStdString();
    }
    EXPECT_EQ(FileTypeDescription("a.avif").description, "AVIF image");
    QLocale::setDefault(before);
}

TEST(FileInfo, AttributeLettersInTheirOrder) {
    EXPECT_EQ(FileAttrText({}), "");
    EXPECT_EQ(FileAttrText({.archive = true, .hidden = true}), "AH");
    EXPECT_EQ(FileAttrText({true, true, true, true}), "ARHS");
    EXPECT_EQ(FileAttrText({.readOnly = true, .system = true}), "RS");
}

TEST(FileInfo, WindowsAttributesFromExtendedAttributes) {
    // Samba: the old text form, the newer record that starts with that text,
    // and a record with an empty text (version 4: flags, then attributes).
    EXPECT_EQ(ParseSambaDosAttrib("0x20"), 0x20u);
    EXPECT_EQ(ParseSambaDosAttrib(QByteArray("0x24\0\0\0\0\0", 9)), 0x24u);
    const QByteArray v4("\0\0\x04\0\x04\0\0\0\x51\0\0\0\x26\0\0\0", 16);
    EXPECT_EQ(ParseSambaDosAttrib(v4), 0x26u);
    const QByteArray v1("\0\0\x01\0\x01\0\0\0\x05\0\0\0", 12);
    EXPECT_EQ(ParseSambaDosAttrib(v1), 0x05u);
    EXPECT_EQ(ParseSambaDosAttrib(QByteArray("\0\0\x04\0\x04\0", 6)), std::nullopt); // cut short
    EXPECT_EQ(ParseSambaDosAttrib(QByteArray("\0\0\x09\0\x09\0\0\0\1\0\0\0", 12)), std::nullopt);
    EXPECT_EQ(ParseSambaDosAttrib("garbage"), std::nullopt);
    EXPECT_EQ(ParseSambaDosAttrib(""), std::nullopt);
    // ntfs-3g: four bytes, most significant first.
    EXPECT_EQ(ParseNtfsAttrib(QByteArray("\0\0\0\x24", 4)), 0x24u);
    EXPECT_EQ(ParseNtfsAttrib(QByteArray("\0\x24", 2)), std::nullopt);
}

TEST(FileInfo, AttributesOfRealFiles) {
    const QString dir = test::MakeTempDir();
    const QString plain = WritePng(dir + "/plain.png");
    const QString hidden = WritePng(dir + "/.hidden.png");
    EXPECT_EQ(FileAttrText(ReadFileAttributes(plain)), "");
    EXPECT_EQ(FileAttrText(ReadFileAttributes(hidden)), "H");
    if (!SetXattr(plain, "user.DOSATTRIB", QByteArray("0x24\0", 5)))
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(FileAttrText(ReadFileAttributes(plain)), "AS"); // archive and system
    if (geteuid() != 0) {
        QFile::setPermissions(hidden, QFile::ReadOwner);
        EXPECT_EQ(FileAttrText(ReadFileAttributes(hidden)), "RH");
    }
}

TEST(FileInfo, RowOfAnImageFromItsHeader) {
    const QString dir = test::MakeTempDir();
    const struct {
        qint64 bytes;
        const char* size;
    } sizes[] = {{1023, "0 KB"}, {1024, "1 KB"}, {2047, "1 KB"}, {5 * 1024, "5 KB"}};
    for (const auto& s : sizes) {
        const QString path =
            WritePng(dir + QStringLiteral("/p%1.png").arg(s.bytes), {40, 30}, s.bytes);
        const RowReadResult r = ReadListRow(path);
        ASSERT_EQ(r.status, RowReadResult::Added) << r.error.toStdString();
        EXPECT_EQ(r.row.sizeText, s.size);
        EXPECT_EQ(r.row.dimensions, "40x30");
        EXPECT_EQ(r.row.path, path);
        EXPECT_EQ(r.row.name, QStringLiteral("p%1.png").arg(s.bytes));
        EXPECT_FALSE(r.row.typeText.isEmpty());
        EXPECT_FALSE(r.row.timeText.isEmpty());
    }
}

TEST(FileInfo, RowsThatCannotBeMade) {
    const QString dir = test::MakeTempDir();
    WriteBytes(dir + "/text.jpg", "this is not a picture");
    WriteBytes(dir + "/empty.png", "");
    QDir().mkpath(dir + "/folder.jpg");
    for (const char* name : {"text.jpg", "empty.png", "folder.jpg"}) {
        const RowReadResult r = ReadListRow(dir + "/" + name);
        EXPECT_EQ(r.status, RowReadResult::Unreadable) << name;
        EXPECT_FALSE(r.reasonKey.empty()) << name;
        EXPECT_EQ(r.row.path, dir + "/" + name);
    }
    EXPECT_EQ(ReadListRow(dir + "/missing.png").status, RowReadResult::NotFound);
}

TEST(FileInfo, FolderFilesOnlyFromTheFolderItself) {
    const QString dir = test::MakeTempDir();
    WritePng(dir + "/a.JPG");
    WritePng(dir + "/b.jpg");
    WritePng(dir + "/.c.png");
    WriteBytes(dir + "/notes.txt", "x");
    QDir().mkpath(dir + "/sub");
    WritePng(dir + "/sub/d.png");
    QDir().mkpath(dir + "/looks.png");
    QStringList found = FolderImageFiles(dir);
    found.sort();
    EXPECT_EQ(found, QStringList({dir + "/.c.png", dir + "/a.JPG", dir + "/b.jpg"}));
    EXPECT_TRUE(FolderImageFiles(dir + "/sub/none").isEmpty());

    std::atomic<bool> cancel{false};
    int rows = 0;
    ScanFolder(
        dir, [&](const RowReadResult& r) { rows += r.status == RowReadResult::Added; }, cancel);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(FolderScansRunning(), 0);

    // A pipe named like an image is passed over without being opened (an open
    // would wait for a writer for ever); a link to a picture is a picture.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir + "/pipe.jpg").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir + "/b.jpg", dir + "/link.jpg"));
    found = FolderImageFiles(dir);
    found.sort();
    EXPECT_EQ(found,
              QStringList({dir + "/.c.png", dir + "/a.JPG", dir + "/b.jpg", dir + "/link.jpg"}));
    const RowReadResult pipe = ReadListRow(dir + "/pipe.jpg");
    EXPECT_EQ(pipe.status, RowReadResult::Unreadable);
    EXPECT_EQ(pipe.reasonKey, "FailNotRegularLng");
    EXPECT_FALSE(ReadImageHeader(dir + "/pipe.jpg").ok());
    EXPECT_FALSE(DecodeImage(dir + "/pipe.jpg").ok());
    cancel = true;
    rows = 0;
    ScanFolder(
        dir, [&](const RowReadResult&) { ++rows; }, cancel);
    EXPECT_EQ(rows, 0);
}

// A name whose bytes are not UTF-8 cannot be opened by its decoded form: the
// scan names it instead of leaving it out without a word.
TEST(FileInfo, NamesNotInTheFileNameEncodingAreReported) {
    const QString dir = test::MakeTempDir();
    WritePng(dir + "/good.png");
    const QByteArray bad = QFile::encodeName(dir) + "/caf\xe9.png"; // Latin-1, not UTF-8
    const int fd = ::open(bad.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::vector<RowReadResult> rows;
    std::atomic<bool> cancel{false};
    ScanFolder(
        dir, [&](const RowReadResult& r) { rows.push_back(r); }, cancel);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].status, RowReadResult::Added);
    EXPECT_EQ(rows[1].status, RowReadResult::Unreadable);
    EXPECT_EQ(rows[1].reasonKey, "FailBadNameLng");
    EXPECT_TRUE(rows[1].row.path.startsWith(dir + "/caf"));
}

// "Add folder" reads the files by name in natural order, not in the order the
// file system keeps them, so that a run stopped half way has converted the
// names before a point.
TEST(FileInfo, FolderFilesComeByNameInNaturalOrder) {
    const QString dir = test::MakeTempDir();
    for (const char* file : {"b33.png", "b22.png", "b2.png", "B3.png", "b35.png", "b10.png"})
        WritePng(dir + "/" + file);
    QStringList expected;
    for (const char* file : {"b2.png", "B3.png", "b10.png", "b22.png", "b33.png", "b35.png"})
        expected << dir + "/" + file;
    EXPECT_EQ(FolderImageFiles(dir), expected);
    QStringList scanned;
    std::atomic<bool> cancel{false};
    ScanFolder(
        dir, [&](const RowReadResult& r) { scanned << r.row.path; }, cancel);
    EXPECT_EQ(scanned, expected);
}

// A name that begins with a byte-order mark is text like any other: its row
// is added under the whole name, the mark included.
TEST(FileInfo, ANameBeginningWithAByteOrderMarkIsAdded) {
    const QString dir = test::MakeTempDir();
    const QString path = dir + "/" + QChar(0xFEFF) + "marked.png";
    WritePng(path);
    EXPECT_EQ(FolderImageFiles(dir), QStringList{path});
    std::vector<RowReadResult> rows;
    std::atomic<bool> cancel{false};
    ScanFolder(
        dir, [&](const RowReadResult& r) { rows.push_back(r); }, cancel);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, RowReadResult::Added);
    EXPECT_EQ(rows[0].row.path, path);
}

// With subfolders, every folder below is read once: its own files in the
// order a listing of that folder alone gives them, before everything below
// it, and each subfolder's files all together. Links to folders are not
// entered, so a link back up ends nothing and duplicates nothing.
TEST(FileInfo, SubfoldersAreReadDepthFirstWithoutFollowingLinks) {
    const QString dir = test::MakeTempDir();
    // Two branches with folders below them: read breadth first, they would mix.
    for (const char* folder :
         {"/a/deep/deeper", "/b/under", "/.hidden", "/looks.png", "/empty/none"})
        QDir().mkpath(dir + folder);
    for (const char* file : {"/1.png", "/2.jpg", "/a/3.png", "/a/4.png", "/a/deep/5.png",
                             "/a/deep/deeper/6.png", "/a/deep/deeper/7.png", "/b/8.png",
                             "/b/under/11.png", "/.hidden/9.png", "/looks.png/10.png"})
        WritePng(dir + file);
    WriteBytes(dir + "/a/notes.txt", "x");
    ASSERT_EQ(mkfifo(QFile::encodeName(dir + "/b/pipe.png").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir, dir + "/a/deep/up"));
    ASSERT_TRUE(QFile::link(dir + "/b", dir + "/alsob"));
    ASSERT_TRUE(QFile::link(dir + "/b/8.png", dir + "/a/link.png"));

    const QStringList found = FolderImageFiles(dir, nullptr, Subfolders::Include);
    QStringList sorted = found;
    sorted.sort();
    QStringList expected;
    for (const char* file : {"/.hidden/9.png", "/1.png", "/2.jpg", "/a/3.png", "/a/4.png",
                             "/a/deep/5.png", "/a/deep/deeper/6.png", "/a/deep/deeper/7.png",
                             "/a/link.png", "/b/8.png", "/b/under/11.png", "/looks.png/10.png"})
        expected << dir + file;
    ASSERT_EQ(sorted, expected);

    const auto parentOf = [](const QString& path) { return path.left(path.lastIndexOf('/')); };
    for (const QString& folder : {dir, dir + "/a", dir + "/a/deep", dir + "/a/deep/deeper",
                                  dir + "/b", dir + "/b/under", dir + "/.hidden"}) {
        // The files of the folder and below it stand together, its own first.
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (!found[i].startsWith(folder + '/')) continue;
            if (first < 0) first = i;
            last = i;
        }
        const QStringList own = FolderImageFiles(folder);
        ASSERT_GE(first, 0) << folder.toStdString();
        for (qsizetype i = first; i <= last; ++i)
            EXPECT_TRUE(found[i].startsWith(folder + '/')) << found[i].toStdString();
        EXPECT_EQ(found.mid(first, own.size()), own) << folder.toStdString();
        for (qsizetype i = first + own.size(); i <= last; ++i)
            EXPECT_NE(parentOf(found[i]), folder) << found[i].toStdString();
    }

    // Without subfolders only the folder's own files, as before.
    QStringList top = FolderImageFiles(dir, nullptr, Subfolders::Skip);
    top.sort();
    EXPECT_EQ(top, QStringList({dir + "/1.png", dir + "/2.jpg"}));
}

// The scan with subfolders: rows in the listing's order, then the names that
// cannot be decoded, found in any folder below, a subfolder so named among
// them; stopping in the first folder ends the whole walk.
TEST(FileInfo, ScanWithSubfoldersReportsBadNamesBelowAndStops) {
    const QString dir = test::MakeTempDir();
    QDir().mkpath(dir + "/sub");
    WritePng(dir + "/top.png");
    WritePng(dir + "/sub/below.png");
    const QByteArray base = QFile::encodeName(dir);
    const int fd = ::open((base + "/sub/caf\xe9.png").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::mkdir((base + "/f\xf6lder").constData(), 0700), 0);

    std::vector<RowReadResult> rows;
    std::atomic<bool> cancel{false};
    ScanFolder(
        dir, [&](const RowReadResult& r) { rows.push_back(r); }, cancel, Subfolders::Include);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].row.path, dir + "/top.png");
    EXPECT_EQ(rows[1].row.path, dir + "/sub/below.png");
    EXPECT_EQ(rows[0].status, RowReadResult::Added);
    EXPECT_EQ(rows[1].status, RowReadResult::Added);
    QStringList bad;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].status, RowReadResult::Unreadable);
        EXPECT_EQ(rows[i].reasonKey, "FailBadNameLng");
        bad << rows[i].row.path;
    }
    bad.sort();
    ASSERT_EQ(bad.size(), 2);
    EXPECT_TRUE(bad[0].startsWith(dir + "/f")) << bad[0].toStdString();
    EXPECT_TRUE(bad[1].startsWith(dir + "/sub/caf")) << bad[1].toStdString();

    // Without subfolders the undecodable folder is no concern of the scan.
    rows.clear();
    ScanFolder(
        dir, [&](const RowReadResult& r) { rows.push_back(r); }, cancel);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].row.path, dir + "/top.png");

    rows.clear();
    ScanFolder(
        dir,
        [&](const RowReadResult& r) {
            rows.push_back(r);
            cancel = true;
        },
        cancel, Subfolders::Include);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(FolderScansRunning(), 0);
}

// The skipped-files message: a lead sentence, one line a file, at most
// twenty, then how many more; the library's words in English only.
TEST(FileInfo, SkippedFilesMessage) {
    std::vector<SkippedFile> files;
    for (int i = 0; i < 23; ++i)
        files.push_back(
            {QStringLiteral("/in/%1.jpg").arg(i), "FailDecodeLng", "bad Huffman table"});
    const QStringList russian = SkippedFilesText(files, kRussian).split('\n');
    ASSERT_EQ(russian.size(), 22);
    EXPECT_EQ(russian[0], LangText("SkippedLeadLng", kRussian));
    EXPECT_EQ(russian[1], "/in/0.jpg: " + LangText("FailDecodeLng", kRussian));
    EXPECT_EQ(russian[21], LangText("ReportMoreLng", kRussian).arg(3));
    const QStringList english = SkippedFilesText({files[0]}, kEnglish).split('\n');
    ASSERT_EQ(english.size(), 2);
    EXPECT_EQ(english[1], "/in/0.jpg: the file cannot be decoded (bad Huffman table)");
}

TEST(FileInfo, DialogTurnsAwayMetafilesAsSpelled) {
    EXPECT_FALSE(DialogFileAccepted("/x/a.emf"));
    EXPECT_FALSE(DialogFileAccepted("/x/a.wmf"));
    EXPECT_TRUE(DialogFileAccepted("/x/a.EMF"));
    EXPECT_TRUE(DialogFileAccepted("/x/a.Wmf"));
    EXPECT_TRUE(DialogFileAccepted("/x/a.png"));
    EXPECT_TRUE(DialogFileAccepted("/x.emf/a"));
}

TEST(FileInfo, PropertyRowsSplitTheDimensions) {
    ListRow row;
    row.path = "/photos/a b.jpg";
    row.dimensions = "1280x1024";
    row.sizeText = "12 KB";
    row.attrText = "AH";
    auto rows = PropertyRows(row, kEnglish);
    EXPECT_EQ(rows[0].second, "a b.jpg");
    EXPECT_EQ(rows[1].second, "/photos/a b.jpg");
    EXPECT_EQ(rows[3].second, "12 KB");
    EXPECT_EQ(rows[6], std::make_pair(LangText("WidthLVLng", kEnglish), QString("1280")));
    EXPECT_EQ(rows[7], std::make_pair(LangText("HeightLVLng", kEnglish), QString("1024")));
    EXPECT_EQ(rows[8].second, "AH");
    EXPECT_EQ(rows[0].first, LangText("NameLVLng", kEnglish));
    EXPECT_EQ(SplitDimensions("noseparator"),
              std::make_pair(QString("noseparator"), QString("noseparator")));
    EXPECT_EQ(SplitDimensions("1x2x3"), std::make_pair(QString("1"), QString("2x3")));
}
