#pragma once

#include "imaging/Formats.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace pixolt {

// The extension of a name: from its last dot to the end, dot included; empty
// when the name has no dot.
QString NameExtension(const QString& name);

// The size column: whole kilobytes (bytes / 1024, truncated) and " KB".
QString FileSizeText(qint64 bytes);

// The date column: the time in local time as the locale writes a short date,
// a blank and the time with seconds; the time is left out at exactly
// midnight. Empty for an invalid time.
QString FileTimeText(const QDateTime& time, const QLocale& locale = QLocale());

// The attribute letters a Windows user knows, as far as Linux keeps them.
struct FileAttributes {
    bool archive = false;
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
};

// "A", "R", "H", "S", in this order, for the attributes that are set.
QString FileAttrText(const FileAttributes& a);

// Windows attribute bits.
inline constexpr quint32 kDosReadOnly = 0x01;
inline constexpr quint32 kDosHidden = 0x02;
inline constexpr quint32 kDosSystem = 0x04;
inline constexpr quint32 kDosArchive = 0x20;

// The attribute bits a Samba server keeps in "user.DOSATTRIB": either the old
// text form "0x20" or the newer binary record (which starts with the same text,
// or with an empty one). Nothing for a value that is neither.
std::optional<quint32> ParseSambaDosAttrib(const QByteArray& value);

// The attribute bits ntfs-3g shows in "system.ntfs_attrib_be": four bytes,
// big-endian.
std::optional<quint32> ParseNtfsAttrib(const QByteArray& value);

// The attributes of a file: R when this user may not write it, H for a name
// that begins with a dot, A and S from the Windows attributes where the file
// system keeps them (a Samba share's or an NTFS volume's extended attributes).
FileAttributes ReadFileAttributes(const QString& path);

// The type of a file as the desktop's file manager names it, in the user's
// language, at most 80 characters (the program's own name for a type the
// MIME database names in English only); and the icon names for it.
struct FileTypeInfo {
    QString description;
    QString iconName;
    QString genericIconName;
};
FileTypeInfo FileTypeDescription(const QString& path);

} // namespace pixolt
