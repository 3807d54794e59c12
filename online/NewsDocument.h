#pragma once

#include "online/HttpFetch.h"

#include "lang/Language.h"

#include <QString>
#include <QStringList>

namespace pixolt {

// The request for the news document: the Russian one for index 0, the
// English one for every other index.
HttpRequest NewsDocumentRequest(int languageIndex);

struct NewsDocument {
    QString title;                           // first <title>
    QString features1, features2, features3; // first of each
    QStringList textNews;                    // every <textNews>, in order
};

struct NewsRead {
    enum Status {
        Show,     // active and complete: show it
        Inactive, // <active> is 0: show nothing, say nothing
        Unusable  // error says why
    } status = Unusable;
    NewsDocument document;
    QString error;
    LangMessage message; // the same in the window's language
};

// <active> is read first: a missing or non-numeric value makes the document
// unusable, 0 makes it inactive (then nothing else needs to be there), any
// other number needs title and the three feature lines.
NewsRead ReadNewsDocument(const QString& text);

} // namespace pixolt
