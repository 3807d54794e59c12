#pragma once

#include <QString>

#include <span>
#include <string_view>

namespace pixolt {

// Language indices.
inline constexpr int kRussian = 0;
inline constexpr int kEnglish = 1;

// The text of a catalogue key in a language: index 1 gives English, every
// other index Russian. An unknown key gives an empty text.
QString LangText(std::string_view key, int languageIndex);

// Every key of the catalogue, in catalogue order.
std::span<const std::string_view> LangKeys();

} // namespace pixolt
