#include "dialogs/HelpFile.h"
#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "dialogs/HelpLinks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

using namespace pixolt;

namespace {

// Keeps the addresses; refuses help files when told to.
class RecordingOpener : public test::RecordingDesktop {
public:
    RecordingOpener() {
        openAnswer = [this](const QUrl& url) {
            return !(refuseChm && url.path().endsWith(QLatin1String(".chm")));
        };
    }
    bool refuseChm = false;
};

class FixedProbe : public ChmViewerProbe {
public:
    explicit FixedProbe(ChmViewer a) : answer(a) {}
    ChmViewer Query() override {
        ++asked;
        return answer;
    }
    ChmViewer answer;
    int asked = 0;
};

// Gives its bytes like a file and remembers how much each read asked for; it
// can be told to fail from a given read on.
class RecordingDevice : public QIODevice {
public:
    explicit RecordingDevice(QByteArray data, int failFromRead = -1)
        : data_(std::move(data)), failFromRead_(failFromRead) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    std::vector<qint64> requests;

protected:
    qint64 readData(char* out, qint64 max) override {
        requests.push_back(max);
        if (failFromRead_ >= 0 && int(requests.size()) > failFromRead_) {
            setErrorString(QStringLiteral("input/output error"));
            return -1;
        }
        const qint64 n = std::min<qint64>(max, data_.size() - pos_);
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QByteArray data_;
    qint64 pos_ = 0;
    int failFromRead_;
};

QByteArray Pattern(int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + i / 7) & 0xff);
    return b;
}

QString WholeMd5(const QByteArray& b) {
    return QString::fromLatin1(
        QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex().toUpper());
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(HelpDigest, KnownDigestsAreWrittenInUpperCase) {
    const struct {
        const char* text;
        const char* md5;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        RecordingDevice device(QByteArray(c.text));
        EXPECT_EQ(HelpDigest(device), QString::fromLatin1(c.md5)) << c.text;
    }
}

TEST(HelpDigest, ReadsWholeFileInBlocksOf4096) {
    for (const int size : {1, 4095, 4096, 4097, 3 * 4096, 3 * 4096 + 1}) {
        const QByteArray bytes = Pattern(size);
        RecordingDevice device(bytes);
        EXPECT_EQ(HelpDigest(device), WholeMd5(bytes)) << size;
        // Every request is one block; the last one finds the end.
        EXPECT_EQ(device.requests.size(), size_t(size / 4096 + 1 + (size % 4096 ? 1 : 0))) << size;
        for (const qint64 r : device.requests)
            EXPECT_EQ(r, 4096) << size;
    }
}

TEST(HelpDigest, ReadErrorGivesNoDigestButTheReason) {
    RecordingDevice device(Pattern(3 * 4096), 1);
    QString error;
    EXPECT_FALSE(HelpDigest(device, &error).has_value());
    EXPECT_EQ(error, "input/output error");
}

TEST(HelpDigest, TheShippedHelpFileCarriesTheBuiltInDigest) {
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(ExpectedHelpDigest()).hasMatch())
        << ExpectedHelpDigest().toStdString();
    HelpLocations where;
    where.executableDir = QStringLiteral(PIXOLT_BINARY_DIR);
    const HelpCheckResult check = FindVerifiedHelp(where, ExpectedHelpDigest());
    EXPECT_EQ(check.status, HelpCheck::Verified) << check.path.toStdString();
}

TEST(HelpDigest, TheShippedHtmlPagesCarryTheBuiltInDigests) {
    const HtmlHelpDigests digests = ExpectedHtmlHelpDigests();
    EXPECT_TRUE(digests.contains("ru/index.html"));
    EXPECT_TRUE(digests.contains("en/index.html"));
    HelpLocations where;
    where.executableDir = QStringLiteral(PIXOLT_BINARY_DIR);
    for (const int language : {0, 1})
        EXPECT_TRUE(HelpHtmlPage(where, language, digests)
                        .endsWith(language ? "help-html/en/index.html" : "help-html/ru/index.html"))
            << language;
}

namespace {

// Three folders standing for the executable's folder, the installed data
// folder and the current folder, and a help file whose digest is "expected".
class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        where.executableDir = test::MakeTempDir();
        where.installedDir = test::MakeTempDir();
        where.currentDir = test::MakeTempDir();
        expected = WholeMd5(content);
        htmlDigests.clear();
        for (const auto& [path, bytes] : pages)
            htmlDigests.insert(path, WholeMd5(bytes));
    }
    QString In(const QString& dir) const { return QDir(dir).filePath("help.chm"); }
    void PutGood(const QString& dir) const { WriteFile(In(dir), content); }
    void PutAltered(const QString& dir) const {
        QByteArray b = content;
        b[5000] = char(b[5000] ^ 0x01);
        WriteFile(In(dir), b);
    }
    static QString HtmlFile(const QString& dir, const QString& path) {
        return QDir(dir).filePath(QStringLiteral("help-html/") + path);
    }
    void PutHtml(const QString& dir) const {
        for (const auto& [path, bytes] : pages) {
            QDir().mkpath(QFileInfo(HtmlFile(dir, path)).path());
            WriteFile(HtmlFile(dir, path), bytes);
        }
    }
    HelpOpenResult Open(ChmViewer viewer, int language = 0) {
        FixedProbe probe(viewer);
        return OpenHelpFile(where, expected, htmlDigests, language, probe, opener);
    }

    const QByteArray content = Pattern(3 * 4096 + 100);
    // The pages link to each other and share the style sheet.
    const std::vector<std::pair<QString, QByteArray>> pages = {
        {"ru/index.html", "<html><a href='../en/index.html'>en</a></html>"},
        {"en/index.html", "<html><a href='../ru/index.html'>ru</a></html>"},
        {"style.css", "body { margin: 0 }"},
    };
    HelpLocations where;
    QString expected;
    HtmlHelpDigests htmlDigests;
    RecordingOpener opener;
};

} // namespace

TEST_F(HelpFileTest, MatchingFileIsOpenedAlteredOrMissingOneIsNot) {
    PutGood(where.currentDir);
    HelpOpenResult r = Open(ChmViewer::Present);
    EXPECT_EQ(r.check.status, HelpCheck::Verified);
    EXPECT_EQ(r.opened, HelpOpened::Chm);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(In(where.currentDir)));

    opener.opened.clear();
    PutAltered(where.currentDir);
    r = Open(ChmViewer::Present);
    EXPECT_EQ(r.check.status, HelpCheck::Altered);
    EXPECT_EQ(r.opened, HelpOpened::Nothing);
    EXPECT_TRUE(opener.opened.empty());

    QFile::remove(In(where.currentDir));
    r = Open(ChmViewer::Present);
    EXPECT_EQ(r.check.status, HelpCheck::Missing);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(HelpFileTest, NoDigestToCompareOpensNothing) {
    PutGood(where.currentDir);
    expected.clear();
    EXPECT_EQ(Open(ChmViewer::Present).check.status, HelpCheck::Altered);
    expected = WholeMd5(content).toLower(); // the comparison is exact
    EXPECT_EQ(Open(ChmViewer::Present).check.status, HelpCheck::Altered);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(HelpFileTest, FindsTheFirstGoodCopyInSearchOrder) {
    enum Put { None, Good, Altered };
    const struct {
        Put exe, data, current;
        int expectedDir; // 0 executable, 1 data, 2 current, -1 none
    } cases[] = {
        {Good, None, None, 0},    // started from any other folder
        {None, Good, None, 1},    // installed copy
        {None, None, Good, 2},    // the old place
        {Good, Good, Good, 0},    // beside the program wins
        {Altered, Good, None, 1}, // an altered copy is passed over
        {Altered, Altered, None, -1},
    };
    for (const auto& c : cases) {
        SetUp();
        const QString dirs[3] = {where.executableDir, where.installedDir, where.currentDir};
        const Put puts[3] = {c.exe, c.data, c.current};
        for (int i = 0; i < 3; ++i) {
            if (puts[i] == Good) PutGood(dirs[i]);
            if (puts[i] == Altered) PutAltered(dirs[i]);
        }
        const HelpCheckResult r = FindVerifiedHelp(where, expected);
        if (c.expectedDir < 0) {
            EXPECT_EQ(r.status, HelpCheck::Altered);
        } else {
            EXPECT_EQ(r.status, HelpCheck::Verified);
            EXPECT_EQ(r.path, In(dirs[c.expectedDir])) << c.expectedDir;
        }
    }
}

TEST_F(HelpFileTest, SameFolderTwiceIsSearchedOnce) {
    where.currentDir = where.executableDir;
    EXPECT_EQ(HelpFileCandidates(where),
              QStringList({In(where.executableDir), In(where.installedDir)}));
    where.installedDir.clear();
    EXPECT_EQ(HelpFileCandidates(where), QStringList({In(where.executableDir)}));
}

TEST_F(HelpFileTest, ChoosesChmViewerOrHtmlPages) {
    const struct {
        ChmViewer viewer;
        bool html;
        bool refuseChm;
        int language;
        HelpOpened opened;
        const char* last; // the address handed over last: "chm", "ru", "en" or none
    } cases[] = {
        {ChmViewer::Present, true, false, 0, HelpOpened::Chm, "chm"},
        {ChmViewer::Unknown, true, false, 0, HelpOpened::Chm, "chm"},
        {ChmViewer::Absent, true, false, 0, HelpOpened::Html, "ru"},
        {ChmViewer::Absent, true, false, 1, HelpOpened::Html, "en"},
        {ChmViewer::Absent, true, false, 5, HelpOpened::Html, "ru"},
        {ChmViewer::Absent, false, false, 0, HelpOpened::Chm, "chm"}, // no pages: try the file
        {ChmViewer::Present, true, true, 1, HelpOpened::Html, "en"},  // desktop refused the file
        {ChmViewer::Present, false, true, 0, HelpOpened::Nothing, "chm"},
    };
    for (const auto& c : cases) {
        SetUp();
        opener.opened.clear();
        opener.refuseChm = c.refuseChm;
        PutGood(where.executableDir);
        if (c.html) PutHtml(where.executableDir);
        const HelpOpenResult r = Open(c.viewer, c.language);
        EXPECT_EQ(r.opened, c.opened) << int(c.viewer) << c.html << c.language;
        ASSERT_FALSE(opener.opened.empty());
        const QString last = opener.opened.back().toLocalFile();
        const QString want =
            QString::fromLatin1(c.last) == "chm"
                ? In(where.executableDir)
                : QDir(where.executableDir)
                      .filePath(QStringLiteral("help-html/%1/index.html").arg(c.last));
        EXPECT_EQ(last, want) << int(c.viewer) << c.html << c.language;
    }
}

TEST_F(HelpFileTest, HtmlPagesOnlyFromTheProgramsFoldersAndUnaltered) {
    enum Html { None, Good, AlteredPage, AlteredStyle, MissingStyle };
    const struct {
        const char* what;
        Html exe, data, current;
        int expectedDir; // 0 executable, 1 data, -1 none
    } cases[] = {
        {"beside the program", Good, None, None, 0},
        {"installed", None, Good, None, 1},
        {"beside the program first", Good, Good, None, 0},
        {"never from the current folder", None, None, Good, -1},
        {"an altered page", AlteredPage, None, None, -1},
        {"an altered style sheet", AlteredStyle, None, None, -1},
        {"a missing file", MissingStyle, None, None, -1},
        {"an altered copy is passed over", AlteredPage, Good, None, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        opener.opened.clear();
        // The genuine help file is in the current folder, where the pages
        // beside it could have been put by anyone.
        PutGood(where.currentDir);
        const QString dirs[3] = {where.executableDir, where.installedDir, where.currentDir};
        const Html puts[3] = {c.exe, c.data, c.current};
        for (int i = 0; i < 3; ++i) {
            if (puts[i] == None) continue;
            PutHtml(dirs[i]);
            if (puts[i] == AlteredPage) WriteFile(HtmlFile(dirs[i], "en/index.html"), "<script>");
            if (puts[i] == AlteredStyle) WriteFile(HtmlFile(dirs[i], "style.css"), "x");
            if (puts[i] == MissingStyle) QFile::remove(HtmlFile(dirs[i], "style.css"));
        }
        opener.refuseChm = true; // so that only the pages could be opened
        const HelpOpenResult r = Open(ChmViewer::Absent, 1);
        ASSERT_FALSE(opener.opened.empty()) << c.what;
        const QString last = opener.opened.back().toLocalFile();
        if (c.expectedDir < 0) {
            EXPECT_EQ(r.opened, HelpOpened::Nothing) << c.what;
            EXPECT_EQ(last, In(where.currentDir)) << c.what;
        } else {
            EXPECT_EQ(r.opened, HelpOpened::Html) << c.what;
            EXPECT_EQ(last, HtmlFile(dirs[c.expectedDir], "en/index.html")) << c.what;
        }
    }
}

TEST_F(HelpFileTest, NoDigestForThePageOpensNoPage) {
    PutHtml(where.executableDir);
    htmlDigests.remove("en/index.html");
    EXPECT_TRUE(HelpHtmlPage(where, 1, htmlDigests).isEmpty());
    EXPECT_FALSE(HelpHtmlPage(where, 0, htmlDigests).isEmpty());
    EXPECT_TRUE(HelpHtmlPage(where, 0, {}).isEmpty());
}

TEST_F(HelpFileTest, HtmlFoldersAreTheProgramsOwn) {
    where.installedDir = where.executableDir;
    EXPECT_EQ(HtmlHelpFolders(where),
              QStringList({QDir(where.executableDir).filePath("help-html")}));
}

TEST(ChmViewerProbe, ReadsTheDesktopFileFromXdgMime) {
    const struct {
        const char* output;
        bool names;
    } cases[] = {
        {"xchm.desktop\n", true},
        {"org.kde.kchmviewer.desktop", true},
        {"", false},
        {"\n", false},
        {".desktop\n", false},
        {"xdg-mime: no method available for querying MIME default application\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesDesktopFile(QByteArray(c.output)), c.names) << c.output;
}
