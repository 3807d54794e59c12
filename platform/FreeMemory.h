#pragma once

#include <QtGlobal>

namespace pixolt {

// Gives the memory the allocator keeps for reuse back to the system: before
// a picture so large that it is decoded alone, the process then holds little
// beside it.
void ReturnFreeMemory();

// The memory the system could give programs now without swapping
// (MemAvailable of /proc/meminfo), in bytes; 0 when it cannot tell.
qint64 AvailableMemory();

} // namespace pixolt
