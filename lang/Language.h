#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace pixolt {

// Language indices.
inline constexpr int kRussian = 0;
inline constexpr int kEnglish = 1;

// The text of a catalogue key in a language: index 1 gives English, every
// other index Russian. An unknown key gives an empty text.
QString LangText(std::string_view key, int languageIndex);

// A catalogue text with the values for its %1, %2, ...: what the core says,
// put into words in the window's language when it is shown.
struct LangMessage {
    std::string_view key;
    QStringList args;
    bool empty() const { return key.empty(); }
    QString In(int languageIndex) const;
};

// Every key of the catalogue, in catalogue order.
std::span<const std::string_view> LangKeys();

} // namespace pixolt
