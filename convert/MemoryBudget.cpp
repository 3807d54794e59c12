#include "convert/MemoryBudget.h"

#include "platform/FreeMemory.h"

#include <algorithm>

namespace pixolt {

void MemoryBudget::Acquire(qint64 bytes) {
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock lock(mutex_);
    // First come, first served: a large claim waiting for room is not
    // overtaken by smaller ones arriving after it.
    const quint64 ticket = nextTicket_++;
    freed_.wait(lock,
                [&] { return ticket == serving_ && (claims_ == 0 || held_ + bytes <= capacity_); });
    ++serving_;
    held_ += bytes;
    ++claims_;
    peak_ = std::max(peak_, held_);
    lock.unlock();
    freed_.notify_all(); // the next in line may fit too
}

void MemoryBudget::Release(qint64 bytes) {
    bytes = std::max<qint64>(bytes, 0);
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
        --claims_;
    }
    freed_.notify_all();
}

qint64 MemoryBudget::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

qint64 MemoryBudget::PeakHeld() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

qint64 RenderMemoryFor(qint64 availableBytes) {
    constexpr qint64 kLeast = qint64(96) << 20;
    constexpr qint64 kMost = qint64(512) << 20;
    return std::clamp(availableBytes / 8, kLeast, kMost);
}

qint64 DefaultRenderMemory() {
    return RenderMemoryFor(AvailableMemory());
}

} // namespace pixolt
