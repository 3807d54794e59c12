/*
 * Tests the parts of the online features that need no window: cutting pieces out of tagged text,
 * comparing versions, building addresses and requests, reading the update and news documents, and
 * fetching over HTTP. The parsing tests work on literal strings, and the address tests go through
 * the stored settings, which their fixture clears. The fetch tests talk to a server inside the
 * test that records requests and sends prepared answers. Much attention goes to input from a
 * server: oversized, unclosed or wordy data has to give a bounded result or a reported failure.
 */
#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "TestHttpServer.h"

#include "online/HttpFetch.h"
#include "online/NewsDocument.h"
#include "online/OpenAddress.h"
#include "online/ParseStr.h"
#include "online/ServerAddress.h"
#include "online/ServerReachable.h"
#include "online/ServerText.h"
#include "online/UpdateDocument.h"
#include "online/Version.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pixolt;
using pixolt::test::CannedResponse;
using pixolt::test::TestHttpServer;

// ---- ParseStr ----------------------------------------------------------------

struct ParseCase {
    // Shown when a case fails, as the texts alone are hard to tell apart.
    const char* what;
    QString text, open, close;
    QStringList expected;
};

// Fixes the results for unusual tag arrangements too. In "<t>a<t>b</t>" with the closing tag "t>",
// the search from position 3 finds a match at 5, inside the second opening tag, so the piece is
// "a<".
TEST(ParseStrTest, PiecesBetweenTags) {
    const ParseCase cases[] = {
        {"every occurrence, in order", "<t>a</t>x<t>b</t>", "<t>", "</t>", {"a", "b"}},
        {"blanks and breaks kept", "x<t> a\r\n b </t>y", "<t>", "</t>", {" a\r\n b "}},
        {"tags are case-sensitive", "<T>a</T>", "<t>", "</t>", {}},
        {"absent tag", "nothing here", "<t>", "</t>", {}},
        {"inner opening tag stays in the piece", "<t><t>a</t>", "<t>", "</t>", {"<t>a"}},
        {"unmatched closing tag gives an empty piece", "<t>a</t><t>b", "<t>", "</t>", {"a", ""}},
        // After an unmatched opening tag the search skips len(close) - 1
        // characters, which here swallows the second opening tag.
        {"unmatched closing tag skips ahead", "<t><t>y", "<t>", "</t>", {""}},
        {"skip does not run past the end", "ab<t>c", "<t>", "</t>", {""}},
        {"empty opening tag", "abc", "", "</t>", {}},
        // The skip after "b" swallows the opening tag before "c".
        {"unclosed tags after the last closing one are empty",
         "<t>a</t><t>b<t>c<t>d",
         "<t>",
         "</t>",
         {"a", "", ""}},
        {"closing tag far behind many openings",
         "<t><t><t><t>x</t><t>y</t>",
         "<t>",
         "</t>",
         {"<t><t><t>x", "y"}},
        {"closing tag before the opening one is not taken", "</t><t>a", "<t>", "</t>", {""}},
        {"tags that overlap", "<t>a<t>b</t>", "<t>", "t>", {"a<"}},
        {"empty closing tag", "<t>a<t>", "<t>", "", {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStr(c.text, c.open, c.close), c.expected) << c.what;
}

// The reading as it was first written: one search for the closing tag after
// every opening tag. Slow on unclosed tags, but the reference for the results.
QStringList ParseStrOneSearchPerTag(const QString& str, const QString& open, const QString& close) {
    QStringList pieces;
    // An empty tag matches at every position, the end of the text included, so the loop below
    // would not finish.
    if (open.isEmpty()) return pieces;
    qsizetype pos = 0;
    for (qsizetype at; (at = str.indexOf(open, pos)) >= 0;) {
        pos = at + open.size();
        // Reads to the end of the text whenever no closing tag follows. Repeated for many opening
        // tags, this makes the time grow with the square of the length.
        const qsizetype end = str.indexOf(close, pos);
        if (end < 0) {
            pieces.append(QString());
            // The position is held at the end of the text. In "ab<t>c" it is 5 after the tag, 5 +
            // 3 gives 8, and the minimum brings it back to 6.
            pos = std::min(str.size(), pos + std::max<qsizetype>(close.size() - 1, 0));
            continue;
        }
        // The piece starts behind the opening tag and ends before the closing one, so neither tag
        // is part of it. An opening tag in between is kept as text.
        pieces.append(str.mid(pos, end - pos));
        pos = end + close.size();
    }
    return pieces;
}

TEST(ParseStrTest, SameResultsAsOneSearchPerOpeningTag) {
    // Short texts over the tags' own letters give every arrangement of
    // opening, closing, overlapping and unclosed tags many times over.
    const std::pair<QString, QString> tags[] = {{"<t>", "</t>"}, {"<t>", "t>"}, {"t", "t"},
                                                {"<", ">"},      {"<t>", ""},   {"</t>", "<t>"}};
    const QString letters = QStringLiteral("<t>/a");
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    quint32 seed = 12345;
    // The product wraps at 32 bits, which is well defined for an unsigned type. The upper half is
    // used because the low bits of such a generator repeat after few steps.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int round = 0; round < 4000; ++round) {
        QString text;
        // Lengths run from 0 to 23, so the empty text is covered as well.
        for (int n = int(next() % 24); n > 0; --n)
            text += letters[int(next() % letters.size())];
        // The pairs include equal tags, an empty closing tag and the usual tags swapped. With 4000
        // texts and six pairs this makes 24,000 comparisons.
        for (const auto& [open, close] : tags)
            ASSERT_EQ(ParseStr(text, open, close), ParseStrOneSearchPerTag(text, open, close))
                << text.toStdString() << " " << open.toStdString() << " " << close.toStdString();
    }
}

TEST(ParseStrTest, WorkStaysLinearOnHostileDocuments) {
    // 1,048,576 characters. The reference above would search from about 175,000 unclosed tags to
    // the end of such a text, which is why it is not run here.
    const qsizetype size = 1 << 20;
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"only opening tags", QStringLiteral("<t>").repeated(size / 3)},
        {"opening tags, one closing tag at the end",
         QStringLiteral("<t>").repeated(size / 3) + QStringLiteral("</t>")},
        {"opening tags and text", QStringLiteral("<t>ab").repeated(size / 5)},
        {"pairs", QStringLiteral("<t>a</t>").repeated(size / 8)},
    };
    for (const auto& c : cases) {
        // Filled by ParseStr with the amount of text its searches read. Counting this instead of
        // time makes the result independent of the machine's speed.
        qsizetype searched = 0;
        ParseStr(c.text, "<t>", "</t>", &searched);
        EXPECT_LE(searched, 2 * c.text.size()) << c.what;
    }
    // A whole document read the same way stays within the same bound per tag.
    qsizetype searched = 0;
    // 131,072 tags of 8 characters. The closing tag has 9, so each skip covers 8 characters,
    // exactly the next opening tag, and 65,536 empty pieces remain.
    const QString unclosed = QStringLiteral("<active>").repeated(size / 8);
    // Each skip past an unclosed tag swallows the next opening tag.
    EXPECT_EQ(ParseStr(unclosed, "<active>", "</active>", &searched).size(), size / 16);
    EXPECT_LE(searched, 2 * unclosed.size());
}

// ---- a server's text in a message --------------------------------------------------

TEST(ServerTextTest, OneShortLine) {
    // The limit is 80 UTF-16 units, tested at the limit and one above it.
    const QString eighty = QString(80, QLatin1Char('x'));
    const QString ellipsis = QString(QChar(0x2026));
    const QString face = QString::fromUtf16(u"\U0001F600"); // two UTF-16 units
    // The ellipsis marks that something was left out, even if it was no more than a line break. It
    // comes on top of the limit, so the longest result has 81 units. Where the cut would fall
    // inside a surrogate pair, the whole pair goes and 79 characters stay.
    const struct {
        const char* what;
        QString text, shown;
    } cases[] = {
        {"short line kept", "Not Found", "Not Found"},
        {"empty", "", ""},
        {"first line only", "yes\nand more", "yes" + ellipsis},
        {"carriage return ends the line", "yes\r\n", "yes" + ellipsis},
        {"text after an empty first line", "\nsecond", ellipsis},
        {"exactly the limit", eighty, eighty},
        {"one over the limit", eighty + "y", eighty + ellipsis},
        {"a megabyte", QString(1 << 20, QLatin1Char('z')),
         QString(80, QLatin1Char('z')) + ellipsis},
        {"no half character at the cut", QString(79, QLatin1Char('x')) + face + "y",
         QString(79, QLatin1Char('x')) + ellipsis},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerTextLine(c.text), c.shown) << c.what;
}

// ---- versions and descriptions -------------------------------------------------

TEST(VersionTest, ComparedWithTheirDotsRemoved) {
    struct Case {
        QString server;
        // Server minus own version: positive means newer, and no value means the text is not a
        // usable number. The difference of two 32-bit numbers may need more than 32 bits, hence
        // the wider type.
        std::optional<qint64> diff;
    } cases[] = {
        {"1.6.2.1", 1}, // 1621 - 1620
        {"1.6.10.0", 16100 - 1620},
        {"1.6.2.0", 0},
        {"1.7", 17 - 1620}, // shorter text, smaller number: older
        {"2.0", 20 - 1620},
        {" 1.6.3.0\n", 10}, // blanks around the value are harmless
        {"1.6.x", std::nullopt},
        {"", std::nullopt},
        {"1.6 .2", std::nullopt},
        {"99999999999", std::nullopt}, // no 32-bit number
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.server, "1.6.2.0"), c.diff) << c.server.toStdString();
    // The verdict and notice tests below rely on this number, so a new own version means going
    // through their expected values too.
    EXPECT_EQ(QString(kOwnVersion), "1.6.2.0");
}

// Each semicolon gets one break after it and the first marker becomes two. "Two;#NewlineThree"
// therefore has three breaks between its words.
TEST(VersionTest, FormatWhatIsNewBreaksAfterSemicolonsAndAtTheFirstMarkerOnly) {
    EXPECT_EQ(FormatWhatIsNew("One;Two;#NewlineThree#NewlineFour"),
              "One;\r\nTwo;\r\n\r\n\r\nThree#NewlineFour");
    // The marker is case-sensitive, so this text comes back unchanged.
    EXPECT_EQ(FormatWhatIsNew("a #newline b"), "a #newline b");
    // CR LF counts as one break, while a lone LF or a lone CR counts as one each. A break at the
    // end leaves an empty last line.
    EXPECT_EQ(MemoLines("a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(MemoLines("a\r\n"), QStringList({"a", ""}));
}

// ---- server addresses ------------------------------------------------------------

TEST(ServerAddressTest, HostSettings) {
    // Blanks around the setting are dropped, the host is lower-cased and a missing port means 80.
    // Brackets are accepted around an IPv6 address and removed from the result. Anything that
    // would reach beyond host and port in an address, such as a path, a query or a user name,
    // makes the setting invalid.
    struct Case {
        QString setting;
        bool valid;
        QString host;
        quint16 port;
    } cases[] = {
        {"www.quorna.com", true, "www.quorna.com", 80},
        {" Update.Quorna.com ", true, "update.quorna.com", 80},
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"[::1]:81", true, "::1", 81},
        {"[::1]", true, "::1", 80},
        {"localhost:65535", true, "localhost", 65535},
        {"", false, {}, 0},
        {"host:", false, {}, 0},
        {"host:0", false, {}, 0},
        {"host:65536", false, {}, 0},
        {"host:80x", false, {}, 0},
        {"http://host", false, {}, 0},
        {"host/path", false, {}, 0},
        {"evil.com/x?y=host", false, {}, 0},
        {"a b", false, {}, 0},
        {"user@host", false, {}, 0},
        {"[::1", false, {}, 0},
        {"[evil.com]", false, {}, 0},
    };
    for (const auto& c : cases) {
        const auto hp = ParseHostSetting(c.setting);
        ASSERT_EQ(hp.has_value(), c.valid) << c.setting.toStdString();
        // The host and port of a rejected row are placeholders and are not compared.
        if (!hp) continue;
        EXPECT_EQ(hp->host, c.host);
        EXPECT_EQ(hp->port, c.port);
    }
}

// The addresses are built from stored settings, so a host left over from another test would change
// the expected defaults.
class AddressTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }
    void TearDown() override { test::ClearSettings(); }
};

// The functions treat an unknown language differently. The product page falls back to Russian and
// the news to English, while the support page and the update document give no address, so their
// callers have to check the optional.
TEST_F(AddressTest, DefaultHostsAndPathsPerLanguage) {
    EXPECT_EQ(ProductPageUrl(1).toString(), "http://www.quorna.com/software/pixoltx");
    EXPECT_EQ(ProductPageUrl(0).toString(), "http://www.quorna.com/ru/software/pixoltx");
    EXPECT_EQ(ProductPageUrl(7).toString(), "http://www.quorna.com/ru/software/pixoltx");
    EXPECT_EQ(SupportPageUrl(0)->toString(), "http://www.quorna.com/support.html");
    EXPECT_EQ(SupportPageUrl(1)->toString(), "http://www.quorna.com/en/support.html");
    EXPECT_FALSE(SupportPageUrl(2).has_value());
    EXPECT_EQ(UpdateArchiveUrl().toString(), "http://www.quorna.com/soft/PixoltX/pixoltx.rar");
    EXPECT_EQ(UpdateDocumentUrl(0)->toString(), "http://update.quorna.com/pixoltx.xml");
    EXPECT_EQ(UpdateDocumentUrl(1)->toString(), "http://update.quorna.com/pixoltx_en.xml");
    EXPECT_FALSE(UpdateDocumentUrl(2).has_value());
    EXPECT_FALSE(UpdateDocumentUrl(-1).has_value());
    EXPECT_EQ(NewsDocumentUrl(0).toString(), "http://www.quorna.com/soft/PixoltX/news_ru.xml");
    EXPECT_EQ(NewsDocumentUrl(1).toString(), "http://www.quorna.com/soft/PixoltX/news_en.xml");
    EXPECT_EQ(NewsDocumentUrl(2).toString(), "http://www.quorna.com/soft/PixoltX/news_en.xml");
}

TEST_F(AddressTest, SettingsPointAtAnotherServer) {
    SettingsStore().WriteText(key::WebHost, "127.0.0.1:8080");
    // The two hosts are separate settings. The brackets that ParseHostSetting removes from an IPv6
    // address are back in the finished address, where the port could not be told apart without
    // them.
    SettingsStore().WriteText(key::UpdateHost, "[::1]:9000");
    EXPECT_EQ(ProductPageUrl(1).toString(), "http://127.0.0.1:8080/software/pixoltx");
    EXPECT_EQ(UpdateDocumentUrl(0)->toString(), "http://[::1]:9000/pixoltx.xml");

    // An unusable setting gives no address at all, and nothing opens it.
    SettingsStore().WriteText(key::WebHost, "evil.example/phish?");
    EXPECT_FALSE(ProductPageUrl(1).isValid());
    // Has to exist before the calls below, since the openings are counted in it. Of the three
    // addresses just the last is passed on: the first is invalid and the second is a local file.
    test::RecordingDesktop desktop;
    EXPECT_FALSE(OpenAddress(ProductPageUrl(1)));
    EXPECT_FALSE(OpenAddress(QUrl("file:///etc/passwd")));
    EXPECT_TRUE(OpenAddress(QUrl("http://www.quorna.com/")));
    EXPECT_EQ(desktop.opened.size(), 1);
}

TEST_F(AddressTest, RequestsCarryTheirAgentsAndHeaders) {
    // No request exists for a language without an update document, so the optional must be checked
    // before use.
    const auto update = UpdateDocumentRequest(1);
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->userAgent, "Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.12");
    // The whole list is compared, so an additional header fails the test as well as a missing one.
    EXPECT_EQ(update->headers,
              (QList<std::pair<QByteArray, QByteArray>>{{"Content-Encoding", "UTF-8"}}));
    EXPECT_FALSE(UpdateDocumentRequest(2).has_value());

    const HttpRequest news = NewsDocumentRequest(0);
    EXPECT_EQ(news.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(news.headers,
              (QList<std::pair<QByteArray, QByteArray>>{
                  {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"}}));
}

// ---- the update document -------------------------------------------------------

const QString kFullUpdate =
    "<rss><title>Quorna - Pixolt X</title><title>Second</title>"
    "<developer>Quorna</developer><version>1.7.0.0</version>"
    "<downloadlink>http://x/p.rar</downloadlink>"
    "<WhatIsNew>Fix A;Fix B;#NewlineMore#Newline</WhatIsNew>"
    "<show>S</show><about>A1\nA2</about><lastBuildDate>D</lastBuildDate></rss>";

TEST(UpdateDocumentTest, NoticeLinesInOrder) {
    const auto read = ReadUpdateDocument(kFullUpdate);
    // The document may be read only after this check. When it is absent, the error text says why.
    ASSERT_TRUE(read.document.has_value()) << read.error.toStdString();
    // Empty strings separate the blocks. The two empty lines before "More#Newline" come from the
    // first marker in the WhatIsNew text, and the second marker stays as it is. The download link
    // is read but not shown.
    EXPECT_EQ(UpdateNoticeLines(*read.document),
              QStringList({"Quorna - Pixolt X", "Second", "", "Quorna", "", "Version: 1.7.0.0", "",
                           "Fix A;", "Fix B;", "", "", "More#Newline", "", "S", "A1", "A2", "D"}));
    EXPECT_EQ(UpdateBalloonText(1, "1.7.0.0"),
              "New version available (1.7.0.0) for Quorna - Pixolt X");
}

TEST(UpdateDocumentTest, BalloonNamesALongVersionInOneShortLine) {
    // Still a number once its dots are gone, so it counts as newer.
    const QString version = "1.7" + QString(1 << 20, QLatin1Char('.')) + "00";
    // Without its dots the version is 1700, which is above 1620.
    ASSERT_EQ(JudgeVersion(version), UpdateVerdict::Newer);
    const QString text = UpdateBalloonText(1, version);
    // The version is cut to 80 characters and an ellipsis, so 200 leaves room for the words around
    // it.
    EXPECT_LT(text.size(), 200);
    EXPECT_TRUE(text.startsWith("New version available (1.7....")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString(QChar(0x2026)) + ") for Quorna - Pixolt X"));
}

TEST(UpdateDocumentTest, EveryRequiredElementMustBeThere) {
    for (const char* name : {"version", "downloadlink", "WhatIsNew"}) {
        QString text = kFullUpdate;
        // Changing the opening tag is enough to make the element vanish, because a piece starts at
        // an opening tag; the closing tag that remains is not taken for one.
        text.replace(QStringLiteral("<%1>").arg(name), "<gone>");
        const auto read = ReadUpdateDocument(text);
        EXPECT_FALSE(read.document.has_value()) << name;
        EXPECT_TRUE(read.error.contains(QStringLiteral("<%1>").arg(name)))
            << read.error.toStdString();
    }
    EXPECT_FALSE(ReadUpdateDocument(QString()).document.has_value());
}

// Follows the sign of the difference: 1621 is newer than 1620, while 1619 and 20 are not. Equal
// and older versions share one verdict.
TEST(UpdateDocumentTest, VersionVerdicts) {
    EXPECT_EQ(JudgeVersion("1.6.2.1"), UpdateVerdict::Newer);
    EXPECT_EQ(JudgeVersion("1.6.2.0"), UpdateVerdict::NotNewer);
    EXPECT_EQ(JudgeVersion("1.6.1.9"), UpdateVerdict::NotNewer);
    EXPECT_EQ(JudgeVersion("2.0"), UpdateVerdict::NotNewer);
    EXPECT_EQ(JudgeVersion("v1.7"), UpdateVerdict::NotANumber);
}

// ---- the news document -----------------------------------------------------------

TEST(NewsDocumentTest, ActiveDecidesFirst) {
    struct Case {
        const char* what;
        QString text;
        NewsRead::Status status;
        // Compared in full, unlike in the window tests. The overlong value is cut at its line
        // break first and then at 80 characters, so a megabyte from the server does not reach the
        // message.
        QString error;
    } cases[] = {
        {"inactive needs nothing else", "<active>0</active>", NewsRead::Inactive, {}},
        {"active not a number", "<active>yes</active><title>T</title>", NewsRead::Unusable,
         "'yes' is not a valid integer value"},
        {"long active value quoted in one short line",
         "<active>" + QString(100, QLatin1Char('y')) + "\n" + QString(1 << 20, QLatin1Char('z')) +
             "</active>",
         NewsRead::Unusable,
         "'" + QString(80, QLatin1Char('y')) + QChar(0x2026) + "' is not a valid integer value"},
        {"no active", "<title>T</title>", NewsRead::Unusable,
         "The news document has no <active> element."},
        {"active without features2",
         "<active>1</active><title>T</title><features1>a</features1><features3>c</features3>",
         NewsRead::Unusable, "The news document has no <features2> element."},
    };
    for (const auto& c : cases) {
        const NewsRead r = ReadNewsDocument(c.text);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(NewsDocumentTest, FirstValuesAndEveryNewsText) {
    const NewsRead r = ReadNewsDocument(
        "<active>2</active><title>First</title><title>Second</title><features1>a</features1>"
        "<features2>b</features2><features3>c</features3><textNews>one</textNews>"
        "<textNews>two\nlines</textNews><textNews>three</textNews>");
    // The value 2 counts as active just as 1 does.
    ASSERT_EQ(r.status, NewsRead::Show);
    EXPECT_EQ(r.document.title, "First");
    EXPECT_EQ(r.document.features1 + r.document.features2 + r.document.features3, "abc");
    // Line breaks inside a news text are kept here; splitting into lines happens later, when the
    // text is shown.
    EXPECT_EQ(r.document.textNews, QStringList({"one", "two\nlines", "three"}));
}

// ---- the fetch, against a server inside the test ----------------------------------

HttpRequest RequestTo(const TestHttpServer& server, const char* path) {
    HttpRequest r;
    // The host setting already contains the port, and the path must begin with a slash, as nothing
    // is put between the two.
    r.url = QUrl(QStringLiteral("http://%1%2").arg(server.HostSetting(), QLatin1String(path)));
    r.userAgent = "Agent/1.0";
    // An extra header of no meaning, used to see that the request's own headers reach the server.
    r.headers.append(std::pair<QByteArray, QByteArray>("X-Probe", "yes"));
    return r;
}

TEST(FetchTest, PostsAnEmptyFormAndDecodesUtf8) {
    TestHttpServer server;
    // The server sends UTF-8 bytes, so comparing the body with the original text tests the
    // decoding.
    server.Respond("/doc.xml", {200, "OK", QString("<t>Привет</t>").toUtf8(), {}});
    const FetchResult r = PostEmptyForm(RequestTo(server, "/doc.xml"), 5000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, "<t>Привет</t>");
    ASSERT_EQ(server.Requests().size(), 1);
    const auto& req = server.Requests().first();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/doc.xml");
    EXPECT_TRUE(req.body.isEmpty());
    // The form is empty but is still sent as one, with its content type and an explicit length of
    // 0.
    EXPECT_EQ(req.headers.value("content-length"), "0");
    EXPECT_EQ(req.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(req.headers.value("user-agent"), "Agent/1.0");
    EXPECT_EQ(req.headers.value("x-probe"), "yes");
}

TEST(FetchTest, FollowsRedirects) {
    TestHttpServer server;
    // The target is a path without a host, so it has to be resolved against the address that was
    // asked first.
    server.Respond("/old", {302, "Found", {}, {{"Location", "/new"}}});
    server.Respond("/new", {200, "OK", "moved here", {}});
    const FetchResult r = PostEmptyForm(RequestTo(server, "/old"), 5000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.body, "moved here");
}

TEST(FetchTest, FailuresAreReported) {
    TestHttpServer server;
    server.Respond("/broken", {500, "Internal Server Error", "oops", {}});
    // Ten bytes over the limit. The fetch must then fail with an empty body instead of handing on
    // the first part of the document.
    server.Respond("/huge", {200, "OK", QByteArray(kMaxDocumentBytes + 10, 'x'), {}});
    server.Respond("/wordy", {503, QByteArray(5000, 'w'), "", {}});

    FetchResult r = PostEmptyForm(RequestTo(server, "/broken"), 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("HTTP 500 Internal Server Error")) << r.error.toStdString();

    // No page was set up under this path, and the server answers that with 404.
    r = PostEmptyForm(RequestTo(server, "/missing"), 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("404")) << r.error.toStdString();

    // The reason phrase is the server's own: quoted in one short line.
    r = PostEmptyForm(RequestTo(server, "/wordy"), 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.endsWith("HTTP 503 " + QString(80, QLatin1Char('w')) + QChar(0x2026)))
        << r.error.left(300).toStdString();

    r = PostEmptyForm(RequestTo(server, "/huge"), 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());

    HttpRequest closed;
    // Nothing listens on this port, so the connection is refused at once. That must be told apart
    // from a timeout, though both are failures.
    closed.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(TestHttpServer::ClosedPort()));
    r = PostEmptyForm(closed, 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.error.isEmpty());

    // A request without an address has to fail with a message too, not wait for the time limit.
    r = PostEmptyForm(HttpRequest{}, 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(FetchTest, SilentServerEndsAtTheTimeLimitWhileTheLoopKeepsRunning) {
    TestHttpServer server;
    server.SetSilent(true);
    int ticks = 0;
    QTimer ticker;
    // The ticker can run only if PostEmptyForm keeps the event loop going while it waits. At 20 ms
    // it has many chances within the limit of 300 ms.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    const FetchResult r = PostEmptyForm(RequestTo(server, "/doc.xml"), 300);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(server.Requests().size(), 1); // it was asked, and never answered
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(ticks, 0); // timers (and painting) went on during the wait
}

TEST(ReachabilityTest, OpensAndClosesATcpConnection) {
    TestHttpServer server;
    // The port belongs to a running server, so success here needs no page. An empty host and port
    // 0 count as unreachable, just like a closed port.
    EXPECT_TRUE(ServerReachable("127.0.0.1", server.Port(), 2000));
    EXPECT_FALSE(ServerReachable("127.0.0.1", TestHttpServer::ClosedPort(), 2000));
    EXPECT_FALSE(ServerReachable("", 80, 2000));
    EXPECT_FALSE(ServerReachable("127.0.0.1", 0, 2000));
}
