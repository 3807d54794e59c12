#include "dialogs/HelpLinks.h"
#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <vector>

using namespace pixolt;

namespace {

using Recorder = test::RecordingDesktop;

class HelpLinksTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }
    static void Store(const char* name, const QString& value) {
        SettingsStore store;
        store.WriteText(QString::fromLatin1(name), value);
        store.Sync();
    }
};

} // namespace

TEST_F(HelpLinksTest, DefaultsWhenNothingIsStored) {
    const SettingsStore store;
    EXPECT_EQ(HomePageUrl(store), QUrl("http://www.quorna.com"));
    EXPECT_EQ(SocialPageUrl(store), QUrl("https://twitter.com/quorna"));
    EXPECT_EQ(SupportAddress(store), "support@quorna.com");
    EXPECT_EQ(SupportMailUrl(store), QUrl("mailto:support@quorna.com"));
}

TEST_F(HelpLinksTest, MenuCommandsOpenTheStoredAddresses) {
    Store(key::HomePage, "https://example.org/pixolt");
    Store(key::SupportMail, "help@example.org");
    Recorder r;
    EXPECT_TRUE(OpenHomePage(r));
    EXPECT_TRUE(OpenSupportMail(r));
    ASSERT_EQ(r.opened.size(), 2u);
    EXPECT_EQ(r.opened[0], QUrl("https://example.org/pixolt"));
    EXPECT_EQ(r.opened[1], QUrl("mailto:help@example.org"));
}

TEST_F(HelpLinksTest, StoredValuesThatAreNoPlainAddressFallBack) {
    for (const char* page :
         {"file:///etc/passwd", "javascript:alert(1)", "www.example.org", "ftp://example.org/",
          "http://user:secret@example.org/", "http://", "/usr/bin/xterm", ""}) {
        Store(key::HomePage, page);
        Store(key::SocialPage, page);
        const SettingsStore store;
        EXPECT_EQ(HomePageUrl(store), QUrl("http://www.quorna.com")) << page;
        EXPECT_EQ(SocialPageUrl(store), QUrl("https://twitter.com/quorna")) << page;
    }
    for (const char* mail : {"a@example.org?subject=hi", "a@example.org,b@example.org",
                             "a@example.org\nBcc: b@example.org", "no address", "a@localhost",
                             "mailto:a@example.org", ""}) {
        Store(key::SupportMail, mail);
        EXPECT_EQ(SupportMailUrl(SettingsStore()), QUrl("mailto:support@quorna.com")) << mail;
    }
}
