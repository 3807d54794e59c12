#pragma once

#include <QString>

namespace pixolt {

// The most characters of a server's own words that a message shows.
inline constexpr qsizetype kServerTextShown = 80;

// A server's text as a message quotes it: its first line only, at most
// kServerTextShown characters, with an ellipsis where anything was left out.
// A server may send a whole document where a word was expected, and a message
// box does not scroll.
QString ServerTextLine(const QString& text);

} // namespace pixolt
