#include "convert/MemoryBudget.h"

#include "imageops/ApplyEdits.h"
#include "imaging/Decode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace pixolt;

namespace {

// A claim made on a thread of its own; `granted` turns true once it holds.
struct Waiter {
    Waiter(MemoryBudget& budget, qint64 bytes, std::vector<int>* order = nullptr, int id = 0)
        : thread([&budget, bytes, order, id, this] {
              budget.Acquire(bytes);
              if (order) {
                  std::lock_guard lock(orderMutex());
                  order->push_back(id);
              }
              granted = true;
          }) {}
    ~Waiter() { thread.join(); }
    static std::mutex& orderMutex() {
        static std::mutex m;
        return m;
    }
    std::atomic<bool> granted{false};
    std::thread thread;
};

// Long enough for a waiting thread to have taken a claim it was wrongly
// allowed; a wrong grant shows up as a failure, a slow machine only as a
// check that proved nothing.
void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 2000 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return flag;
}

} // namespace

TEST(MemoryBudgetTest, ClaimsShareTheBudgetAndWaitWhenItIsFull) {
    MemoryBudget budget(100);
    budget.Acquire(40);
    budget.Acquire(60); // fits beside the first
    EXPECT_EQ(budget.Held(), 100);
    Waiter third(budget, 10);
    Pause();
    EXPECT_FALSE(third.granted);
    budget.Release(40);
    EXPECT_TRUE(WaitFor(third.granted));
    EXPECT_EQ(budget.Held(), 70);
    EXPECT_EQ(budget.PeakHeld(), 100);
    budget.Release(60);
    budget.Release(10);
    EXPECT_EQ(budget.Held(), 0);
}

TEST(MemoryBudgetTest, AClaimLargerThanTheBudgetRunsAlone) {
    MemoryBudget budget(100);
    budget.Acquire(1);
    Waiter big(budget, 500);
    Pause();
    EXPECT_FALSE(big.granted); // never beside another claim
    budget.Release(1);
    EXPECT_TRUE(WaitFor(big.granted)); // but granted once alone
    EXPECT_EQ(budget.Held(), 500);
    budget.Release(500);
}

TEST(MemoryBudgetTest, ALargeClaimIsNotOvertakenBySmallerOnes) {
    MemoryBudget budget(100);
    std::vector<int> order;
    budget.Acquire(60);
    auto big = std::make_unique<Waiter>(budget, 80, &order, 1);
    Pause();
    // 30 would fit beside the 60 held, but the 80 asked first.
    auto small = std::make_unique<Waiter>(budget, 30, &order, 2);
    Pause();
    EXPECT_FALSE(big->granted);
    EXPECT_FALSE(small->granted);
    budget.Release(60);
    EXPECT_TRUE(WaitFor(big->granted));
    Pause();
    EXPECT_FALSE(small->granted); // 80 + 30 do not fit
    budget.Release(80);
    EXPECT_TRUE(WaitFor(small->granted));
    big.reset();
    small.reset();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    budget.Release(30);
}

TEST(MemoryBudgetTest, AClaimGivesItsBytesBackOnce) {
    MemoryBudget budget(100);
    {
        MemoryBudget::Claim claim(&budget, 70);
        EXPECT_EQ(budget.Held(), 70);
        claim.Release();
        EXPECT_EQ(budget.Held(), 0);
    } // the destructor does not give them back again
    EXPECT_EQ(budget.Held(), 0);
    MemoryBudget::Claim none(nullptr, 70); // no budget: nothing to wait for
}

TEST(MemoryBudgetTest, TheRunsBudgetFollowsTheMemoryAvailable) {
    constexpr qint64 MiB = qint64(1) << 20;
    const struct {
        qint64 available, budget;
    } cases[] = {
        {0, 96 * MiB},                // unknown: the least
        {512 * MiB, 96 * MiB},        // a small machine keeps the least
        {2048 * MiB, 256 * MiB},      // an eighth
        {64 * 1024 * MiB, 512 * MiB}, // never more than the most
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderMemoryFor(c.available), c.budget) << c.available;
    EXPECT_GE(DefaultRenderMemory(), 96 * MiB);
    EXPECT_LE(DefaultRenderMemory(), 512 * MiB);
}

namespace {

// One step of a budget's story: a claim made by `id` on a thread of its own
// ('+'), or the claim of `id` given back ('-'); then exactly `holding` hold.
struct Step {
    char op;
    int id;
    qint64 bytes;
    std::vector<int> holding;
};

struct Story {
    const char* name;
    qint64 capacity;
    int patience;
    std::vector<Step> steps;
};

class Claimant {
public:
    Claimant(MemoryBudget& budget, qint64 bytes) : bytes_(bytes) {
        thread_ = std::thread([this, &budget] {
            budget.Acquire(bytes_);
            held_ = true;
        });
    }
    ~Claimant() { thread_.join(); }
    bool Holds() const { return held_ && !released_; }
    void GiveBack(MemoryBudget& budget) {
        ASSERT_TRUE(WaitFor(held_));
        budget.Release(bytes_);
        released_ = true;
    }

private:
    qint64 bytes_;
    std::atomic<bool> held_{false};
    bool released_ = false;
    std::thread thread_;
};

std::vector<int> Holding(const std::map<int, std::unique_ptr<Claimant>>& claims) {
    std::vector<int> ids;
    for (const auto& [id, c] : claims)
        if (c->Holds()) ids.push_back(id);
    return ids;
}

} // namespace

// Who is served when: a claim that does not fit lets smaller ones that fit
// pass, but only `patience` of them; then it is due and later ones wait.
TEST(MemoryBudgetTest, WaitingClaimsAreServedByTheirSizeAndTheirPatience) {
    const Story stories[] = {
        {"a small claim passes a waiting large one that does not fit",
         100,
         1,
         {{'+', 1, 60, {1}},
          {'+', 2, 80, {1}},
          {'+', 3, 30, {1, 3}},
          {'-', 1, 0, {3}},
          {'-', 3, 0, {2}},
          {'-', 2, 0, {}}}},
        {"once passed, the large one is served before a later small one",
         100,
         1,
         {{'+', 1, 60, {1}},
          {'+', 2, 80, {1}},
          {'+', 3, 30, {1, 3}},
          {'+', 4, 10, {1, 3}}, // would fit, but 2 is due
          {'-', 1, 0, {3}},     // 2 does not fit beside 3; 4 still waits for it
          {'-', 3, 0, {2, 4}},
          {'-', 2, 0, {4}},
          {'-', 4, 0, {}}}},
        {"a claim larger than the whole budget runs alone",
         100,
         1,
         {{'+', 1, 10, {1}},
          {'+', 2, 500, {1}},
          {'+', 3, 20, {1, 3}},
          {'+', 4, 5, {1, 3}},
          {'-', 1, 0, {3}},
          {'-', 3, 0, {2}}, // nothing else held: served, and alone
          {'-', 2, 0, {4}},
          {'-', 4, 0, {}}}},
        {"patience counts the claims that passed",
         100,
         2,
         {{'+', 1, 60, {1}},
          {'+', 2, 80, {1}},
          {'+', 3, 10, {1, 3}},
          {'+', 4, 10, {1, 3, 4}},
          {'+', 5, 10, {1, 3, 4}}, // passed twice: 2 is due
          {'-', 1, 0, {2, 3, 4}},  // 80 + 10 + 10; 5 would make 110
          {'-', 3, 0, {2, 4, 5}},
          {'-', 2, 0, {4, 5}},
          {'-', 4, 0, {5}},
          {'-', 5, 0, {}}}},
        // The room grows to twice the largest claim, up to the bound (300).
        {"a large claim is served beside others in a room grown for it",
         -300,
         1,
         {{'+', 1, 30, {1}},
          {'+', 2, 90, {1, 2}}, // room 180: 120
          {'+', 3, 40, {1, 2, 3}},
          {'+', 4, 30, {1, 2, 3}}, // 190 > 180
          {'-', 2, 0, {1, 3, 4}},  // room back to 100: 100
          {'-', 1, 0, {3, 4}},
          {'-', 3, 0, {4}},
          {'-', 4, 0, {}}}},
        {"the room grows no further than the bound",
         -150,
         1,
         {{'+', 1, 30, {1}}, {'+', 2, 130, {1}}, {'-', 1, 0, {2}}, {'-', 2, 0, {}}}},
        {"without patience claims are served in order",
         100,
         0,
         {{'+', 1, 60, {1}},
          {'+', 2, 80, {1}},
          {'+', 3, 30, {1}},
          {'-', 1, 0, {2}},
          {'-', 2, 0, {3}},
          {'-', 3, 0, {}}}},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        // A negative capacity stands for a room of 100 that may grow to its magnitude.
        MemoryBudget budget(story.capacity < 0 ? 100 : story.capacity, story.patience,
                            story.capacity < 0 ? -story.capacity : 0);
        std::map<int, std::unique_ptr<Claimant>> claims;
        int stepNumber = 0;
        for (const Step& step : story.steps) {
            SCOPED_TRACE(++stepNumber);
            if (step.op == '+') {
                const int waiting = budget.Waiting();
                claims[step.id] = std::make_unique<Claimant>(budget, step.bytes);
                // In line or served before the next step is taken.
                for (int i = 0;
                     i < 2000 && budget.Waiting() == waiting && !claims[step.id]->Holds(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                claims.at(step.id)->GiveBack(budget);
            }
            for (int i = 0; i < 2000 && Holding(claims) != step.holding; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Pause(); // and no other claim is served on top
            EXPECT_EQ(Holding(claims), step.holding);
        }
        EXPECT_EQ(budget.Held(), 0);
        EXPECT_EQ(budget.Waiting(), 0);
    }
}

TEST(MemoryBudgetTest, EachThreadAddsRoomForItsFrameAndALongBatchGetsTheMachinesBound) {
    constexpr qint64 MiB = qint64(1) << 20;
    constexpr qint64 kLots = 64 * 1024 * MiB;
    const struct {
        qint64 available;
        int threads;
        bool longBatch;
        qint64 capacity, bound;
    } cases[] = {
        {kLots, 1, true, 512 * MiB + kThreadMemory, 512 * MiB + kThreadMemory},
        {kLots, 14, true, 512 * MiB + 14 * kThreadMemory, 512 * MiB + 14 * kThreadMemory},
        {kLots, 14, false, kStoreMemory + 14 * kThreadMemory, 512 * MiB + 14 * kThreadMemory},
        // A small machine's eighth, whatever the batch.
        {1024 * MiB, 8, true, 128 * MiB + 8 * kThreadMemory, 128 * MiB + 8 * kThreadMemory},
        {1024 * MiB, 8, false, 128 * MiB + 8 * kThreadMemory, 128 * MiB + 8 * kThreadMemory},
        {0, 0, true, 96 * MiB + kThreadMemory, 96 * MiB + kThreadMemory}, // nothing known
    };
    for (const auto& c : cases) {
        const RenderRoom room = RunRenderMemory(c.available, c.threads, c.longBatch);
        EXPECT_EQ(room.capacity, c.capacity) << c.threads << " " << c.longBatch;
        EXPECT_EQ(room.bound, c.bound) << c.threads << " " << c.longBatch;
    }
    const RenderRoom now = DefaultRenderRoom(14, false);
    EXPECT_LE(now.capacity, kStoreMemory + 14 * kThreadMemory);
    EXPECT_LE(now.capacity, now.bound);
}

TEST(MemoryBudgetTest, AStreamedPictureClaimsItsRowsAndItsFrameNotTheWholePicture) {
    // A phone's photo, 4032 x 3024, drawn 1280 x 960; a progressive one keeps
    // its coefficients (128 bytes per block of each of its three components
    // at full size: 4:2:0, so one and a half blocks per 64 pixels).
    ImageHeader photo;
    photo.format = "jpeg";
    photo.size = QSize(4032, 3024);
    ImageHeader progressive = photo;
    progressive.decoderBytes = qint64(4032) * 3024 / 64 * 3 / 2 * 128;
    FrameRequest request;
    request.target = QSize(1280, 960);
    request.placement = QRect(0, 0, 1280, 960);
    const qint64 frame = 1280 * 960 * 4;
    const qint64 whole = DecodeMemoryEstimate(photo, request.target) + frame;
    constexpr qint64 kRows = qint64(1) << 20; // the decoder's rows and the ring, at most

    const qint64 streamed = RenderClaim(photo, request, true, false);
    EXPECT_GT(streamed, frame);
    EXPECT_LT(streamed, frame + kRows);
    EXPECT_LT(streamed * 4, whole);
    // The coefficients are held however the rows come out.
    EXPECT_EQ(RenderClaim(progressive, request, true, false), streamed + progressive.decoderBytes);
    // A filter works on a copy of the frame.
    EXPECT_EQ(RenderClaim(photo, request, true, true), streamed + frame);

    // The whole picture: a format without rows, ...
    EXPECT_EQ(RenderClaim(photo, request, false, false), whole);
    // ... the attention looking at all of a picture that overflows the frame, ...
    FrameRequest fill = request;
    fill.placement = QRect(0, -40, 1280, 1040);
    fill.attention = true;
    EXPECT_EQ(RenderClaim(photo, fill, true, false),
              DecodeMemoryEstimate(photo, fill.placement.size()) + frame);
    fill.attention = false; // a fixed crop streams
    EXPECT_LT(RenderClaim(photo, fill, true, false), frame + kRows);
    // ... and a picture copied at its own scale.
    FrameRequest same;
    same.target = photo.size;
    EXPECT_EQ(RenderClaim(photo, same, true, false),
              DecodeMemoryEstimate(photo, photo.size) + qint64(4032) * 3024 * 4);

    // On its side the decoder's rows are the stored picture's.
    ImageHeader sideways = photo;
    sideways.orientation = 6;
    sideways.size = photo.size.transposed();
    FrameRequest upright;
    upright.target = QSize(1280, 1706);
    const qint64 uprightFrame = 1280 * 1706 * 4;
    EXPECT_LT(RenderClaim(sideways, upright, true, false), uprightFrame + kRows);
}

// A thread pool lends a waiting thread's core to other work: told before the
// wait and after it, and not at all for a claim served at once.
TEST(MemoryBudgetTest, AClaimThatWaitsSaysSoBeforeAndAfter) {
    MemoryBudget budget(100, 1);
    std::atomic<int> waits{0}, served{0};
    budget.OnWait([&] { ++waits; }, [&] { ++served; });
    budget.Acquire(70);
    EXPECT_EQ(waits, 0);
    Waiter second(budget, 50);
    for (int i = 0; i < 2000 && waits == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(served, 0);
    budget.Release(70);
    EXPECT_TRUE(WaitFor(second.granted));
    for (int i = 0; i < 2000 && served == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(served, 1);
    budget.Release(50);
}
