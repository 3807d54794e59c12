#include "TestEnv.h"
#include "convert/SavingFormatText.h"
#include "lang/Language.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"
#include "settings/StartLanguage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace pixolt;

using test::ScopedEnv;

TEST(StartLanguageTest, StoredValuesDecideTheStartLanguage) {
    struct Case {
        std::optional<QVariant> language;
        std::optional<QString> setup;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0},
        {1, std::nullopt, 1},
        {0, QStringLiteral("english"), 0},
        {1, QStringLiteral("russian"), 1},
        {2, std::nullopt, 0},
        {-1, QStringLiteral("english"), 0},
        {std::nullopt, QStringLiteral("english"), 1},
        {std::nullopt, QStringLiteral("English"), 0},
        {std::nullopt, QStringLiteral("german"), 0},
        // A number of the wrong type counts as absent, as in the settings dialog.
        {QStringLiteral("one"), QStringLiteral("english"), 1},
        {QStringLiteral("one"), std::nullopt, 0},
    };
    // With nothing stored the desktop decides: a Russian one here.
    const ScopedEnv russian("LC_ALL", "ru_RU.UTF-8");
    for (const auto& c : cases) {
        test::ClearSettings();
        {
            QSettings raw(QSettings::NativeFormat, QSettings::UserScope,
                          SettingsStore::Organisation, SettingsStore::Application);
            if (c.language) raw.setValue(key::Language, *c.language);
            if (c.setup) raw.setValue(key::LanguageSetup, *c.setup);
        }
        EXPECT_EQ(StartLanguageIndex(SettingsStore()), c.expected)
            << (c.language ? c.language->toString().toStdString() : "-") << " / "
            << (c.setup ? c.setup->toStdString() : "-");
    }
}

TEST(StartLanguageTest, WithNothingStoredTheLocaleDecides) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int expected;
    };
    const Case cases[] = {
        {"", "", "", 1},
        {"", "", "en_US.UTF-8", 1},
        {"", "", "ru_RU.UTF-8", 0},
        {"", "", "ru", 0},
        {"", "", "ru_UA@euro", 0},
        {"", "", "C", 1},
        {"", "", "C.UTF-8", 1},
        {"", "", "de_DE.UTF-8", 1},
        {"", "", "rue_UA", 1},
        {"", "", "RU_ru", 1},
        {"", "ru_RU.UTF-8", "en_US.UTF-8", 0},
        {"", "en_GB.UTF-8", "ru_RU.UTF-8", 1},
        {"en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", 1},
        {"ru_RU.KOI8-R", "en_US.UTF-8", "en_US.UTF-8", 0},
        {"C", "ru_RU.UTF-8", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleLanguageIndex(c.lcAll, c.lcMessages, c.lang), c.expected)
            << "LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;

    // A fresh settings file starts in the desktop's language, a stored choice
    // wins over it.
    const ScopedEnv noAll("LC_ALL", nullptr), noMessages("LC_MESSAGES", "");
    test::ClearSettings();
    {
        const ScopedEnv english("LANG", "en_US.UTF-8");
        EXPECT_EQ(StartLanguageIndex(SettingsStore()), 1);
    }
    const ScopedEnv russian("LANG", "ru_RU.UTF-8");
    EXPECT_EQ(StartLanguageIndex(SettingsStore()), 0);
    test::StoreRaw(key::Language, 1);
    EXPECT_EQ(StartLanguageIndex(SettingsStore()), 1);
    test::ClearSettings();
}

TEST(ChangeStBarTest, NamesTheOutputFormat) {
    const QString saving = LangText("SavingFormatLng", 0);
    EXPECT_EQ(ChangeStBar(0, 0), saving + "JPG");
    EXPECT_EQ(ChangeStBar(5, 0), saving + "TIFF");
    EXPECT_EQ(ChangeStBar(6, 0), saving + "TIF");
    EXPECT_EQ(ChangeStBar(7, 1), LangText("SavingFormatLng", 1) + "ICO");
    EXPECT_EQ(ChangeStBar(8, 1), LangText("KeepOrgSizeLng", 1));
    EXPECT_EQ(ChangeStBar(0, 2), saving + "JPG") << "an unknown language index reads Russian";
    EXPECT_EQ(ChangeStBar(9, 0), saving + "WEBP");
    EXPECT_EQ(ChangeStBar(10, 1), LangText("SavingFormatLng", 1) + "AVIF");
    EXPECT_EQ(ChangeStBar(11, 0), QString());
    EXPECT_EQ(ChangeStBar(-1, 0), QString());
    EXPECT_EQ(ChangeStBar(1000, 0), QString());
}

TEST(SingleInstanceTest, OneHolderPerExecutableName) {
    auto first = std::make_unique<SingleInstance>(QStringLiteral("pixoltx-test"));
    ASSERT_TRUE(first->Acquired());
    EXPECT_FALSE(SingleInstance(QStringLiteral("pixoltx-test")).Acquired());
    EXPECT_TRUE(SingleInstance(QStringLiteral("pixoltx-copy")).Acquired())
        << "a copy under another file name has a lock of its own";
    first.reset();
    EXPECT_TRUE(SingleInstance(QStringLiteral("pixoltx-test")).Acquired())
        << "the lock goes with its holder";
}

TEST(TerminationSignalsTest, SigtermArrivesOnTheEventLoop) {
    TerminationSignals signals_;
    int count = 0;
    QObject::connect(&signals_, &TerminationSignals::Terminate, [&count] { ++count; });
    std::raise(SIGTERM);
    QElapsedTimer t;
    t.start();
    while (count == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(count, 1);
}
