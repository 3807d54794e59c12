#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace pixolt {

// A server setting split into its parts: a host name, an IPv4 address or a
// bracketed IPv6 address, with an optional ":port" (80 when none is given).
struct HostAndPort {
    QString host;
    quint16 port = 80;
};

// nullopt for anything that is not a bare host with an optional port (a
// path, a scheme, blanks inside, a port outside 1 to 65535), so that a
// setting can never smuggle a different address into the pages we open.
std::optional<HostAndPort> ParseHostSetting(const QString& setting);

// The two server settings (key::WebHost, key::UpdateHost), or their defaults.
QString WebHostSetting();
QString UpdateHostSetting();

// "http://host[:port]" plus the path; an invalid QUrl when the setting is
// unusable.
QUrl ServerUrl(const QString& hostSetting, const QString& path);

// Addresses on the web server (news, pages, archive) and the update server.
// Each reads its setting at the moment it is called.
QUrl ProductPageUrl(int languageIndex);
std::optional<QUrl> SupportPageUrl(int languageIndex); // only for 0 and 1
QUrl UpdateArchiveUrl();
std::optional<QUrl> UpdateDocumentUrl(int languageIndex); // only for 0 and 1
QUrl NewsDocumentUrl(int languageIndex);

} // namespace pixolt
