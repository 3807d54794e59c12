#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pixolt {

// The version this program reports to itself when it asks for updates.
inline constexpr const char* kOwnVersion = PIXOLT_VERSION;

// A whole decimal number that fits in 32 bits, with an optional sign;
// blanks around it are ignored. Anything else gives nullopt.
std::optional<qint32> ParseDecimalInt(const QString& text);

// Both versions with their dots removed, read as numbers, and subtracted:
// positive when `a` is the newer one. So 1.6.10.0 (16100) is newer than
// 1.6.2.0 (1620), and 2.0 (20) is older. nullopt when either is not a number
// once its dots are gone.
std::optional<qint64> CompareVersions(const QString& a, const QString& b);

// The change description as the notice shows it: a line break after every
// ";" (which stays), and the first "#Newline" marker, only the first, turned
// into two line breaks.
QString FormatWhatIsNew(const QString& text);

// Splits a text into the lines a memo shows for it (CR LF, CR or LF end a
// line; a trailing break gives a last empty line).
QStringList MemoLines(const QString& text);

} // namespace pixolt
