#include "online/ParseStr.h"

#include <algorithm>

namespace pixolt {

QStringList ParseStr(const QString& str, const QString& Tag1, const QString& Tag2) {
    QStringList pieces;
    if (Tag1.isEmpty()) return pieces; // would never advance
    qsizetype pos = 0;                 // start of the remaining text
    for (;;) {
        const qsizetype open = str.indexOf(Tag1, pos);
        if (open < 0) break;
        pos = open + Tag1.size();
        const qsizetype close = str.indexOf(Tag2, pos);
        if (close < 0) {
            pieces.append(QString());
            pos = std::min(str.size(), pos + std::max<qsizetype>(Tag2.size() - 1, 0));
            continue;
        }
        pieces.append(str.mid(pos, close - pos));
        pos = close + Tag2.size();
    }
    return pieces;
}

QStringList ParseElement(const QString& document, const QString& name) {
    return ParseStr(document, QLatin1Char('<') + name + QLatin1Char('>'),
                    QLatin1String("</") + name + QLatin1Char('>'));
}

} // namespace pixolt
