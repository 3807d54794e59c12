#pragma once

#include "convert/BatchRun.h"
#include "convert/ConvertFailure.h"
#include "convert/OutputNaming.h"

#include <QString>

#include <vector>

namespace pixolt {

// The conversion's own messages, in the catalogue's languages (1 English,
// any other index Russian).

// Why the run does not start: a renaming text would write outside the folder.
// The window's text sends the user to the settings; the converter's (always
// English) names its option.
QString NamingProblemText(const NamingProblem& problem, int languageIndex,
                          bool commandLine = false);

// The failure's reason beyond its kind in words: a reason of the program's
// own in the catalogue's language, else the words of a library or of the
// system as they came (English); empty when there is none.
QString FailureDetail(const ConvertFailure& failure, int languageIndex);

// A failure in words: the kind's catalogue text, the file it concerns when
// that is not `sourcePath` (the output of a write), and the detail.
QString FailureText(const ConvertFailure& failure, const QString& sourcePath, int languageIndex);

// The end-of-run report: how many of the rows were written, then one line per
// failed file with its reason, at most `maxLines` of them and a last line
// saying how many more there are.
QString FailedRowsText(const std::vector<RowFailure>& failures, int rowCount, int written,
                       int languageIndex, int maxLines);

} // namespace pixolt
