#pragma once

#include <QByteArray>

#include <optional>

namespace pixolt {

// The value of the extended attribute `name` of the file `path` (in the file
// system's bytes; a link is followed), when it has one of at most 256 bytes.
std::optional<QByteArray> ReadExtendedAttribute(const QByteArray& path, const char* name);

} // namespace pixolt
