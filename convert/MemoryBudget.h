#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace pixolt {

// Bounds the memory that rendering threads hold at once. Each rendering
// claims its estimated bytes before decoding and gives them back when its
// source picture is gone. A claim waits while it does not fit beside the
// claims held; a claim larger than the whole budget waits until nothing else
// is held and then runs alone, so every claim is granted in the end. Claims
// are granted in the order they were made.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 capacity) : capacity_(capacity) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    void Acquire(qint64 bytes);
    void Release(qint64 bytes);

    qint64 Capacity() const { return capacity_; }
    qint64 Held() const;
    // The most bytes held at once so far.
    qint64 PeakHeld() const;

    // Holds a claim for the life of the object.
    class Claim {
    public:
        Claim(MemoryBudget* budget, qint64 bytes) : budget_(budget), bytes_(bytes) {
            if (budget_) budget_->Acquire(bytes_);
        }
        ~Claim() { Release(); }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        void Release() {
            if (budget_) budget_->Release(bytes_);
            budget_ = nullptr;
        }

    private:
        MemoryBudget* budget_;
        qint64 bytes_;
    };

private:
    const qint64 capacity_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    qint64 held_ = 0;
    int claims_ = 0;
    qint64 peak_ = 0;
    quint64 nextTicket_ = 0;
    quint64 serving_ = 0;
};

// The memory the rendering threads of a run may hold at once for decoding
// and drawing (a single picture that needs more renders alone): an eighth of
// what the system can give without swapping, at least 96 MiB and at most
// 512 MiB. Two threads on the largest photos of a camera (a progressive
// 24-megapixel JPEG keeps about 70 MiB of coefficients) then decode side by
// side instead of one after the other.
qint64 RenderMemoryFor(qint64 availableBytes);
qint64 DefaultRenderMemory(); // for the memory available now

} // namespace pixolt
