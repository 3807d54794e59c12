#include "cli/RowReport.h"

#include "imaging/Formats.h"
#include "job/JobWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

#include <cerrno>

namespace pixolt::cli {

namespace {

QJsonValue TextOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue NumberOrNull(qint64 value, bool known) {
    return known ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// The names scripts know from errno.h, for the causes a read or a write
// meets; a number without one here is given as its digits.
QString ErrnoName(int number) {
    struct Name {
        int number;
        const char* name;
    };
#define PIXOLT_ERRNO(name)                                                                         \
    { name, #name }
    static constexpr Name kNames[] = {
        PIXOLT_ERRNO(EPERM),   PIXOLT_ERRNO(ENOENT), PIXOLT_ERRNO(EIO),
        PIXOLT_ERRNO(ENXIO),   PIXOLT_ERRNO(EBADF),  PIXOLT_ERRNO(EAGAIN),
        PIXOLT_ERRNO(ENOMEM),  PIXOLT_ERRNO(EACCES), PIXOLT_ERRNO(EBUSY),
        PIXOLT_ERRNO(EEXIST),  PIXOLT_ERRNO(EXDEV),  PIXOLT_ERRNO(ENODEV),
        PIXOLT_ERRNO(ENOTDIR), PIXOLT_ERRNO(EISDIR), PIXOLT_ERRNO(EINVAL),
        PIXOLT_ERRNO(ENFILE),  PIXOLT_ERRNO(EMFILE), PIXOLT_ERRNO(ETXTBSY),
        PIXOLT_ERRNO(EFBIG),   PIXOLT_ERRNO(ENOSPC), PIXOLT_ERRNO(ESPIPE),
        PIXOLT_ERRNO(EROFS),   PIXOLT_ERRNO(EMLINK), PIXOLT_ERRNO(ENAMETOOLONG),
        PIXOLT_ERRNO(ELOOP),   PIXOLT_ERRNO(EINTR),  PIXOLT_ERRNO(EOVERFLOW),
#ifdef EDQUOT
        PIXOLT_ERRNO(EDQUOT),
#endif
#ifdef ESTALE
        PIXOLT_ERRNO(ESTALE),
#endif
    };
#undef PIXOLT_ERRNO
    for (const Name& n : kNames)
        if (n.number == number) return QLatin1String(n.name);
    return QString::number(number);
}

bool Skipped(const QString& status) {
    return status == QLatin1String("skipped") || status == QLatin1String("would-skip");
}

// The fields of why, by a word and by the system's error, and of the clash.
void PutWhy(QJsonObject& o, const QString& status, const QString& kind, int systemError,
            const QString& clash) {
    // An output is skipped for one reason only: it is there already.
    o[QLatin1String("kind")] =
        TextOrNull(kind.isEmpty() && Skipped(status) ? QStringLiteral("exists") : kind);
    o[QLatin1String("errno")] =
        systemError ? QJsonValue(ErrnoName(systemError)) : QJsonValue(QJsonValue::Null);
    o[QLatin1String("clash")] = TextOrNull(clash);
}

void PutFrames(QJsonObject& o, int frames, int writtenFrames, bool cut) {
    o[QLatin1String("frames")] = NumberOrNull(frames, frames > 0);
    o[QLatin1String("written_frames")] = NumberOrNull(writtenFrames, writtenFrames > 0);
    o[QLatin1String("truncated")] = cut;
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
    PutWhy(o, line.status, line.kind, line.systemError, line.clash);
    o[QLatin1String("format")] = TextOrNull(line.format);
    o[QLatin1String("width")] = NumberOrNull(line.size.width(), !line.size.isEmpty());
    o[QLatin1String("height")] = NumberOrNull(line.size.height(), !line.size.isEmpty());
    o[QLatin1String("bytes")] = NumberOrNull(line.bytes, line.bytes >= 0);
    PutFrames(o, line.frames, line.writtenFrames, line.cut);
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
    PutWhy(o, row.status, row.kind, row.systemError, row.clash);
    o[QLatin1String("width")] = NumberOrNull(row.size.width(), !row.size.isEmpty());
    o[QLatin1String("height")] = NumberOrNull(row.size.height(), !row.size.isEmpty());
    o[QLatin1String("bytes")] = NumberOrNull(row.bytes, row.bytes >= 0);
    o[QLatin1String("milliseconds")] = NumberOrNull(row.milliseconds, row.milliseconds >= 0);
    PutFrames(o, row.frames, row.writtenFrames, row.cut);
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
