#pragma once

#include "cli/CliOptions.h"
#include "cli/RowReport.h"

#include <vector>

namespace pixolt::cli {

// What a run would do, source by source, without opening a source or
// writing anything: the final names after the existing-file rule, with the
// outputs planned for earlier sources counting as existing. A set's names
// take the pictures' sizes: for them each source's header is read.
std::vector<RowReport> PlanRun(const CliJob& job);

} // namespace pixolt::cli
