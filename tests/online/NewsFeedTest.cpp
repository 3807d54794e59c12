/*
 * Runs the news feature from the timer to the window against an HTTP server inside the test. The
 * fixture stores that server's address in the settings, and OpenNewsTimerTimer then fetches the
 * document for the given language and ends in a window, a message in the recording sink or
 * neither. The tests compare the returned NewsResult with what the server, the sink and the window
 * watcher recorded. Settings are shared between tests, so they are cleared before and after each
 * one.
 */
#include "OnlineUiSupport.h"
#include "TestEnv.h"
#include "TestHttpServer.h"

#include "dialogs/ui/Pictures.h"
#include "lang/Language.h"
#include "online/ui/NewsFeed.h"
#include "online/ui/NewsModule.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace pixolt;
using namespace pixolt::test;

namespace {

// Holds the awkward cases together: a second title that must be ignored, markup that must stay
// visible as text, a line break inside a news text and a link that must not become one.
const QByteArray kNews =
    "<news><active>1</active><title>Spring sale</title><title>ignored</title>"
    "<features1>Batch resize</features1><features2>Watermarks</features2>"
    "<features3><i>Filters</i></features3>"
    "<textNews>First paragraph.</textNews><textNews>Second\r\nand third.</textNews>"
    "<textNews><a href=\"http://evil.example/\">click</a></textNews></news>";

// The server is a member, so it already exists when SetUp asks it for its address.
class NewsFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing has to come first, as it would otherwise wipe the host written on the next
        // line.
        ClearSettings();
        SettingsStore().WriteText(key::WebHost, server.HostSetting());
    }
    void TearDown() override { ClearSettings(); }
    NewsInputs Inputs(int language = kEnglish) {
        NewsInputs in;
        in.languageIndex = language;
        // A plain pointer to the fixture's sink, so the inputs must not be used after the test
        // ends.
        in.desktop = &sink;
        in.requestTimeoutMs = 3000;
        return in;
    }
    // Both languages get the same body. Which page was asked for is therefore visible in the
    // server's recorded paths, not in the result.
    void Serve(const QByteArray& body) {
        server.Respond("/soft/PixoltX/news_en.xml", {200, "OK", body, {}});
        server.Respond("/soft/PixoltX/news_ru.xml", {200, "OK", body, {}});
    }

    TestHttpServer server;
    RecordingSink sink;
};

} // namespace

TEST_F(NewsFeedTest, ActiveNewsIsShownAsPlainText) {
    Serve(kNews);
    // Must be set up before the call that opens the window: when OpenNewsTimerTimer returns, the
    // count is already 1. The checks in the lambda run on the form in between.
    WhenShown<TNewsForm> window([](TNewsForm& f) {
        EXPECT_EQ(f.windowTitle(), "Quorna Software");
        EXPECT_EQ(f.size(), QSize(725, 405));
        EXPECT_EQ(f.Label1->text(), "Spring sale");
        EXPECT_EQ(f.Label3->text(), "Batch resize");
        EXPECT_EQ(f.Label4->text(), "Watermarks");
        EXPECT_EQ(f.Label5->text(), "<i>Filters</i>");
        for (QLabel* l : {f.Label1, f.Label3, f.Label4, f.Label5}) {
            // The text checks above cannot prove this, because QLabel::text() returns the string
            // as set, whatever the format. Without PlainText a label may render "<i>Filters</i>"
            // in italics.
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
            EXPECT_FALSE(l->openExternalLinks());
        }
        EXPECT_TRUE(f.Memo1->isReadOnly());
        // The strip at the left shows the program's icon, not a blank.
        EXPECT_FALSE(f.Image1->pixmap().isNull());
        EXPECT_EQ(f.Image1->pixmap().toImage(), ProgramPicture(QSize(176, 176)).toImage());
        // Three news texts give four lines, since the break inside the second one splits it into
        // "Second" and "and third."
        EXPECT_EQ(f.Memo1->toPlainText().split('\n'),
                  QStringList({"First paragraph.", "Second", "and third.",
                               "<a href=\"http://evil.example/\">click</a>"}));
    });
    EXPECT_EQ(OpenNewsTimerTimer(Inputs()), NewsResult::Shown);
    EXPECT_EQ(window.Count(), 1);
    EXPECT_TRUE(sink.messages.isEmpty());
    // Stops the test when nothing was requested, because first() needs a non-empty list.
    ASSERT_EQ(server.Requests().size(), 1);
    const auto& req = server.Requests().first();
    EXPECT_EQ(req.method, "POST");
    EXPECT_TRUE(req.body.isEmpty());
    EXPECT_EQ(req.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(req.headers.value("accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

TEST_F(NewsFeedTest, EveryLanguageButRussianFetchesTheEnglishDocument) {
    // An inactive document is still fetched but opens no window, so the loop can run through the
    // languages undisturbed.
    Serve("<active>0</active>");
    // Unlike the texts, where every index but 1 is Russian, the news is Russian for index 0 alone.
    // Index 2 thus combines Russian texts with the English document.
    for (int language : {0, 1, 2, -1})
        EXPECT_EQ(OpenNewsTimerTimer(Inputs(language)), NewsResult::Inactive) << language;
    EXPECT_EQ(server.Paths(),
              QList<QByteArray>({"/soft/PixoltX/news_ru.xml", "/soft/PixoltX/news_en.xml",
                                 "/soft/PixoltX/news_en.xml", "/soft/PixoltX/news_en.xml"}));
}

TEST_F(NewsFeedTest, OutcomesWithoutAWindow) {
    const QString error = LangText("ErrorMesLng", kEnglish);
    struct Case {
        const char* what;
        QByteArray document; // empty: no document on the server
        bool silent;
        bool enabled;
        NewsResult result;
        QString errorText; // empty: no message
    } cases[] = {
        {"news turned off", kNews, false, false, NewsResult::Disabled, {}},
        {"inactive", "<active>0</active><title>T</title>", false, true, NewsResult::Inactive, {}},
        {"active not a number", "<active>on</active>", false, true, NewsResult::Failed,
         "'on' is not a valid integer value"},
        {"no title", "<active>1</active>", false, true, NewsResult::Failed, "<title>"},
        {"HTTP error", {}, false, true, NewsResult::Failed, "HTTP 404"},
        {"silent server", kNews, true, true, NewsResult::Failed, "did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so its request count starts at zero and no page is left from
        // the case before. The setting must be pointed at it again.
        TestHttpServer local;
        SettingsStore().WriteText(key::WebHost, local.HostSetting());
        if (!c.document.isEmpty())
            local.Respond("/soft/PixoltX/news_en.xml", {200, "OK", c.document, {}});
        local.SetSilent(c.silent);
        sink.messages.clear();
        WhenShown<TNewsForm> window;
        NewsInputs in = Inputs();
        in.newsEnabled = c.enabled;
        // Short, so the silent case ends soon. The bound of 5000 ms below leaves ample room for a
        // slow machine.
        in.requestTimeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(OpenNewsTimerTimer(in), c.result);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(window.Count(), 0);
        // A disabled feed must not contact the server at all; the other cases, failed ones
        // included, ask exactly once.
        EXPECT_EQ(local.Requests().size(), c.enabled ? 1 : 0);
        if (c.errorText.isEmpty()) {
            EXPECT_TRUE(sink.messages.isEmpty());
        } else {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_TRUE(sink.messages[0].error);
            EXPECT_EQ(sink.messages[0].caption, error);
            EXPECT_TRUE(sink.messages[0].text.contains(c.errorText))
                << sink.messages[0].text.toStdString();
        }
    }

    // The Russian window says it in Russian.
    TestHttpServer local;
    SettingsStore().WriteText(key::WebHost, local.HostSetting());
    // Served under both pages, so the result depends on the message's language and not on which
    // page is fetched.
    for (const char* page : {"/soft/PixoltX/news_en.xml", "/soft/PixoltX/news_ru.xml"})
        local.Respond(page, {200, "OK", "<active>1</active>", {}});
    sink.messages.clear();
    NewsInputs in = Inputs();
    in.languageIndex = kRussian;
    EXPECT_EQ(OpenNewsTimerTimer(in), NewsResult::Failed);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, "В новостях нет элемента <title>.");
}

TEST_F(NewsFeedTest, TimerFiresOnceAndReadsTheCheckBoxWhenItFires) {
    Serve(kNews);
    QWidget mainWindow;
    bool enabled = true;
    int reads = 0;
    // The callback captures local variables by reference and is run when the timer fires, which
    // makes the later change to enabled visible to it.
    QTimer* timer = ArmOpenNewsTimer(&mainWindow, [&] {
        ++reads;
        NewsInputs in = Inputs();
        in.newsEnabled = enabled;
        return in;
    });
    ASSERT_EQ(mainWindow.findChild<QTimer*>("OpenNewsTimer"), timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 2000);

    enabled = false; // turned off in the settings before the timer fires
    // Replaces the interval of 2000 ms, already checked above, to keep the test short. The timer
    // stays single-shot.
    timer->start(10);
    QEventLoop wait;
    // An upper limit, so that the loop ends and the count below fails if the timer does not fire.
    QTimer::singleShot(2000, &wait, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (reads > 0) wait.quit();
    });
    poll.start(5);
    wait.exec();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(timer->isActive());
    // Had the inputs been read when the timer was armed, the news would still have been enabled
    // and a request would be recorded here.
    EXPECT_TRUE(server.Requests().isEmpty());
}
