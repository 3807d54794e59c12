/*
 * Turns the two host settings into complete http addresses. Each page function reads its setting
 * afresh and passes it with a fixed path to ServerUrl, which has ParseHostSetting check it and
 * gives an invalid QUrl when that fails. The language index picks the path. The functions that
 * return an optional give nullopt for a language without a page, so a caller has to tell that case
 * apart from an address that is present but invalid.
 */
#include "online/ServerAddress.h"

#include "lang/Language.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace pixolt {

std::optional<HostAndPort> ParseHostSetting(const QString& setting) {
    const QString s = setting.trimmed();
    QString host;
    QString rest;
    // Brackets are handled first because the colons inside an IPv6 address would otherwise be
    // taken for the port separator: "[::1]:8080" gives host "::1" and rest ":8080".
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype end = s.indexOf(QLatin1Char(']'));
        if (end < 0) return std::nullopt;
        host = s.mid(1, end - 1);
        QHostAddress a;
        if (!a.setAddress(host) || a.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        rest = s.mid(end + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) return std::nullopt;
    } else {
        const qsizetype colon = s.indexOf(QLatin1Char(':'));
        host = colon < 0 ? s : s.left(colon);
        rest = colon < 0 ? QString() : s.mid(colon);
        // Each label between dots may hold hyphens, but not at its start or end, and one closing
        // dot is allowed. An IPv4 address passes as four such labels; an empty setting fails
        // because at least one character is needed.
        static const QRegularExpression name(
            QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]*[A-Za-z0-9_])?"
                           "(\\.[A-Za-z0-9_]([A-Za-z0-9_-]*[A-Za-z0-9_])?)*\\.?$"));
        if (!name.match(host).hasMatch()) return std::nullopt;
    }
    HostAndPort hp;
    hp.host = host.toLower();
    if (!rest.isEmpty()) {
        const QString digits = rest.mid(1);
        // At most five digits means toInt cannot overflow, and the range test below then refuses
        // values such as 70000. A colon with nothing after it is refused here too.
        static const QRegularExpression number(QStringLiteral("^[0-9]{1,5}$"));
        if (!number.match(digits).hasMatch()) return std::nullopt;
        const int port = digits.toInt();
        if (port < 1 || port > 65535) return std::nullopt;
        hp.port = quint16(port);
    }
    return hp;
}

QString WebHostSetting() {
    return SettingsStore().TextOr(key::WebHost);
}
QString UpdateHostSetting() {
    return SettingsStore().TextOr(key::UpdateHost);
}

QUrl ServerUrl(const QString& hostSetting, const QString& path) {
    const auto hp = ParseHostSetting(hostSetting);
    if (!hp) return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(hp->host, QUrl::StrictMode);
    // 80 is the default port of http, so a setting with ":80" and one without a port give the same
    // address.
    if (hp->port != 80) url.setPort(hp->port);
    url.setPath(path, QUrl::StrictMode);
    return url;
}

QUrl ProductPageUrl(int languageIndex) {
    return ServerUrl(WebHostSetting(), languageIndex == kEnglish
                                           ? QStringLiteral("/software/pixoltx")
                                           : QStringLiteral("/ru/software/pixoltx"));
}

std::optional<QUrl> SupportPageUrl(int languageIndex) {
    if (languageIndex == kRussian)
        return ServerUrl(WebHostSetting(), QStringLiteral("/support.html"));
    if (languageIndex == kEnglish)
        return ServerUrl(WebHostSetting(), QStringLiteral("/en/support.html"));
    return std::nullopt;
}

QUrl UpdateArchiveUrl() {
    return ServerUrl(WebHostSetting(), QStringLiteral("/soft/PixoltX/pixoltx.rar"));
}

std::optional<QUrl> UpdateDocumentUrl(int languageIndex) {
    if (languageIndex == kRussian)
        return ServerUrl(UpdateHostSetting(), QStringLiteral("/pixoltx.xml"));
    if (languageIndex == kEnglish)
        return ServerUrl(UpdateHostSetting(), QStringLiteral("/pixoltx_en.xml"));
    return std::nullopt;
}

QUrl NewsDocumentUrl(int languageIndex) {
    return ServerUrl(WebHostSetting(), languageIndex == kRussian
                                           ? QStringLiteral("/soft/PixoltX/news_ru.xml")
                                           : QStringLiteral("/soft/PixoltX/news_en.xml"));
}

} // namespace pixolt
