#include "online/OpenAddress.h"

#include <QDesktopServices>

namespace pixolt {

namespace {
AddressOpener& Opener() {
    static AddressOpener opener;
    return opener;
}
} // namespace

AddressOpener SetAddressOpener(AddressOpener opener) {
    AddressOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

bool OpenAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    if (Opener()) return Opener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace pixolt
