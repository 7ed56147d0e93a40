/*
 * Keeps the imaging vector level in one relaxed atomic, first set from the processor's AVX2
 * support; a requested level is clamped to what the processor offers.
 */
#include "framework/imaging/gSimdLevel.h"

#include <atomic>

namespace {

eSimdLevel Offered()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) return kSimdAvx2;
#endif
    return kSimdNone;
}

std::atomic<int32_t>& Current()
{
    static std::atomic<int32_t> level{Offered()};
    return level;
}

} // namespace

eSimdLevel gSimdLevel() { return eSimdLevel(Current().load(std::memory_order_relaxed)); }

void gSetSimdLevel(eSimdLevel level)
{
    const eSimdLevel offered = Offered();
    Current().store(level < offered ? level : offered, std::memory_order_relaxed);
}
