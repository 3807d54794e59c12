#include "cli/RowReport.h"

#include <QJsonDocument>
#include <QJsonObject>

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

bool Skipped(const RowReport& row) {
    return row.status == QLatin1String("skipped") || row.status == QLatin1String("would-skip");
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
    // A row is skipped for one reason only: its output is there already.
    o[QLatin1String("kind")] =
        TextOrNull(row.kind.isEmpty() && Skipped(row) ? QStringLiteral("exists") : row.kind);
    o[QLatin1String("errno")] =
        row.systemError ? QJsonValue(ErrnoName(row.systemError)) : QJsonValue(QJsonValue::Null);
    o[QLatin1String("clash")] = TextOrNull(row.clash);
    o[QLatin1String("width")] = NumberOrNull(row.size.width(), !row.size.isEmpty());
    o[QLatin1String("height")] = NumberOrNull(row.size.height(), !row.size.isEmpty());
    o[QLatin1String("bytes")] = NumberOrNull(row.bytes, row.bytes >= 0);
    o[QLatin1String("milliseconds")] = NumberOrNull(row.milliseconds, row.milliseconds >= 0);
    o[QLatin1String("frames")] = NumberOrNull(row.frames, row.frames > 0);
    o[QLatin1String("written_frames")] = NumberOrNull(row.writtenFrames, row.writtenFrames > 0);
    o[QLatin1String("truncated")] = row.cut;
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
