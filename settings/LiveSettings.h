#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pixolt {

// The settings the program works with at this moment, by their store names
// (settings/SettingsTable.h). The settings dialog publishes what its controls
// show; until it has published a value, the stored value (or its default)
// stands in, read at each use. Readers ask here and never look at the
// dialog, so a new setting is one more name, not one more accessor.
class LiveSettings : public QObject {
    Q_OBJECT
public:
    explicit LiveSettings(QObject* parent = nullptr);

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
