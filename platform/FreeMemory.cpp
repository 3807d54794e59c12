#include "platform/FreeMemory.h"

#include <malloc.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <mutex>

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

namespace {

std::mutex keptMutex;
int keepers = 0;
ssize_t usualDecayMs = 0;

// The decay for arenas made from now on (among them the one of the largest
// buffers, made on first use) and for those there are (4096: all).
void SetDecay(ssize_t ms) {
    mallctl("arenas.dirty_decay_ms", nullptr, nullptr, &ms, sizeof ms);
    mallctl("arena.4096.dirty_decay_ms", nullptr, nullptr, &ms, sizeof ms);
}

} // namespace

KeptFreedPages::KeptFreedPages() {
    if (!mallctl) return;
    const std::lock_guard lock(keptMutex);
    if (keepers++ > 0) return;
    size_t length = sizeof usualDecayMs;
    if (mallctl("arenas.dirty_decay_ms", &usualDecayMs, &length, nullptr, 0) != 0) usualDecayMs = 0;
    SetDecay(-1); // never purged by time
}

KeptFreedPages::~KeptFreedPages() {
    if (!mallctl) return;
    const std::lock_guard lock(keptMutex);
    if (--keepers > 0) return;
    SetDecay(usualDecayMs);
    mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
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
