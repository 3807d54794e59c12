/*
 * Lets only a valid URL with a host and a web scheme reach the desktop, whose own result is then
 * returned.
 */
#include "online/OpenAddress.h"

#include "platform/Desktop.h"

namespace pixolt {

bool OpenAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    return CurrentDesktop().OpenUrl(url);
}

} // namespace pixolt
