#pragma once

#include "cli/CliOptions.h"
#include "cli/RowReport.h"

#include <vector>

namespace pixolt::cli {

// What a run would do, source by source, without decoding a source or
// writing anything: the final names after the existing-file rule. A name
// an earlier source of the run is planned to write gets a numbered name and
// says so (`clash`), as in the run. A name template that takes the output's
// size, the date or the camera reads each source's header and photo
// information for it; a source whose name cannot be made so is planned to
// fail ("would-fail", with the reason).
// A set's names take the pictures' sizes: for them each source's header is
// read.
std::vector<RowReport> PlanRun(const CliJob& job);

} // namespace pixolt::cli
