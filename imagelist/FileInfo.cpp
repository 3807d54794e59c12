#include "imagelist/FileInfo.h"

#include "lang/Language.h"
#include "platform/ExtendedAttributes.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QtEndian>

#include <algorithm>
#include <string_view>

namespace pixolt {

QString NameExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString FileSizeText(qint64 bytes) {
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

namespace {

// The locale's long time format without the time zone: a file list shows
// wall-clock times, and "14:07:09 CET" on every row is noise.
QString LongTimeWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return out.simplified();
}

} // namespace

QString FileTimeText(const QDateTime& time, const QLocale& locale) {
    if (!time.isValid()) return {};
    QDateTime local = time.toLocalTime();
    // Shown to the second: a time a few milliseconds after midnight reads as
    // midnight and is written as one.
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    const QString date = locale.toString(local.date(), QLocale::ShortFormat);
    if (local.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + locale.toString(local.time(), LongTimeWithoutZone(locale));
}

QString FileAttrText(const FileAttributes& a) {
    QString s;
    if (a.archive) s += QLatin1Char('A');
    if (a.readOnly) s += QLatin1Char('R');
    if (a.hidden) s += QLatin1Char('H');
    if (a.system) s += QLatin1Char('S');
    return s;
}

std::optional<quint32> ParseSambaDosAttrib(const QByteArray& value) {
    // The record begins with a NUL-terminated text "0x<hex>" (possibly empty).
    const qsizetype nul = value.indexOf('\0');
    const QByteArray text = nul < 0 ? value : value.left(nul);
    if (text.startsWith("0x") || text.startsWith("0X")) {
        bool ok = false;
        const quint32 bits = text.mid(2).toUInt(&ok, 16);
        if (ok) return bits;
        return std::nullopt;
    }
    if (nul < 0) return std::nullopt;
    // Otherwise the binary record: after the text, aligned to 2, the version
    // and the union's level (both 16-bit, little-endian), then, aligned to 4,
    // the fields of that version. Version 1 and 0xFFFF start with the
    // attributes; versions 2 to 5 start with a flags word, then the attributes.
    const auto align = [](qsizetype pos, qsizetype to) { return (pos + to - 1) / to * to; };
    const auto u16 = [&value](qsizetype pos) -> std::optional<quint16> {
        if (pos + 2 > value.size()) return std::nullopt;
        return qFromLittleEndian<quint16>(value.constData() + pos);
    };
    const auto u32 = [&value](qsizetype pos) -> std::optional<quint32> {
        if (pos + 4 > value.size()) return std::nullopt;
        return qFromLittleEndian<quint32>(value.constData() + pos);
    };
    qsizetype pos = align(nul + 1, 2);
    const auto version = u16(pos);
    const auto level = u16(pos + 2);
    if (!version || !level || *version != *level) return std::nullopt;
    pos = align(pos + 4, 4);
    switch (*version) {
    case 1:
    case 0xFFFF:
        return u32(pos);
    case 2:
    case 3:
    case 4:
    case 5:
        return u32(pos + 4);
    default:
        return std::nullopt;
    }
}

std::optional<quint32> ParseNtfsAttrib(const QByteArray& value) {
    if (value.size() != 4) return std::nullopt;
    return qFromBigEndian<quint32>(value.constData());
}

FileAttributes ReadFileAttributes(const QString& path) {
    const QFileInfo fi(path);
    FileAttributes a;
    a.readOnly = fi.exists() && !fi.isWritable();
    a.hidden = fi.fileName().startsWith(QLatin1Char('.'));
    const QByteArray native = QFile::encodeName(path);
    std::optional<quint32> dos;
    if (const auto v = ReadExtendedAttribute(native, "user.DOSATTRIB"))
        dos = ParseSambaDosAttrib(*v);
    if (!dos)
        if (const auto v = ReadExtendedAttribute(native, "system.ntfs_attrib_be"))
            dos = ParseNtfsAttrib(*v);
    if (dos) {
        a.archive = (*dos & kDosArchive) != 0;
        a.system = (*dos & kDosSystem) != 0;
    }
    return a;
}

namespace {

// Image types the desktop's MIME database may name in English only (newer
// than most of its translations): the program's own names for them.
struct OwnTypeName {
    QLatin1StringView mimeType;
    std::string_view key;
};
constexpr OwnTypeName kOwnTypeNames[] = {
    {QLatin1StringView("image/avif"), "TypeAvifLng"},
    {QLatin1StringView("image/jxl"), "TypeJxlLng"},
};

bool HasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// A Russian desktop given a name without a Russian letter has been given the
// database's untranslated (English) one.
QString TypeNameInLanguage(const QMimeType& type, const QString& comment, const QLocale& locale) {
    if (locale.language() != QLocale::Russian || HasCyrillic(comment)) return comment;
    for (const OwnTypeName& own : kOwnTypeNames)
        if (type.name() == own.mimeType || type.aliases().contains(own.mimeType))
            return LangText(own.key, kRussian);
    return comment;
}

} // namespace

FileTypeInfo FileTypeDescription(const QString& path) {
    // One database per thread: building it reads the shared MIME tables.
    thread_local const QMimeDatabase db;
    // By name first, as file managers do; the content decides only for a
    // name that says nothing.
    QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.isDefault()) type = db.mimeTypeForFile(path, QMimeDatabase::MatchDefault);
    FileTypeInfo info;
    info.description = TypeNameInLanguage(type, type.comment(), QLocale()).left(80);
    info.iconName = type.iconName();
    info.genericIconName = type.genericIconName();
    return info;
}

} // namespace pixolt
