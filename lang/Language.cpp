#include "lang/Language.h"

namespace pixolt {

QString LangText(std::string_view key, int) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

std::span<const std::string_view> LangKeys() { return {}; }

} // namespace pixolt
