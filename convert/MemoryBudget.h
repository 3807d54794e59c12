#pragma once

#include <QSize>
#include <QtGlobal>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <set>

namespace pixolt {

struct FrameRequest;
struct ImageHeader;

// Bounds the memory that rendering threads hold at once. Each rendering
// claims its estimated bytes before decoding and gives them back when its
// source picture is gone. A claim is served when it fits beside the claims
// held; a claim larger than the whole budget is served when nothing else is
// held and then runs alone, so every claim is served in the end.
//
// A claim that does not fit now lets later claims that do fit go first, so
// that threads with small pictures do not stand idle behind a large one. It
// lets at most `patience` of them pass: from then on it is due, and the
// claims after it wait until it has been served, so the large one is not
// starved by a stream of small ones. With no patience claims are served in
// the order they were made.
//
// The room is `capacity`, grown up to `bound` to twice the largest claim
// held or waiting: a claim that took more than half the room would wait for
// nearly every other claim to end and then run almost alone, so that its
// picture, the one that takes longest, would end the batch by itself. Only
// a claim larger than `bound`, the whole budget, runs alone.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 capacity, int patience = 0, qint64 bound = 0)
        : capacity_(capacity), bound_(std::max(bound, capacity)),
          patience_(patience < 0 ? 0 : patience) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    void Acquire(qint64 bytes);
    void Release(qint64 bytes);
    // Called on the claiming thread before it waits for a claim that cannot
    // be served now, and again once served: a thread pool lends the waiting
    // thread's core to other work meanwhile.
    void OnWait(std::function<void()> waits, std::function<void()> served);

    // The whole budget: a larger claim runs alone.
    qint64 Capacity() const { return bound_; }
    int Patience() const { return patience_; }
    qint64 Held() const;
    // The most bytes held at once so far.
    qint64 PeakHeld() const;
    // The claims waiting now (for tests and benchmarks).
    int Waiting() const;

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
        // Claims `bytes` in place of what it holds: given back first and
        // asked for afresh, so that a thread never waits while holding a
        // claim (two growing claims could otherwise wait for each other).
        void Resize(qint64 bytes) {
            if (!budget_ || bytes == bytes_) return;
            budget_->Release(bytes_);
            bytes_ = bytes;
            budget_->Acquire(bytes_);
        }

    private:
        MemoryBudget* budget_;
        qint64 bytes_;
    };

private:
    struct Waiter {
        qint64 bytes = 0;
        int passed = 0; // later claims served before it
        bool served = false;
    };
    void Serve();        // under the lock
    qint64 Room() const; // under the lock

    const qint64 capacity_;
    const qint64 bound_;
    const int patience_;
    std::function<void()> waits_;
    std::function<void()> resumes_;
    mutable std::mutex mutex_;
    std::condition_variable served_;
    std::list<Waiter*> waiting_;       // in the order the claims were made
    std::multiset<qint64> heldClaims_; // the bytes of each claim held
    qint64 held_ = 0;
    int claims_ = 0;
    qint64 peak_ = 0;
};

// The most the rendering threads of a run may claim at once on a machine
// that can give `availableBytes` without swapping: an eighth of it, at
// least 96 MiB and at most 512 MiB, so that a batch never swaps.
qint64 RenderMemoryFor(qint64 availableBytes);

// A run's budget for `threads` rendering threads: room for the decoders'
// stores (a progressive JPEG keeps every coefficient of the full-size
// picture, about 100 MiB for 16 megapixels in 4:4:4) and, for each thread,
// for the rows it streams and the frame it draws (kThreadMemory); a thread
// never adds a decoded picture. A long batch renders its large pictures side
// by side all along, and its pace is how many of them decode at once: its
// stores get the machine's bound. A batch that fits in the rows rendered
// ahead starts every picture at once and ends with its largest whatever the
// room; its stores get kStoreMemory, which lets the largest few start
// together (none is then left alone at the end) without holding the
// coefficients of every progressive photo at once, and grow to the bound
// only as far as a picture claiming much needs (see MemoryBudget).
inline constexpr qint64 kStoreMemory = qint64(192) << 20;
inline constexpr qint64 kThreadMemory = qint64(8) << 20;
struct RenderRoom {
    qint64 capacity = 0;
    qint64 bound = 0;
};
RenderRoom RunRenderMemory(qint64 availableBytes, int threads, bool longBatch);
// For the memory available now.
RenderRoom DefaultRenderRoom(int threads, bool longBatch);
// The bound alone, for the memory available now.
qint64 DefaultRenderMemory();

// What rendering one picture holds at its peak, for its claim: the frame
// (and the filter's copy of it), and either the whole picture decoded at
// the size the decoder gives for the placement plus the decoder's own
// stores, or, where the rows stream from the decoder into the resampler,
// only the decoder's stores, a few of its rows and the resampler's ring of
// rows. `header` is the source's as the job sees it (upright unless the job
// keeps the stored orientation); `rowStream` says whether its format can
// hand out rows. Rows stream unless the whole picture is needed: the
// attention looking at all of it, or a picture copied at its own scale.
qint64 RenderClaim(const ImageHeader& header, const FrameRequest& request, bool rowStream,
                   bool filtered);

} // namespace pixolt
