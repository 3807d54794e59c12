#pragma once

#include "online/HttpFetch.h"

#include "lang/Language.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pixolt {

// The request for the update document in a language: index 0 the Russian
// document, 1 the English one; nullopt for any other index (nothing is
// asked, and the check then finds an empty document).
std::optional<HttpRequest> UpdateDocumentRequest(int languageIndex);

// What the update document says, read as plain text by tag.
struct UpdateDocument {
    QString version;      // first <version>
    QString downloadLink; // first <downloadlink>; must be there, nothing else uses it
    QString whatIsNew;    // first <WhatIsNew>
    QStringList titles, developers, shows, abouts, lastBuildDates; // every occurrence
};

struct UpdateDocumentRead {
    std::optional<UpdateDocument> document;
    QString error;       // names the missing element when document is empty
    LangMessage message; // the same in the window's language
};

UpdateDocumentRead ReadUpdateDocument(const QString& text);

enum class UpdateVerdict {
    Newer,     // the server has a newer version than ours
    NotNewer,  // the same or an older one
    NotANumber // the server's version is no number once its dots are gone
};

UpdateVerdict JudgeVersion(const QString& serverVersion);

// The notice's text, line by line: titles, an empty line, developers, an
// empty line, "Version: <v>", an empty line, the formatted description, an
// empty line, then every show, about and lastBuildDate value.
QStringList UpdateNoticeLines(const UpdateDocument& document);

// The tray balloon's text for a newer version, which it names in one short line.
QString UpdateBalloonText(int languageIndex, const QString& serverVersion);

} // namespace pixolt
