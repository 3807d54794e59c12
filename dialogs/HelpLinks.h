#pragma once

#include <QString>
#include <QUrl>

namespace pixolt {

class SettingsStore;

// Hands an address to the desktop: a web page to the browser, a mailto: link
// to the mail program, a file to the program registered for its type. The
// windows take one by reference so that tests can record what would have been
// opened instead of starting a browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop refused the address.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The desktop's own opener (QDesktopServices).
class DesktopUrlOpener : public UrlOpener {
public:
    bool OpenUrl(const QUrl& url) override;
};

// The opener the program uses when none is given.
UrlOpener& SharedUrlOpener();

// The maker's addresses, read from the settings store, where they can be
// changed without a new build. A stored value that is not a plain web address
// (http or https with a host) or a plain mail address falls back to the
// default, so that a damaged or planted setting never makes the program hand
// a file path, a script or a mail with prepared contents to the desktop.
QUrl HomePageUrl(const SettingsStore& store);
QUrl SocialPageUrl(const SettingsStore& store);
QString SupportAddress(const SettingsStore& store);
QUrl SupportMailUrl(const SettingsStore& store); // mailto: the support address

// The Help menu's "visit the web site" and "write to us" commands.
bool OpenHomePage(UrlOpener& opener = SharedUrlOpener());
bool OpenSupportMail(UrlOpener& opener = SharedUrlOpener());

} // namespace pixolt
