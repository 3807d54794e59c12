#pragma once

#include <QtGlobal>

namespace pixolt {

// Gives the memory the allocator keeps for reuse back to the system: before
// a picture so large that it is decoded alone, the process then holds little
// beside it.
void ReturnFreeMemory();

// While any holder wants it, the allocator keeps the pages of freed buffers
// for the next ones instead of giving them back within seconds, and then
// gives them back. For a run on one rendering thread: its pictures follow one
// another, the next one's buffers take the pages the last one freed, and the
// kernel need not fault in and clear them again (on 600 photos 8 % of the
// run on one core). Where pictures overlap, kept pages raise the peak
// without that gain.
class KeptFreedPages {
public:
    KeptFreedPages();
    ~KeptFreedPages();
    KeptFreedPages(const KeptFreedPages&) = delete;
    KeptFreedPages& operator=(const KeptFreedPages&) = delete;
};

// The memory the system could give programs now without swapping
// (MemAvailable of /proc/meminfo), in bytes; 0 when it cannot tell.
qint64 AvailableMemory();

} // namespace pixolt
