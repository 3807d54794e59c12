#include "dialogs/HelpLinks.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QRegularExpression>

namespace pixolt {

namespace {

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

QUrl WebAddress(const SettingsStore& store, const TextSetting& key) {
    const QUrl stored(store.TextOr(key).trimmed(), QUrl::StrictMode);
    return IsWebAddress(stored) ? stored : QUrl(key.def.toString(), QUrl::StrictMode);
}

// One local part, one "@", one domain with a dot: nothing that a mailto: link
// would read as a header, a second recipient or a body.
bool IsMailAddress(const QString& text) {
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)+$)"));
    return plain.match(text).hasMatch();
}

} // namespace

QUrl HomePageUrl(const SettingsStore& store) {
    return WebAddress(store, key::HomePage);
}

QUrl SocialPageUrl(const SettingsStore& store) {
    return WebAddress(store, key::SocialPage);
}

QString SupportAddress(const SettingsStore& store) {
    const QString stored = store.TextOr(key::SupportMail).trimmed();
    return IsMailAddress(stored) ? stored : key::SupportMail.def.toString();
}

QUrl SupportMailUrl(const SettingsStore& store) {
    return QUrl(QStringLiteral("mailto:") + SupportAddress(store));
}

bool OpenHomePage(Desktop& opener) {
    const SettingsStore store;
    return opener.OpenUrl(HomePageUrl(store));
}

bool OpenSupportMail(Desktop& opener) {
    const SettingsStore store;
    return opener.OpenUrl(SupportMailUrl(store));
}

} // namespace pixolt
