#pragma once
// Which vector instructions the imaging hot paths may use. Found once from the processor; tests
// lower it to run the plain paths too, which give the same results bit for bit.
#include <cstdint>

enum eSimdLevel : int32_t {
    kSimdNone = 0, // plain per-channel code
    kSimdAvx2 = 1,
};

eSimdLevel gSimdLevel();
// Sets the level used from now on, never above what the processor offers.
void gSetSimdLevel(eSimdLevel level);

// Functions with AVX2 bodies are compiled for that target one by one and only called after
// gSimdLevel() said so; the rest of the program keeps the baseline instruction set.
#if defined(__x86_64__)
#define TZ_AVX2_PATHS 1
#define TZ_TARGET_AVX2 __attribute__((target("avx2")))
#endif
