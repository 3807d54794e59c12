#pragma once

#include <QString>
#include <QUrl>

#include "platform/Desktop.h"

namespace pixolt {

class SettingsStore;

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
bool OpenHomePage(Desktop& opener = CurrentDesktop());
bool OpenSupportMail(Desktop& opener = CurrentDesktop());

} // namespace pixolt
