#include "platform/NaturalOrder.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

namespace pixolt {

namespace {
// A collator per thread: folder walks run on several, and a collator's first
// use sets it up.
const QCollator& Collator() {
    thread_local const QCollator collator = [] {
        // English carries the Unicode default order with no language's own
        // rules on top; letters of every script sort by it.
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
} // namespace

int NaturalCompare(QStringView a, QStringView b) {
    const int c = Collator().compare(a, b);
    return c != 0 ? Sign(c) : Sign(a.compare(b, Qt::CaseSensitive));
}

bool NaturalLess(const QByteArray& a, const QByteArray& b) {
    const int c = NaturalCompare(QFile::decodeName(a), QFile::decodeName(b));
    return c != 0 ? c < 0 : a < b;
}

NaturalKey MakeNaturalKey(const QByteArray& name) {
    QString text = QFile::decodeName(name);
    QCollatorSortKey key = Collator().sortKey(text);
    return {std::move(key), std::move(text), name};
}

bool NaturalKeyLess(const NaturalKey& a, const NaturalKey& b) {
    if (const int c = a.collation.compare(b.collation); c != 0) return c < 0;
    if (const int c = a.text.compare(b.text, Qt::CaseSensitive); c != 0) return c < 0;
    return a.bytes < b.bytes;
}

} // namespace pixolt
