#include "convert/MemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
