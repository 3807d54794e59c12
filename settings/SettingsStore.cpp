#include "settings/SettingsStore.h"

#include "settings/SettingsTable.h"

#include <limits>

namespace pixolt {

SettingsStore::SettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, Organisation, Application) {}

bool SettingsStore::Contains(const QString& name) const {
    return settings_.contains(name);
}

std::optional<qint32> ParseStoredInt(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::UInt: {
        // A registry DWORD may come back unsigned; it is a signed 32-bit number.
        return static_cast<qint32>(v.toUInt());
    }
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return static_cast<qint32>(n);
    }
    case QMetaType::QString: {
        // The configuration file keeps numbers as text.
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qlonglong n = s.toLongLong(&ok, 10);
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return static_cast<qint32>(n);
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint32> SettingsStore::ReadInt(const QString& name) const {
    if (!settings_.contains(name)) return std::nullopt;
    return ParseStoredInt(settings_.value(name));
}

std::optional<bool> SettingsStore::ReadBool(const QString& name) const {
    const auto n = ReadInt(name);
    if (!n) return std::nullopt;
    return *n != 0;
}

std::optional<QString> SettingsStore::ReadText(const QString& name) const {
    if (!settings_.contains(name)) return std::nullopt;
    const QVariant v = settings_.value(name);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

bool SettingsStore::BoolOr(const QString& name) const {
    if (auto v = ReadBool(name)) return *v;
    const SettingDef* s = FindSetting(name);
    return s ? s->defaultValue.toBool() : false;
}

qint32 SettingsStore::IntOr(const QString& name) const {
    if (auto v = ReadInt(name)) return *v;
    const SettingDef* s = FindSetting(name);
    return s ? s->defaultValue.toInt() : 0;
}

QString SettingsStore::TextOr(const QString& name) const {
    if (auto v = ReadText(name)) return *v;
    const SettingDef* s = FindSetting(name);
    return s ? s->defaultValue.toString() : QString();
}

void SettingsStore::WriteBool(const QString& name, bool value) {
    settings_.setValue(name, value ? 1 : 0);
}

void SettingsStore::WriteInt(const QString& name, qint32 value) {
    settings_.setValue(name, value);
}

void SettingsStore::WriteText(const QString& name, const QString& value) {
    settings_.setValue(name, value);
}

std::optional<bool> SettingsStore::ReadBool(const TruthSetting& key) const {
    return ReadBool(QLatin1String(key.name));
}

std::optional<qint32> SettingsStore::ReadInt(const NumberSetting& key) const {
    return ReadInt(QLatin1String(key.name));
}

std::optional<QString> SettingsStore::ReadText(const TextSetting& key) const {
    return ReadText(QLatin1String(key.name));
}

bool SettingsStore::BoolOr(const TruthSetting& key) const {
    return ReadBool(key).value_or(key.def);
}

qint32 SettingsStore::IntOr(const NumberSetting& key) const {
    return ReadInt(key).value_or(key.def);
}

QString SettingsStore::TextOr(const TextSetting& key) const {
    if (auto v = ReadText(key)) return *v;
    return key.def.toString();
}

void SettingsStore::WriteBool(const TruthSetting& key, bool value) {
    WriteBool(QLatin1String(key.name), value);
}

void SettingsStore::WriteInt(const NumberSetting& key, qint32 value) {
    WriteInt(QLatin1String(key.name), value);
}

void SettingsStore::WriteText(const TextSetting& key, const QString& value) {
    WriteText(QLatin1String(key.name), value);
}

void SettingsStore::Sync() {
    settings_.sync();
}

} // namespace pixolt
