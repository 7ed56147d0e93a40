// The update server's reply to a check: the results section, its entries and the news items of both
// kinds. Whatever the bytes, the parse stays inside them, ends, and on success gives the two fixed
// elements and news items made of nothing but the reply's bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/updater/gUpdateReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gCArray<gCString> results;
    const int32_t rc = gParseUpdateReply(std::span<const uint8_t>(data, size), &results);
    if (rc == 0) {
        if (results.Count() < 2) __builtin_trap();
        int64_t units = 0;
        for (int32_t i = 2; i < results.Count(); ++i) units += results[i].Length();
        // Every news unit comes from at least one byte of the reply.
        if (units > int64_t(size)) __builtin_trap();
    } else if (results.Count() != 0) {
        __builtin_trap();
    }
    return 0;
}
