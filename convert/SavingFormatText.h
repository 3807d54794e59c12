#pragma once

#include <QString>

namespace pixolt {

// The status-bar text naming the output format: for the formats 0 to 7 the
// "saving format" text followed by the format word, for 8 (the source's own
// format) the "as the source" text alone, for anything else nothing.
QString ChangeStBar(int index, int languageIndex);

} // namespace pixolt
