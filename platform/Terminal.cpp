#include "platform/Terminal.h"

#include <unistd.h>

namespace pixolt {

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

} // namespace pixolt
