#include "online/ParseStr.h"

#include <algorithm>

namespace pixolt {

QStringList ParseStr(const QString& str, const QString& Tag1, const QString& Tag2,
                     qsizetype* searched) {
    QStringList pieces;
    qsizetype work = 0;
    if (Tag1.isEmpty()) { // would never advance
        if (searched) *searched = work;
        return pieces;
    }
    // The first closing tag at or after the place it was last looked for from.
    // Searches start further on each time, so while that tag still lies ahead
    // it is the answer again; once none was found, none will be. Each stretch
    // of text is thus searched for the closing tag at most once, which keeps a
    // document full of unclosed opening tags from costing its length squared.
    qsizetype nextClose = -1;
    bool closeKnown = false;
    auto findClose = [&](qsizetype from) {
        if (!closeKnown || (nextClose >= 0 && nextClose < from)) {
            nextClose = str.indexOf(Tag2, from);
            work += (nextClose < 0 ? str.size() : nextClose) - from;
            closeKnown = true;
        }
        return nextClose;
    };

    qsizetype pos = 0; // start of the remaining text
    for (;;) {
        const qsizetype open = str.indexOf(Tag1, pos);
        work += (open < 0 ? str.size() : open) - pos;
        if (open < 0) break;
        pos = open + Tag1.size();
        const qsizetype close = findClose(pos);
        if (close < 0) {
            pieces.append(QString());
            pos = std::min(str.size(), pos + std::max<qsizetype>(Tag2.size() - 1, 0));
            continue;
        }
        pieces.append(str.mid(pos, close - pos));
        pos = close + Tag2.size();
    }
    if (searched) *searched = work;
    return pieces;
}

QStringList ParseElement(const QString& document, const QString& name) {
    return ParseStr(document, QLatin1Char('<') + name + QLatin1Char('>'),
                    QLatin1String("</") + name + QLatin1Char('>'));
}

} // namespace pixolt
