#include "cli/RowReport.h"

#include "imaging/Formats.h"
#include "job/JobWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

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

void PutLimit(QJsonObject& o, const OutputLine& line) {
    o[QLatin1String("quality")] = NumberOrNull(line.quality, line.quality > 0);
    o[QLatin1String("limit_missed")] = line.limitMissed;
    o[QLatin1String("kept_source")] = line.keptSource;
}

} // namespace

std::vector<SrcsetLine> SrcsetOf(const std::vector<OutputLine>& outputs,
                                 const std::function<QString(const QString& path)>& relative) {
    std::vector<SrcsetLine> lines;
    for (const OutputLine& o : outputs) {
        if (o.status != QLatin1String("written") || o.size.isEmpty()) continue;
        const QString type = MimeTypeOf(FormatNumberOfWord(o.format));
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const SrcsetLine& l) { return l.type == type; });
        if (it == lines.end()) it = lines.insert(lines.end(), SrcsetLine{type, {}});
        // A candidate ends at a blank and a comma may part candidates: such
        // characters, and any other a URL leaves out, are escaped.
        const QString url = QString::fromLatin1(QUrl::toPercentEncoding(relative(o.output), "/"));
        if (!it->srcset.isEmpty()) it->srcset += QStringLiteral(", ");
        it->srcset += url + QLatin1Char(' ') + QString::number(o.size.width()) + QLatin1Char('w');
    }
    return lines;
}

namespace {

QJsonObject OutputObject(const OutputLine& line) {
    QJsonObject o;
    o[QLatin1String("output")] = TextOrNull(line.output);
    o[QLatin1String("status")] = line.status;
    o[QLatin1String("reason")] = TextOrNull(line.reason);
    o[QLatin1String("format")] = TextOrNull(line.format);
    o[QLatin1String("width")] = NumberOrNull(line.size.width(), !line.size.isEmpty());
    o[QLatin1String("height")] = NumberOrNull(line.size.height(), !line.size.isEmpty());
    o[QLatin1String("bytes")] = NumberOrNull(line.bytes, line.bytes >= 0);
    PutLimit(o, line);
    return o;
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
    o[QLatin1String("width")] = NumberOrNull(row.size.width(), !row.size.isEmpty());
    o[QLatin1String("height")] = NumberOrNull(row.size.height(), !row.size.isEmpty());
    o[QLatin1String("bytes")] = NumberOrNull(row.bytes, row.bytes >= 0);
    o[QLatin1String("milliseconds")] = NumberOrNull(row.milliseconds, row.milliseconds >= 0);
    if (row.limitFields) PutLimit(o, row.first);
    if (!row.outputs.empty()) {
        QJsonArray outputs;
        for (const OutputLine& line : row.outputs)
            outputs.append(OutputObject(line));
        o[QLatin1String("outputs")] = outputs;
    }
    if (!row.srcset.empty()) {
        QJsonObject srcset;
        for (const SrcsetLine& line : row.srcset)
            srcset[line.type] = line.srcset;
        o[QLatin1String("srcset")] = srcset;
    }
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
