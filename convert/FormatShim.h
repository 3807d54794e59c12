#pragma once

#include <QString>

namespace pixolt::shim {

inline QString ExtensionOf(int index) {
    static const char* const kExt[] = {".jpg", ".jpeg", ".gif", ".bmp", ".png", ".tiff", ".tif", ".ico"};
    return index >= 0 && index < 8 ? QString::fromLatin1(kExt[index]) : QString();
}

inline int FormatFromExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash) return 1000;
    const QString ext = path.mid(dot);
    for (int i = 0; i < 8; ++i)
        if (ext == ExtensionOf(i)) return i;
    return 1000;
}

} // namespace pixolt::shim
