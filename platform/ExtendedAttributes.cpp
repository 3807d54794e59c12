#include "platform/ExtendedAttributes.h"

#include <sys/xattr.h>

namespace pixolt {

std::optional<QByteArray> ReadExtendedAttribute(const QByteArray& path, const char* name) {
    char buffer[256];
    const ssize_t n = ::getxattr(path.constData(), name, buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    return QByteArray(buffer, static_cast<qsizetype>(n));
}

} // namespace pixolt
