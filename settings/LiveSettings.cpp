#include "settings/LiveSettings.h"

#include "settings/SettingsStore.h"

namespace pixolt {

LiveSettings::LiveSettings(QObject* parent) : QObject(parent) {}

bool LiveSettings::Published(const char* name) const {
    return published_.contains(QLatin1String(name));
}

bool LiveSettings::Bool(const char* name) const {
    const auto it = published_.constFind(QLatin1String(name));
    return it != published_.cend() ? it->toBool() : SettingsStore().BoolOr(QLatin1String(name));
}

qint32 LiveSettings::Int(const char* name) const {
    const auto it = published_.constFind(QLatin1String(name));
    return it != published_.cend() ? it->toInt() : SettingsStore().IntOr(QLatin1String(name));
}

QString LiveSettings::Text(const char* name) const {
    const auto it = published_.constFind(QLatin1String(name));
    return it != published_.cend() ? it->toString() : SettingsStore().TextOr(QLatin1String(name));
}

bool LiveSettings::Bool(const TruthSetting& key) const {
    const auto it = published_.constFind(QLatin1String(key.name));
    return it != published_.cend() ? it->toBool() : SettingsStore().BoolOr(key);
}

qint32 LiveSettings::Int(const NumberSetting& key) const {
    const auto it = published_.constFind(QLatin1String(key.name));
    return it != published_.cend() ? it->toInt() : SettingsStore().IntOr(key);
}

QString LiveSettings::Text(const TextSetting& key) const {
    const auto it = published_.constFind(QLatin1String(key.name));
    return it != published_.cend() ? it->toString() : SettingsStore().TextOr(key);
}

void LiveSettings::Set(const char* name, const QVariant& value) {
    const QString key = QLatin1String(name);
    const auto it = published_.find(key);
    if (it != published_.end() && *it == value) return;
    published_.insert(key, value);
    emit changed(key);
}

} // namespace pixolt
