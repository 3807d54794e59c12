#include "cli/RowReport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pixolt::cli {

namespace {

QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue NumberOrNull(qint64 value, bool known) {
    return known ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QByteArray Line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray JsonLine(const RowReport& row) {
    QJsonObject o;
    o[QLatin1String("source")] = row.source;
    if (!row.sourceBytes.isEmpty())
        o[QLatin1String("source_bytes")] = QString::fromLatin1(row.sourceBytes.toBase64());
    o[QLatin1String("output")] = TextOrNull(row.output);
    o[QLatin1String("status")] = row.status;
    o[QLatin1String("reason")] = TextOrNull(row.reason);
    o[QLatin1String("clash")] = TextOrNull(row.clash);
    o[QLatin1String("width")] = NumberOrNull(row.size.width(), !row.size.isEmpty());
    o[QLatin1String("height")] = NumberOrNull(row.size.height(), !row.size.isEmpty());
    o[QLatin1String("bytes")] = NumberOrNull(row.bytes, row.bytes >= 0);
    o[QLatin1String("milliseconds")] = NumberOrNull(row.milliseconds, row.milliseconds >= 0);
    return Line(o);
}

QByteArray JsonSummary(int written, int skipped, int failed, qint64 milliseconds) {
    QJsonObject o;
    o[QLatin1String("summary")] = true;
    o[QLatin1String("written")] = written;
    o[QLatin1String("skipped")] = skipped;
    o[QLatin1String("failed")] = failed;
    o[QLatin1String("total")] = written + skipped + failed;
    o[QLatin1String("milliseconds")] = milliseconds;
    return Line(o);
}

} // namespace pixolt::cli
