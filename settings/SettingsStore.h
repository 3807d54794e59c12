#pragma once

#include "settings/SettingsTable.h"

#include <QSettings>
#include <QString>

#include <optional>

namespace pixolt {

// The program's persistent settings: QSettings in the native format and the
// user's scope under "Quorna Software" / "PixoltX" (the per-user registry key
// on Windows, the per-user configuration file elsewhere).
//
// Reads answer "absent" (std::nullopt) for a value that is missing and for a
// value of the wrong type, so that a hand-edited or damaged store falls back
// to the defaults instead of failing. Truth values are written as 1 and 0.
//
// Each read and write takes a key (settings/SettingsTable.h), whose type picks
// the reading and whose default answers for an absent value; the reads by
// name serve what walks the table and the tests of damaged stores.
class SettingsStore {
public:
    SettingsStore();

    bool Contains(const QString& name) const;

    std::optional<bool> ReadBool(const QString& name) const;
    std::optional<qint32> ReadInt(const QString& name) const;
    std::optional<QString> ReadText(const QString& name) const;

    // The stored value, or the table's default when it is absent.
    bool BoolOr(const QString& name) const;
    qint32 IntOr(const QString& name) const;
    QString TextOr(const QString& name) const;

    void WriteBool(const QString& name, bool value);
    void WriteInt(const QString& name, qint32 value);
    void WriteText(const QString& name, const QString& value);

    template <class T> bool Contains(const Setting<T>& key) const {
        return Contains(QLatin1String(key.name));
    }
    std::optional<bool> ReadBool(const TruthSetting& key) const;
    std::optional<qint32> ReadInt(const NumberSetting& key) const;
    std::optional<QString> ReadText(const TextSetting& key) const;
    // The stored value, or the key's default when it is absent.
    bool BoolOr(const TruthSetting& key) const;
    qint32 IntOr(const NumberSetting& key) const;
    QString TextOr(const TextSetting& key) const;
    void WriteBool(const TruthSetting& key, bool value);
    void WriteInt(const NumberSetting& key, qint32 value);
    void WriteText(const TextSetting& key, const QString& value);

    // Writes everything out now.
    void Sync();

    static constexpr const char* Organisation = "Quorna Software";
    static constexpr const char* Application = "PixoltX";

private:
    mutable QSettings settings_;
};

// Parses a stored number: a whole decimal number that fits in 32 bits.
std::optional<qint32> ParseStoredInt(const QVariant& v);

} // namespace pixolt
