/*
 * Covers the data side of an update check, from the request to the words shown. The answer's text
 * goes through ReadUpdateDocument, the version found there through JudgeVersion, and the document
 * through UpdateNoticeLines for the notice. The functions share no state, and a document is handed
 * on only when its three required elements were found.
 */
#include "online/UpdateDocument.h"

#include "lang/Language.h"
#include "online/ParseStr.h"
#include "online/ServerAddress.h"
#include "online/ServerText.h"
#include "online/Version.h"

namespace pixolt {

std::optional<HttpRequest> UpdateDocumentRequest(int languageIndex) {
    const auto url = UpdateDocumentUrl(languageIndex);
    if (!url) return std::nullopt;
    HttpRequest r;
    r.url = *url;
    r.userAgent = QByteArrayLiteral("Opera/9.80 (Windows NT 6.1) Presto/2.12.388 Version/12.12");
    r.headers.append({QByteArrayLiteral("Content-Encoding"), QByteArrayLiteral("UTF-8")});
    return r;
}

UpdateDocumentRead ReadUpdateDocument(const QString& text) {
    UpdateDocumentRead read;
    const QStringList versions = ParseElement(text, QStringLiteral("version"));
    const QStringList links = ParseElement(text, QStringLiteral("downloadlink"));
    const QStringList whatIsNew = ParseElement(text, QStringLiteral("WhatIsNew"));
    // Checked in the order the values are needed, so the first gap is named.
    for (const auto& [list, name] :
         {std::pair{&links, "downloadlink"}, {&whatIsNew, "WhatIsNew"}, {&versions, "version"}}) {
        // A list is empty only when the opening tag never occurs. A blank or unclosed element
        // gives an empty string and passes; an empty version is then judged NotANumber.
        if (list->isEmpty()) {
            read.message = {"UpdateMissingLng", {QLatin1String(name)}};
            read.error = read.message.In(kEnglish);
            return read;
        }
    }
    UpdateDocument d;
    d.version = versions.first();
    d.downloadLink = links.first();
    d.whatIsNew = whatIsNew.first();
    d.titles = ParseElement(text, QStringLiteral("title"));
    d.developers = ParseElement(text, QStringLiteral("developer"));
    d.shows = ParseElement(text, QStringLiteral("show"));
    d.abouts = ParseElement(text, QStringLiteral("about"));
    d.lastBuildDates = ParseElement(text, QStringLiteral("lastBuildDate"));
    read.document = std::move(d);
    return read;
}

UpdateVerdict JudgeVersion(const QString& serverVersion) {
    const auto diff = CompareVersions(serverVersion, QLatin1String(kOwnVersion));
    if (!diff) return UpdateVerdict::NotANumber;
    return *diff > 0 ? UpdateVerdict::Newer : UpdateVerdict::NotNewer;
}

QStringList UpdateNoticeLines(const UpdateDocument& d) {
    QStringList lines;
    // Splitting here keeps every entry to a single line. An empty text splits into one empty
    // string, which is how add(QString()) produces a blank line.
    auto add = [&lines](const QString& text) { lines += MemoLines(text); };
    auto addAll = [&add](const QStringList& values) {
        for (const QString& v : values)
            add(v);
    };
    addAll(d.titles);
    add(QString());
    addAll(d.developers);
    add(QString());
    add(QStringLiteral("Version: ") + d.version);
    // The leading break makes the empty line above the description: "A;B" becomes the three
    // entries "", "A;" and "B".
    add(QStringLiteral("\r\n") + FormatWhatIsNew(d.whatIsNew));
    add(QString());
    addAll(d.shows);
    addAll(d.abouts);
    addAll(d.lastBuildDates);
    return lines;
}

QString UpdateBalloonText(int languageIndex, const QString& serverVersion) {
    // A version that was judged newer can still have line breaks around it or long runs of dots,
    // so it is shortened before it goes into the balloon.
    return LangText("AvailableNewVersionLng", languageIndex) + QStringLiteral(" (") +
           ServerTextLine(serverVersion) + QStringLiteral(") ") +
           LangText("ForNewVersionLng", languageIndex) + QStringLiteral(" Quorna - Pixolt X");
}

} // namespace pixolt
