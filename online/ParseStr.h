#pragma once

#include <QString>
#include <QStringList>

namespace pixolt {

// Every piece of text that stands between an occurrence of Tag1 and the next
// occurrence of Tag2 after it, in document order. Tags match exactly and
// case-sensitively; pieces keep their blanks and line breaks.
//
// The server documents are read this way, as plain text, not as XML. An
// opening tag without a closing tag after it gives an empty piece, and the
// search for the next opening tag then resumes (length of Tag2) - 1
// characters further on, so that the documents read the same as they always
// have. An empty Tag1 gives an empty list.
//
// The work is linear in the length of str: every character is passed over at
// most once by the search for Tag1 and once by the search for Tag2. When
// searched is given it receives the number of characters the searches passed
// over, so that this can be checked.
QStringList ParseStr(const QString& str, const QString& Tag1, const QString& Tag2,
                     qsizetype* searched = nullptr);

// The pieces between "<name>" and "</name>".
QStringList ParseElement(const QString& document, const QString& name);

} // namespace pixolt
