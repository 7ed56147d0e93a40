// The render band pool: a band that runs out of memory, on whichever thread takes it, ends the run
// with its exception thrown on the caller's thread, and the pool renders whole afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "app/canvas/CRenderBandPool.h"

namespace {

TEST(CRenderBandPool, ABandThatRunsOutOfMemoryEndsTheRunOnTheCallersThread)
{
    CRenderBandPool pool;
    pool.SetThreads(4);
    constexpr int32_t kBands = 64;
    for (int32_t failing : {0, 5, kBands - 1}) {
        SCOPED_TRACE(failing);
        std::atomic<int32_t> ran{0};
        EXPECT_THROW(pool.Run(kBands,
                              [&](int32_t band, int32_t) {
                                  if (band == failing) throw std::bad_alloc();
                                  ran.fetch_add(1);
                              }),
                     std::bad_alloc);
        EXPECT_LT(ran.load(), kBands);
        // The next run takes every band.
        std::atomic<int32_t> whole{0};
        pool.Run(kBands, [&](int32_t, int32_t) { whole.fetch_add(1); });
        EXPECT_EQ(whole.load(), kBands);
    }
}

} // namespace
