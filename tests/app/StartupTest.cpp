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
