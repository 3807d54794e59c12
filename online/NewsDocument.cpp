#include "online/NewsDocument.h"

#include "online/ParseStr.h"
#include "online/ServerAddress.h"
#include "online/ServerText.h"
#include "online/Version.h"

namespace pixolt {

HttpRequest NewsDocumentRequest(int languageIndex) {
    HttpRequest r;
    r.url = NewsDocumentUrl(languageIndex);
    r.userAgent = QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)");
    r.headers.append(
        {QByteArrayLiteral("Accept"),
         QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")});
    return r;
}

namespace {

void Unusable(NewsRead& read, LangMessage message) {
    read.error = message.In(kEnglish);
    read.message = std::move(message);
}

} // namespace

NewsRead ReadNewsDocument(const QString& text) {
    NewsRead read;
    const QStringList active = ParseElement(text, QStringLiteral("active"));
    if (active.isEmpty()) {
        Unusable(read, {"NewsMissingLng", {QStringLiteral("active")}});
        return read;
    }
    const auto flag = ParseDecimalInt(active.first());
    if (!flag) {
        Unusable(read, {"NewsNotNumberLng", {ServerTextLine(active.first())}});
        return read;
    }
    if (*flag == 0) {
        read.status = NewsRead::Inactive;
        return read;
    }
    QString* fields[] = {&read.document.title, &read.document.features1, &read.document.features2,
                         &read.document.features3};
    const char* names[] = {"title", "features1", "features2", "features3"};
    for (int i = 0; i < 4; ++i) {
        const QStringList values = ParseElement(text, QLatin1String(names[i]));
        if (values.isEmpty()) {
            Unusable(read, {"NewsMissingLng", {QLatin1String(names[i])}});
            return read;
        }
        *fields[i] = values.first();
    }
    read.document.textNews = ParseElement(text, QStringLiteral("textNews"));
    read.status = NewsRead::Show;
    return read;
}

} // namespace pixolt
