#include "platform/FreeMemory.h"

#include <malloc.h>

#include <cstddef>
#include <cstdio>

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

qint64 AvailableMemory() {
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return 0;
    char line[256];
    long long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
    std::fclose(f);
    return kib > 0 ? qint64(kib) * 1024 : 0;
}

} // namespace pixolt
