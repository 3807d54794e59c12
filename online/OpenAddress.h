#pragma once

#include <QUrl>

namespace pixolt {

// Opens a valid http or https address with a host through the desktop;
// anything else is refused (false).
bool OpenAddress(const QUrl& url);

} // namespace pixolt
