#include "dialogs/HelpLinks.h"

#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QRegularExpression>

namespace pixolt {

namespace {

QString DefaultText(const char* name) {
    const SettingDef* def = FindSetting(QString::fromLatin1(name));
    return def ? def->defaultValue.toString() : QString();
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

QUrl WebAddress(const SettingsStore& store, const char* name) {
    const QUrl stored(store.TextOr(QString::fromLatin1(name)).trimmed(), QUrl::StrictMode);
    return IsWebAddress(stored) ? stored : QUrl(DefaultText(name), QUrl::StrictMode);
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
    const QString stored = store.TextOr(QString::fromLatin1(key::SupportMail)).trimmed();
    return IsMailAddress(stored) ? stored : DefaultText(key::SupportMail);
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
