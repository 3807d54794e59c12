#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "dialogs/ui/AboutModule.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <vector>

using namespace pixolt;

namespace {

using Recorder = test::RecordingDesktop;

void Move(QWidget* w, QPointF at = QPointF(2, 2)) {
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Click(QWidget* w) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void PressEnter(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

int RightOf(const QLabel* l) {
    return l->x() + l->width() + 4;
}

class AboutFormTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }
    Recorder opener;
};

} // namespace

TEST_F(AboutFormTest, TextsAndPlacesFollowTheLanguage) {
    const struct {
        int language;
        const char* caption;
        const char* developer;
        const char* homePage;
    } cases[] = {
        {0, "О программе", "Разработчик:", "Домашняя страница:"},
        {1, "About", "Developer:", "Home page:"},
        {7, "О программе", "Разработчик:", "Домашняя страница:"},
    };
    for (const auto& c : cases) {
        TAboutForm f(c.language, opener);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(f.DeveloperLabel->text(), QString::fromUtf8(c.developer));
        EXPECT_EQ(f.HomePage->text(), QString::fromUtf8(c.homePage));
        EXPECT_EQ(f.VersionLabel->text(), " (version 1.6.2.0)");
        EXPECT_EQ(f.DeveloperNameLabel->text(), "Quorna Software");
        EXPECT_EQ(f.DeveloperNameLabel->x(), RightOf(f.DeveloperLabel));
        EXPECT_EQ(f.SiteLabel->x(), RightOf(f.HomePage));
        EXPECT_GE(f.VersionLabel->x(), f.MainNameLabel->x() + f.MainNameLabel->width());
        EXPECT_EQ(f.size(), QSize(370, 216));
    }
}

TEST_F(AboutFormTest, LinksShowAndOpenTheMakersAddresses) {
    SettingsStore store;
    store.WriteText(key::SocialPage, "https://social.example.org/quorna");
    store.Sync();
    TAboutForm f(0, opener);
    EXPECT_EQ(f.SiteLabel->text(), "http://www.quorna.com");
    EXPECT_EQ(f.TwitterLinkLabel->text(), "https://social.example.org/quorna");
    EXPECT_EQ(f.EmailLinkLabel->text(), "support@quorna.com");

    Click(f.SiteLabel);
    Click(f.TwitterLinkLabel);
    PressEnter(f.EmailLinkLabel); // from the keyboard too
    Click(f.HomePage);            // a caption is no link
    EXPECT_EQ(opener.opened, (std::vector<QUrl>{QUrl("http://www.quorna.com"),
                                                QUrl("https://social.example.org/quorna"),
                                                QUrl("mailto:support@quorna.com")}));
    for (const QLabel* link : {f.SiteLabel, f.TwitterLinkLabel, f.EmailLinkLabel}) {
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(f.findChild<QLabel*>(link->objectName()), link);
    }
    EXPECT_EQ(f.HomePage->buddy(), f.SiteLabel);
}

TEST_F(AboutFormTest, HoverUnderlinesOneLinkAndTheBackgroundClearsAll) {
    TAboutForm f(1, opener);
    Move(f.SiteLabel);
    Move(f.TwitterLinkLabel);
    EXPECT_TRUE(f.SiteLabel->font().underline());
    EXPECT_TRUE(f.TwitterLinkLabel->font().underline());
    EXPECT_FALSE(f.EmailLinkLabel->font().underline());
    Move(&f);
    for (const QLabel* link : {f.SiteLabel, f.TwitterLinkLabel, f.EmailLinkLabel})
        EXPECT_FALSE(link->font().underline()) << link->objectName().toStdString();
    // Over a caption or the picture the pointer is over the background.
    for (const QWidget* w :
         {static_cast<QWidget*>(f.EMailLabel), static_cast<QWidget*>(f.DeveloperLabel),
          static_cast<QWidget*>(f.ImageAbout)}) {
        Move(f.EmailLinkLabel);
        const QPoint over = w->geometry().center();
        EXPECT_EQ(f.childAt(over), nullptr) << w->objectName().toStdString();
        Move(&f, over);
        EXPECT_FALSE(f.EmailLinkLabel->font().underline()) << w->objectName().toStdString();
    }
    EXPECT_EQ(f.childAt(f.SiteLabel->geometry().center()), f.SiteLabel);
}
