#include "OnlineUiSupport.h"
#include "TestEnv.h"
#include "TestHttpServer.h"

#include "app/ui/MainModule.h"
#include "lang/Language.h"
#include "online/OpenAddress.h"
#include "online/ui/UpdateCheck.h"
#include "online/ui/UpdateModule.h"
#include "platform/ui/WidgetDesktop.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace pixolt;
using namespace pixolt::test;

namespace {

QByteArray UpdateDoc(const QString& version, const QString& title = "Quorna - Pixolt X") {
    return QStringLiteral("<?xml version=\"1.0\"?><rss><title>%1</title><developer>Quorna "
                          "Software</developer><version>%2</version>"
                          "<downloadlink>http://x/p.rar</downloadlink>"
                          "<WhatIsNew>Faster;Smaller;#NewlineThanks#Newline</WhatIsNew>"
                          "<show>show</show><about>about</about>"
                          "<lastBuildDate>2024-01-01</lastBuildDate></rss>")
        .arg(title, version)
        .toUtf8();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettings();
        PointAt(server.HostSetting());
    }
    void TearDown() override { ClearSettings(); }
    static void PointAt(const QString& host) {
        SettingsStore().WriteText(key::WebHost, host);
        SettingsStore().WriteText(key::UpdateHost, host);
    }
    void Serve(const QByteArray& body, const QByteArray& path = "/pixoltx_en.xml") {
        server.Respond(path, {200, "OK", body, {}});
    }
    UpdateCheckInputs Inputs(int language = kEnglish) {
        UpdateCheckInputs in;
        in.languageIndex = language;
        in.desktop = &sink;
        in.tray = &tray;
        in.requestTimeoutMs = 3000;
        return in;
    }
    QString Base() const { return "http://" + server.HostSetting(); }

    TestHttpServer server;
    RecordingSink sink;
    RecordingTray tray;
    // The addresses handed to the desktop.
    QStringList Opened() const {
        QStringList out;
        for (const QUrl& url : sink.opened)
            out << url.toString();
        return out;
    }
};

} // namespace

TEST_F(UpdateCheckTest, VersionDecidesBetweenNoticeMessageAndSilence) {
    struct Case {
        QString version;
        bool manual;
        UpdateCheckResult result;
        bool latestMessage;
    } cases[] = {
        {"1.6.2.1", true, UpdateCheckResult::NewerVersionShown, false},
        {"1.6.10.0", false, UpdateCheckResult::NewerVersionShown, false},
        {"1.6.2.0", true, UpdateCheckResult::NoNewerVersion, true},
        {"1.6.2.0", false, UpdateCheckResult::NoNewerVersion, false},
        {"1.6.1.0", false, UpdateCheckResult::NoNewerVersion, false},
        {"2.0", true, UpdateCheckResult::NoNewerVersion, true}, // 20 against 1620
        {"1.7-beta", true, UpdateCheckResult::Abandoned, false},
        {"1.7-beta", false, UpdateCheckResult::Abandoned, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.toStdString() + (c.manual ? " manual" : " automatic"));
        Serve(UpdateDoc(c.version));
        sink.messages.clear();
        WhenShown<TUpdateCenterForm> notice;
        const auto result = c.manual ? CheckUpdate(Inputs()) : CheckUpdate1(Inputs());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(notice.Count(), c.result == UpdateCheckResult::NewerVersionShown ? 1 : 0);
        if (c.latestMessage) {
            ASSERT_EQ(sink.messages.size(), 1);
            EXPECT_FALSE(sink.messages[0].error);
            EXPECT_EQ(sink.messages[0].caption, LangText("UpgradeVersionLng", kEnglish));
            EXPECT_EQ(sink.messages[0].text, LangText("LatestVersionNewVersionLng", kEnglish));
        } else {
            EXPECT_TRUE(sink.messages.isEmpty());
        }
    }
}

TEST_F(UpdateCheckTest, NoticeShowsTheDocumentAsPlainTextAndTheTrayOnlyWhileOpen) {
    // Markup from the server must reach the user as the characters it is.
    const QString title = "<b>Two</b> <a href=\"http://evil.example/\">titles</a>";
    Serve(UpdateDoc("1.7.0.0", title + "</title><title>Second"));
    for (bool notify : {false, true}) {
        SCOPED_TRACE(notify ? "tray notice on" : "tray notice off");
        tray = RecordingTray{};
        QStringList memo;
        WhenShown<TUpdateCenterForm> notice([&](TUpdateCenterForm& f) {
            memo = f.UpdateMemo->toPlainText().split('\n');
            EXPECT_EQ(f.windowTitle(), LangText("NewVersionLng1", kEnglish));
            EXPECT_EQ(f.UpdateButton->text(), LangText("NewVersionLng2", kEnglish));
            EXPECT_TRUE(f.UpdateMemo->isReadOnly());
            EXPECT_EQ(tray.hides, 0); // the tray stays while the notice is open
        });
        UpdateCheckInputs in = Inputs();
        in.notifyInTray = notify;
        EXPECT_EQ(CheckUpdate1(in), UpdateCheckResult::NewerVersionShown);
        EXPECT_EQ(notice.Count(), 1);
        EXPECT_EQ(memo, QStringList({title, "Second", "", "Quorna Software", "", "Version: 1.7.0.0",
                                     "", "Faster;", "Smaller;", "", "", "Thanks#Newline", "",
                                     "show", "about", "2024-01-01"}));
        if (notify)
            EXPECT_EQ(tray.balloons,
                      QStringList({"New version available | New version available (1.7.0.0) for "
                                   "Quorna - Pixolt X"}));
        else
            EXPECT_TRUE(tray.balloons.isEmpty());
        EXPECT_EQ(tray.hides, 1);
    }
    EXPECT_TRUE(Opened().isEmpty());
}

TEST_F(UpdateCheckTest, RequestPerLanguage) {
    Serve(UpdateDoc("1.6.2.0"), "/pixoltx.xml");
    Serve(UpdateDoc("1.6.2.0"), "/pixoltx_en.xml");
    EXPECT_EQ(CheckUpdate1(Inputs(kRussian)), UpdateCheckResult::NoNewerVersion);
    EXPECT_EQ(CheckUpdate1(Inputs(kEnglish)), UpdateCheckResult::NoNewerVersion);
    EXPECT_EQ(server.Paths(), QList<QByteArray>({"/pixoltx.xml", "/pixoltx_en.xml"}));
    for (const auto& req : server.Requests()) {
        EXPECT_EQ(req.method, "POST");
        EXPECT_TRUE(req.body.isEmpty());
        EXPECT_EQ(req.headers.value("user-agent"),
                  "Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.12");
        EXPECT_EQ(req.headers.value("content-encoding"), "UTF-8");
    }

    // No document exists for any other language: nothing is asked, and the
    // empty answer is reported as unusable.
    EXPECT_EQ(CheckUpdate1(Inputs(2)), UpdateCheckResult::Failed);
    EXPECT_EQ(server.Requests().size(), 2);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages[0].error);
}

TEST_F(UpdateCheckTest, UpdateButtonOpensTheProductPageAndCloses) {
    Serve(UpdateDoc("1.7.0.0"), "/pixoltx.xml");
    bool stillOpen = true;
    WhenShown<TUpdateCenterForm> notice([&](TUpdateCenterForm& f) {
        f.UpdateButton->click();
        stillOpen = f.isVisible();
    });
    EXPECT_EQ(CheckUpdate(Inputs(kRussian)), UpdateCheckResult::NewerVersionShown);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(Opened(), QStringList({Base() + "/ru/software/pixoltx"}));
}

TEST_F(UpdateCheckTest, FailuresAreReportedAndShowNoNotice) {
    const QString error = LangText("ErrorMesLng", kEnglish);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        UpdateCheckResult result;
        QString textContains;
    } cases[] = {
        {"web server unreachable",
         [&] { PointAt(QStringLiteral("127.0.0.1:%1").arg(TestHttpServer::ClosedPort())); },
         UpdateCheckResult::Unreachable, LangText("NoInternetConnectionLng", kEnglish)},
        {"unusable web host setting", [&] { PointAt("not a host"); },
         UpdateCheckResult::Unreachable, LangText("NoInternetConnectionLng", kEnglish)},
        {"HTTP error",
         [&] {
             server.Respond("/pixoltx_en.xml", {503, "Busy", "", {}});
         },
         UpdateCheckResult::Failed, "HTTP 503 Busy"},
        {"no version element", [&] { Serve(UpdateDoc("1.7").replace("<version>", "<versio>")); },
         UpdateCheckResult::Failed, "<version>"},
        {"silent server", [&] { server.SetSilent(true); }, UpdateCheckResult::Failed,
         "did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PointAt(server.HostSetting());
        server.SetSilent(false);
        sink.messages.clear();
        c.prepare();
        WhenShown<TUpdateCenterForm> notice;
        UpdateCheckInputs in = Inputs();
        in.requestTimeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(CheckUpdate(in), c.result);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(notice.Count(), 0);
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_TRUE(sink.messages[0].error);
        EXPECT_EQ(sink.messages[0].caption, error);
        EXPECT_TRUE(sink.messages[0].text.contains(c.textContains))
            << sink.messages[0].text.toStdString();
    }
    // The unreachable web server stopped the check before the update server.
    EXPECT_EQ(server.Paths().size(), 3);
}

TEST_F(UpdateCheckTest, SystemTrayIconIsHiddenWhenTheNoticeCloses) {
    Serve(UpdateDoc("1.7.0.0"));
    QSystemTrayIcon icon;
    UpdateCheckInputs in = Inputs();
    in.tray = nullptr;
    in.trayIcon = &icon;
    in.notifyInTray = true;
    WhenShown<TUpdateCenterForm> notice;
    EXPECT_EQ(CheckUpdate1(in), UpdateCheckResult::NewerVersionShown);
    EXPECT_FALSE(icon.isVisible());
}

TEST_F(UpdateCheckTest, NewsTimerIsArmedBeforeTheStartNoticeOpens) {
    Serve(UpdateDoc("9.9.9.9"));
    SettingsStore store;
    store.WriteInt(key::Language, kEnglish);
    store.WriteBool(key::AutoCheckUpdate, true);
    store.WriteBool(key::ShowCheckUpdate, false);
    store.WriteBool(key::CheckNews, false); // should the timer fire, it fetches nothing
    store.Sync();
    ScopedDesktop useSink(sink); // nothing reaches the real desktop
    std::unique_ptr<TPixoltForm> form = std::make_unique<TPixoltForm>();
    bool armed = false;
    WhenShown<TUpdateCenterForm> notice([&](TUpdateCenterForm&) {
        const auto* timer = form->findChild<QTimer*>(QStringLiteral("OpenNewsTimer"));
        armed = timer && timer->isActive();
    });
    form->StartUp();
    EXPECT_EQ(notice.Count(), 1);
    EXPECT_TRUE(armed) << "the news could not come up over the update notice";
}

TEST(MainWindowTrayTest, TheTrayIconIsTheProgramsIcon) {
    TPixoltForm form;
    ASSERT_NE(form.TrayIcon1, nullptr);
    EXPECT_FALSE(form.TrayIcon1->icon().isNull());
}

TEST(WidgetDesktopTest, ShowsServerTextAsPlainText) {
    QString shownText;
    Qt::TextFormat format = Qt::RichText;
    WhenShown<QMessageBox> box([&](QMessageBox& b) {
        shownText = b.text();
        format = b.textFormat();
    });
    WidgetDesktop().ShowMessage(nullptr, Desktop::Icon::Error, "Error", "<img src=x> HTTP 500",
                                true);
    EXPECT_EQ(box.Count(), 1);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shownText, "<img src=x> HTTP 500");
}
