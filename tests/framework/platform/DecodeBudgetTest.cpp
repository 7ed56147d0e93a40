// The decode budgets of one thread: nested budgets are all charged, a spent one stays spent, a decode
// with none of its caller's gets the default, and only work the budgets took is counted.
#include "framework/platform/DecodeBudget.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/ImageCodecs.h"

namespace {

using platform::ChargeDecodeWork;
using platform::DecodeBudget;

TEST(DecodeBudget, ChargesEveryOpenBudgetAndStopsAtTheTightest)
{
    EXPECT_EQ(DecodeBudget::Current(), nullptr);
    const DecodeBudget outer(100);
    EXPECT_EQ(DecodeBudget::Current(), &outer);
    {
        const DecodeBudget inner(1000);
        EXPECT_EQ(DecodeBudget::Current(), &inner);
        EXPECT_TRUE(ChargeDecodeWork(60));
        EXPECT_EQ(inner.Left(), 940);
        EXPECT_EQ(outer.Left(), 40);
        // The outer budget is the tighter: the charge is refused though the inner one has room.
        EXPECT_FALSE(ChargeDecodeWork(41));
        EXPECT_TRUE(outer.Spent());
        EXPECT_FALSE(inner.Spent());
        EXPECT_EQ(outer.Left(), 0);
    }
    EXPECT_EQ(DecodeBudget::Current(), &outer);
    // Spent stays spent: even a charge of nothing is refused.
    EXPECT_FALSE(ChargeDecodeWork(0));
}

// A watch hears the work the budgets took while it is open, as a running total: not a refused charge,
// not a charge of nothing, not what a watch inside it hears, nothing once it is closed, and not what
// its own hearing decodes.
TEST(DecodeBudget, AWatchHearsTheWorkTakenWhileItIsOpen)
{
    const DecodeBudget budget(100);
    std::vector<int64_t> heard;
    {
        const platform::DecodeWatch watch([&](int64_t taken) {
            heard.push_back(taken);
            (void)ChargeDecodeWork(1); // as a progress shown might
        });
        EXPECT_TRUE(ChargeDecodeWork(10));
        EXPECT_TRUE(ChargeDecodeWork(0));
        {
            std::vector<int64_t> inner;
            const platform::DecodeWatch within([&](int64_t taken) { inner.push_back(taken); });
            EXPECT_TRUE(ChargeDecodeWork(5));
            EXPECT_EQ(inner, std::vector<int64_t>{5});
        }
        EXPECT_TRUE(ChargeDecodeWork(20));
        EXPECT_FALSE(ChargeDecodeWork(1000));
    }
    EXPECT_FALSE(ChargeDecodeWork(1));
    EXPECT_EQ(heard, (std::vector<int64_t>{10, 30}));
}

TEST(DecodeBudget, AChargeOfExactlyWhatIsLeftIsTaken)
{
    const DecodeBudget budget(50);
    EXPECT_TRUE(ChargeDecodeWork(0)); // only asks
    EXPECT_TRUE(ChargeDecodeWork(50));
    EXPECT_FALSE(budget.Spent());
    EXPECT_EQ(budget.Left(), 0);
    EXPECT_TRUE(ChargeDecodeWork(0));
    EXPECT_FALSE(ChargeDecodeWork(1));
    EXPECT_TRUE(budget.Spent());
}

TEST(DecodeBudget, NegativeSizesAndChargesCountAsNothing)
{
    const DecodeBudget budget(-5);
    EXPECT_EQ(budget.Left(), 0);
    EXPECT_TRUE(ChargeDecodeWork(-20));
    EXPECT_FALSE(budget.Spent());
    EXPECT_FALSE(ChargeDecodeWork(1));
}

TEST(DecodeBudget, TheDefaultOpensOnlyWhereNoBudgetIs)
{
    {
        const platform::DefaultDecodeBudget fallback;
        ASSERT_NE(DecodeBudget::Current(), nullptr);
        EXPECT_EQ(DecodeBudget::Current()->Left(), platform::kDefaultDecodeWork);
    }
    EXPECT_EQ(DecodeBudget::Current(), nullptr);
    const DecodeBudget mine(7);
    const platform::DefaultDecodeBudget fallback;
    EXPECT_EQ(DecodeBudget::Current(), &mine);
}

TEST(DecodeBudget, OnlyWorkTheBudgetsTookIsCounted)
{
    const DecodeBudget budget(10);
    const int64_t before = platform::CodecDecodeWork();
    EXPECT_TRUE(ChargeDecodeWork(4));
    EXPECT_FALSE(ChargeDecodeWork(1000));
    EXPECT_EQ(platform::CodecDecodeWork() - before, 4);
}

TEST(DecodeBudget, BudgetsBelongToTheirThread)
{
    const DecodeBudget mine(3);
    bool otherSawNone = false, otherCharged = false;
    std::thread other([&] {
        otherSawNone = DecodeBudget::Current() == nullptr;
        otherCharged = ChargeDecodeWork(1000);
    });
    other.join();
    EXPECT_TRUE(otherSawNone);
    EXPECT_TRUE(otherCharged);
    EXPECT_EQ(mine.Left(), 3);
}

} // namespace
