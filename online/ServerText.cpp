/*
 * Cuts the text at its first CR or LF, then at the length limit. Even a lone break at the end
 * counts as something left out and brings the ellipsis.
 */
#include "online/ServerText.h"

namespace pixolt {

QString ServerTextLine(const QString& text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
        ++end;
    bool cut = end < text.size();
    if (end > kServerTextShown) {
        end = kServerTextShown;
        // Half a surrogate pair is no character.
        if (text[end - 1].isHighSurrogate()) --end;
        cut = true;
    }
    QString line = text.left(end);
    if (cut) line += QChar(0x2026);
    return line;
}

} // namespace pixolt
