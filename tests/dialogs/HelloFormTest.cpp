#include "TestEnv.h"
#include "dialogs/ui/HelloModule.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace pixolt;

namespace {

class HelloFormTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearSettings(); }

    static void Store(const char* name, const QVariant& v) { test::StoreRaw(name, v); }
    static bool Stored(const char* name) { return test::IsStored(name); }
    static std::optional<bool> StoredGreeting() {
        return SettingsStore().ReadBool(key::ShowGreeting);
    }

    // Runs the start-up welcome step; while the window is up, act drives it.
    // Returns whether the step showed it; shown tells whether act ever ran.
    static bool RunWelcome(const std::function<void(THelloForm&)>& act, bool* shown = nullptr) {
        bool seen = false;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<THelloForm*>(w);
                if (!form || !form->isVisible() || seen) continue;
                seen = true;
                act(*form);
                if (form->isVisible()) form->reject(); // never leave a test hanging
            }
        });
        driver.start();
        const bool result = ShowWelcomeIfWanted(nullptr);
        driver.stop();
        if (shown) *shown = seen;
        return result;
    }

    static int VisiblePage(const THelloForm& f) {
        const QWidget* pages[] = {f.Panel1, f.Panel2, f.Panel3, f.Panel4, f.Panel5};
        int found = -1;
        for (int i = 0; i < 5; ++i)
            if (!pages[i]->isHidden()) found = found < 0 ? i + 1 : 99;
        return found;
    }
};

} // namespace

TEST_F(HelloFormTest, ShownUnlessTheUserAskedNotToSeeIt) {
    const struct {
        QVariant stored; // invalid: nothing stored
        bool shown;
    } cases[] = {{QVariant(), true}, {0, true}, {1, false}};
    for (const auto& c : cases) {
        test::ClearSettings();
        if (c.stored.isValid()) Store(key::ShowGreeting, c.stored);
        bool seen = false;
        EXPECT_EQ(RunWelcome([](THelloForm&) {}, &seen), c.shown)
            << c.stored.toString().toStdString();
        EXPECT_EQ(seen, c.shown);
    }
}

TEST_F(HelloFormTest, FifthPressStoresTheCheckBoxAndCloses) {
    for (const bool ticked : {true, false}) {
        test::ClearSettings();
        std::vector<int> pages;
        bool closed = false;
        RunWelcome([&](THelloForm& f) {
            pages.push_back(VisiblePage(f));
            for (int press = 1; press <= 4; ++press) {
                f.BitBtn1->click();
                pages.push_back(VisiblePage(f));
            }
            EXPECT_FALSE(StoredGreeting().has_value()) << "nothing is stored before the last press";
            f.CheckBox1->setChecked(ticked);
            f.BitBtn1->click();
            closed = !f.isVisible();
        });
        EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_TRUE(closed);
        EXPECT_EQ(StoredGreeting(), std::optional<bool>(ticked));
    }
}

TEST_F(HelloFormTest, ClosingOtherwiseStoresNothing) {
    RunWelcome([](THelloForm& f) {
        for (int press = 1; press <= 4; ++press)
            f.BitBtn1->click();
        f.CheckBox1->setChecked(true);
        f.close(); // the close box
    });
    EXPECT_FALSE(Stored(key::ShowGreeting));
    // So the next start shows it again.
    bool seen = false;
    EXPECT_TRUE(RunWelcome([](THelloForm&) {}, &seen));
    EXPECT_TRUE(seen);
}

TEST_F(HelloFormTest, TextsFollowTheStartLanguage) {
    const struct {
        const char* name; // what is stored, if anything
        QVariant value;
        const char* title;
        const char* button;
    } cases[] = {
        {nullptr, QVariant(), "Вас приветвует Quorna - Pixolt X", "Дальше"},
        {key::Language, 1, "Welcome to Quorna - Pixolt X", "Next"},
        {key::Language, 5, "Вас приветвует Quorna - Pixolt X", "Дальше"},
        {key::LanguageSetup, "english", "Welcome to Quorna - Pixolt X", "Next"},
    };
    for (const auto& c : cases) {
        test::ClearSettings();
        if (c.name) Store(c.name, c.value);
        QString title, button, heading, box;
        RunWelcome([&](THelloForm& f) {
            title = f.Label1->text();
            button = f.BitBtn1->text();
            heading = f.Label3->text();
            box = f.CheckBox1->text();
        });
        const bool english = QString::fromUtf8(c.button) == "Next";
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.value.toString().toStdString();
        EXPECT_EQ(button, QString::fromUtf8(c.button));
        EXPECT_EQ(heading, english ? QString("Photo size") : QString("Размер фотографии"));
        EXPECT_EQ(box, english ? QString("Don't show again") : QString("Больше не показывать"));
    }
}

TEST_F(HelloFormTest, TitlePicturesAndTextsAreCentred) {
    for (const int language : {0, 1}) {
        THelloForm f;
        f.FillTexts(language);
        f.CentreControls();
        const QLabel* controls[] = {f.Label1, f.Image1, f.Image2, f.Image3, f.Image4,  f.Image5,
                                    f.Label2, f.Label3, f.Label7, f.Label8, f.Label10, f.Label11};
        for (const QLabel* c : controls) {
            EXPECT_EQ(c->x(), (f.width() - c->width()) / 2) << c->objectName().toStdString();
            EXPECT_LE(c->x() + c->width(), f.width()) << c->objectName().toStdString();
            EXPECT_GE(c->x(), 0) << c->objectName().toStdString();
        }
        EXPECT_FALSE(f.Image5->accessibleName().isEmpty());
    }
}
