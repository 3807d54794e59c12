#pragma once

namespace pixolt {

// Gives the memory the allocator keeps for reuse back to the system: before
// a picture so large that it is decoded alone, the process then holds little
// beside it.
void ReturnFreeMemory();

} // namespace pixolt
