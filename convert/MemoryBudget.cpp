#include "convert/MemoryBudget.h"

#include "imageops/ApplyEdits.h"
#include "imaging/Decode.h"
#include "platform/FreeMemory.h"

#include <algorithm>

namespace pixolt {

void MemoryBudget::Acquire(qint64 bytes) {
    Waiter self;
    self.bytes = std::max<qint64>(bytes, 0);
    std::unique_lock lock(mutex_);
    waiting_.push_back(&self);
    const int before = claims_;
    Serve();
    // A claim that arrives can only serve itself: the others waiting did
    // not fit, or were held back by a due one, before it came.
    if (claims_ - before > 1) served_.notify_all();
    if (self.served) return;
    if (waits_) {
        lock.unlock();
        waits_();
        lock.lock();
    }
    served_.wait(lock, [&] { return self.served; });
    lock.unlock();
    if (resumes_) resumes_();
}

void MemoryBudget::OnWait(std::function<void()> waits, std::function<void()> served) {
    std::lock_guard lock(mutex_);
    waits_ = std::move(waits);
    resumes_ = std::move(served);
}

void MemoryBudget::Release(qint64 bytes) {
    bytes = std::max<qint64>(bytes, 0);
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
        --claims_;
        if (const auto it = heldClaims_.find(bytes); it != heldClaims_.end()) heldClaims_.erase(it);
        Serve();
    }
    served_.notify_all();
}

qint64 MemoryBudget::Room() const {
    qint64 largest = heldClaims_.empty() ? 0 : *heldClaims_.rbegin();
    for (const Waiter* w : waiting_)
        largest = std::max(largest, w->bytes);
    return std::min(bound_, std::max(capacity_, 2 * largest));
}

void MemoryBudget::Serve() {
    // The room the due claims ahead keep for themselves: later claims may use
    // only what is left beside it, so they never make a due claim wait longer.
    const qint64 room = Room();
    qint64 kept = 0;
    bool alone = false; // a due claim larger than the budget waits for all to end
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Waiter* w = *it;
        const bool fits = !alone && (claims_ == 0 ? kept == 0 : held_ + kept + w->bytes <= room);
        if (fits) {
            held_ += w->bytes;
            ++claims_;
            heldClaims_.insert(w->bytes);
            peak_ = std::max(peak_, held_);
            w->served = true;
            for (auto earlier = waiting_.begin(); earlier != it; ++earlier)
                ++(*earlier)->passed;
            it = waiting_.erase(it);
            continue;
        }
        if (w->passed >= patience_) {
            kept += w->bytes;
            if (kept > room) alone = true;
        }
        ++it;
    }
}

qint64 MemoryBudget::Held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

qint64 MemoryBudget::PeakHeld() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

int MemoryBudget::Waiting() const {
    std::lock_guard lock(mutex_);
    return int(waiting_.size());
}

qint64 RenderMemoryFor(qint64 availableBytes) {
    constexpr qint64 kLeast = qint64(96) << 20;
    constexpr qint64 kMost = qint64(512) << 20;
    return std::clamp(availableBytes / 8, kLeast, kMost);
}

RenderRoom RunRenderMemory(qint64 availableBytes, int threads, bool longBatch) {
    const qint64 frames = qint64(std::max(threads, 1)) * kThreadMemory;
    const qint64 bound = RenderMemoryFor(availableBytes);
    RenderRoom room;
    room.bound = bound + frames;
    room.capacity = (longBatch ? bound : std::min(bound, kStoreMemory)) + frames;
    return room;
}

RenderRoom DefaultRenderRoom(int threads, bool longBatch) {
    return RunRenderMemory(AvailableMemory(), threads, longBatch);
}

qint64 DefaultRenderMemory() {
    return RenderMemoryFor(AvailableMemory());
}

namespace {

qint64 Pixels(QSize s) {
    return qint64(std::max(s.width(), 0)) * qint64(std::max(s.height(), 0));
}

// Rows of the decoded width that a streaming decoder keeps beside its
// stores: libjpeg's row groups for its upsampling and its row to hand out.
constexpr int kDecoderRows = 40;
// The resampler's ring of rows stays below this, beyond which it sums rows
// one at a time (imaging/Resample.cpp).
constexpr qint64 kRingBytes = qint64(8) << 20;

} // namespace

qint64 RenderClaim(const ImageHeader& header, const FrameRequest& request, bool rowStream,
                   bool filtered) {
    const qint64 frames = (filtered ? 2 : 1) * Pixels(request.target) * 4;
    // The picture is decoded for the size it is drawn at (the placement,
    // which overflows the frame for fill and lies inside it for pad).
    const QSize drawn = request.placement.isEmpty() ? request.target : request.placement.size();
    const bool sideways = SwapsSides(header.orientation);
    const QSize decoded = DecodedSize(header, drawn); // as stored
    const QSize drawnStored = sideways ? drawn.transposed() : drawn;
    const bool attends = request.attention && (drawn.width() > request.target.width() ||
                                               drawn.height() > request.target.height());
    const bool copied = decoded == drawnStored; // at its own scale: read whole
    if (!rowStream || attends || copied || decoded.isEmpty() || drawnStored.isEmpty())
        return DecodeMemoryEstimate(header, drawn) + frames;
    const qint64 stores = std::min(header.decoderBytes, qint64(1) << 50);
    const qint64 decoderRows = qint64(decoded.width()) * 4 * kDecoderRows;
    // The vertical filter reads about six source rows per output row of
    // shrink, each kept as one line of the output's width (8 bytes a pixel).
    const qint64 shrink =
        (qint64(decoded.height()) + drawnStored.height() - 1) / std::max(drawnStored.height(), 1);
    const qint64 ring = std::min(kRingBytes, (6 * shrink + 4) * drawnStored.width() * 8);
    return stores + decoderRows + ring + frames;
}

} // namespace pixolt
