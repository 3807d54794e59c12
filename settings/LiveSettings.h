#pragma once

#include "settings/SettingsTable.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pixolt {

// The settings the program works with at this moment, by their store names
// (settings/SettingsTable.h). The settings dialog publishes what its controls
// show; until it has published a value, the stored value (or its default)
// stands in, read at each use. Readers ask here and never look at the
// dialog, so a new setting is one more key, not one more accessor.
class LiveSettings : public QObject {
    Q_OBJECT
public:
    explicit LiveSettings(QObject* parent = nullptr);

    // By key: an unpublished value is the stored one or the key's default.
    // A key of another type is refused at compile time.
    bool Bool(const TruthSetting& key) const;
    qint32 Int(const NumberSetting& key) const;
    QString Text(const TextSetting& key) const;
    template <class T> bool Bool(const Setting<T>&) const = delete;
    template <class T> qint32 Int(const Setting<T>&) const = delete;
    template <class T> QString Text(const Setting<T>&) const = delete;

    // By name, for names known only at run time (the dialog's controls):
    // the default is the table's.
    bool Bool(const char* name) const;
    qint32 Int(const char* name) const;
    QString Text(const char* name) const;
    // True once the value has been published.
    bool Published(const char* name) const;

    // Publishes a value; `changed` follows when it differs from the one
    // published before.
    void Set(const char* name, const QVariant& value);

signals:
    void changed(const QString& name);

private:
    QHash<QString, QVariant> published_;
};

} // namespace pixolt
