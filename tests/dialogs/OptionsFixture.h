#pragma once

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

// Answers the settings dialog's error boxes and keeps the addresses it would
// have opened.
class RecordingShell : public OptionsShell {
public:
    void ConversionError(QWidget*, const QString& message) override { errors << message; }
    void OpenAddress(const QUrl& url) override { opened << url; }
    QStringList errors;
    QList<QUrl> opened;
};

// A main window with its settings dialog, made as the program makes them.
class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override { ClearSettings(); }

    void Start() {
        main.reset();
        shell = std::make_unique<RecordingShell>();
        main = std::make_unique<TPixoltForm>();
        main->CreateOptionsForm(shell.get());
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
        for (const QString& k : raw.allKeys()) all.insert(k, raw.value(k).toString());
        return all;
    }

    // The shell outlives the windows that hold it.
    std::unique_ptr<RecordingShell> shell;
    std::unique_ptr<TPixoltForm> main;
    TOptionsForm* options = nullptr;
};

} // namespace pixolt::test
