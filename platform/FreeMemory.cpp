#include "platform/FreeMemory.h"

#include <malloc.h>

#include <cstddef>

// jemalloc's control call, present when the executable links jemalloc.
extern "C" int mallctl(const char* name, void* oldp, std::size_t* oldlenp, void* newp,
                       std::size_t newlen) __attribute__((weak));

namespace pixolt {

void ReturnFreeMemory() {
    if (mallctl) {
        // Every arena (4096 stands for all of them in jemalloc's names).
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
    malloc_trim(0);
}

} // namespace pixolt
