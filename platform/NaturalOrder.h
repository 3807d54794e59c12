#pragma once

#include <QByteArray>
#include <QCollatorSortKey>
#include <QString>
#include <QStringView>

namespace pixolt {

// File names in the order people read them and file managers show them:
// runs of digits compare by their value (b2 before b10), letters by the
// alphabet without regard to case at first (a.png, B.png, c.png; ё with е),
// then by case. One collation for every machine (the Unicode default one,
// whatever the desktop's language), so that a converter's run lists a folder
// alike everywhere; names it cannot tell apart (p1, p01) are told apart by
// their characters, so that the order is total.
// Negative, zero or positive, as for a < b, a == b, a > b.
int NaturalCompare(QStringView a, QStringView b);

// The same for names in the file system's bytes: by their text (U+FFFD for a
// byte that is none), then by the bytes, so that two names never tie.
bool NaturalLess(const QByteArray& a, const QByteArray& b);

// For sorting many names: each name's key made once (NaturalKey), compared
// by NaturalKeyLess as NaturalLess compares the names.
struct NaturalKey {
    QCollatorSortKey collation;
    QString text;
    QByteArray bytes;
};
NaturalKey MakeNaturalKey(const QByteArray& name);
bool NaturalKeyLess(const NaturalKey& a, const NaturalKey& b);

} // namespace pixolt
