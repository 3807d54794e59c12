// The settings file is the user's to edit, so its contents are outside data:
// the target writes the input as the store's file and reads every value of
// the table with its own type and through the typed reads of the others.

#include "fuzz/FuzzSupport.h"
#include "fuzz/Targets.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace pixolt::fuzz {

namespace {

// A private configuration folder, so that a fuzz run never touches the
// user's settings.
QString StoreFile() {
    static QTemporaryDir home;
    static const QString path = [] {
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        EnsureApplication();
        QSettings probe(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::Organisation,
                        SettingsStore::Application);
        QDir().mkpath(QFileInfo(probe.fileName()).path());
        return probe.fileName();
    }();
    return path;
}

} // namespace

int FuzzSettings(const std::uint8_t* data, std::size_t size) {
    const QString path = StoreFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
        // Qt keeps a parsed file while its size and time stay the same; a new
        // time for every input makes it read this one.
        static qint64 stamp = 1'000'000'000'000;
        file.setFileTime(QDateTime::fromMSecsSinceEpoch(stamp += 1000),
                         QFileDevice::FileModificationTime);
    }
    const SettingsStore store;
    for (const SettingDef& def : SettingsTable()) {
        const QString name = QString::fromLatin1(def.name);
        store.ReadBool(name);
        store.ReadInt(name);
        store.ReadText(name);
        switch (def.type) {
        case SettingType::Truth:
            store.BoolOr(name);
            break;
        case SettingType::Number:
            store.IntOr(name);
            break;
        case SettingType::Text:
            store.TextOr(name);
            break;
        }
    }
    return 0;
}

} // namespace pixolt::fuzz
