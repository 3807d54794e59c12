#pragma once

#include <QUrl>

#include <functional>

namespace pixolt {

// Opens an address in the user's default browser. Replaceable, so that tests
// see the address instead of starting a browser.
using AddressOpener = std::function<bool(const QUrl&)>;

// Installs an opener and returns the previous one; an empty function puts the
// desktop's own back.
AddressOpener SetAddressOpener(AddressOpener opener);

// Opens a valid http or https address; anything else is refused (false).
bool OpenAddress(const QUrl& url);

} // namespace pixolt
