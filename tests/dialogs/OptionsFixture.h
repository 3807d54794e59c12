#pragma once

#include "RecordingDesktop.h"
#include "TestEnv.h"
#include "app/ui/MainModule.h"
#include "dialogs/ui/OptionsModule.h"
#include "settings/SettingsStore.h"

#include <QList>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace pixolt::test {

// A main window with its settings dialog, made as the program makes them.
class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override { ClearSettings(); }

    void Start() {
        main.reset();
        shell.reset();
        shell = std::make_unique<RecordingDesktop>();
        main = std::make_unique<TPixoltForm>();
        // The update check talks to the maker's server: never from a test.
        main->CreateOptionsForm(false);
        options = main->Options;
    }

    static void Store(const char* name, const QVariant& v) {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                      SettingsStore::Application);
        raw.setValue(name, v);
        raw.sync();
    }
    static QMap<QString, QString> Snapshot() {
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                      SettingsStore::Application);
        QMap<QString, QString> all;
        for (const QString& k : raw.allKeys())
            all.insert(k, raw.value(k).toString());
        return all;
    }

    // Answers the dialog's error boxes and keeps the addresses it would have
    // opened; it outlives the windows that ask it.
    std::unique_ptr<RecordingDesktop> shell;
    std::unique_ptr<TPixoltForm> main;
    TOptionsForm* options = nullptr;
};

} // namespace pixolt::test
