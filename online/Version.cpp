/*
 * Compares versions as whole numbers and prepares the change description for a memo.
 * CompareVersions removes the dots and leaves it to ParseDecimalInt to reject whatever is not a
 * number.
 */
#include "online/Version.h"

#include <QRegularExpression>

namespace pixolt {

std::optional<qint32> ParseDecimalInt(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (i == t.size()) return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    // Only ASCII digits and a sign get this far, so a failure here means the value does not fit,
    // as with 2147483648.
    const qint32 v = t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<qint64> CompareVersions(const QString& a, const QString& b) {
    auto number = [](QString s) { return ParseDecimalInt(s.remove(QLatin1Char('.'))); };
    const auto x = number(a);
    const auto y = number(b);
    if (!x || !y) return std::nullopt;
    // Both sides are widened first, since 2147483647 - (-1) would overflow 32 bits.
    return qint64(*x) - qint64(*y);
}

QString FormatWhatIsNew(const QString& text) {
    QString s = text;
    s.replace(QLatin1String(";"), QLatin1String(";\r\n"));
    const QLatin1String marker("#Newline");
    const qsizetype at = s.indexOf(marker);
    if (at >= 0) s.replace(at, marker.size(), QLatin1String("\r\n\r\n"));
    return s;
}

QStringList MemoLines(const QString& text) {
    // CR LF has to come first in the pattern, or each such pair would count as two breaks.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

} // namespace pixolt
