#pragma once

namespace pixolt {

// Whether the process's standard error goes to a terminal (where a progress
// line redrawn in place can be shown), not to a file or a pipe.
bool StandardErrorIsTerminal();

} // namespace pixolt
