#pragma once

#include <QString>

namespace pixolt {

// The status-bar text naming the output format: for an output format number
// the "saving format" text followed by the format's word, for 8 (the source's
// own format) the "as the source" text alone, for anything else nothing.
QString ChangeStBar(int index, int languageIndex);

} // namespace pixolt
