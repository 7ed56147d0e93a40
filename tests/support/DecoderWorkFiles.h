#pragma once
// Image files whose few bytes ask a decoder for much work: a GIF whose frame is larger than the screen
// its header gives, beside the crafted files of CraftedImages.h (a progressive JPEG of many empty
// scans). The decoder tests and the fuzz seeds (tests/app/document/FuzzCorpusSeedsTest.cpp) use them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/CraftedImages.h"

namespace testsupport {

// A GIF whose one frame of w x h stands on a screen of sw x sh. Row y of the frame is grey 2y (mod
// 256), from a table of 128 greys; the frame is written uncompressed (a clear code before every 120
// pixels keeps the codes 8 bits wide), so its size follows its pixels.
inline std::vector<uint8_t> GifWithScreen(int w, int h, int sw, int sh)
{
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    const auto put16 = [&b](int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    put16(sw);
    put16(sh);
    b.insert(b.end(), {0xF6, 0, 0}); // a table of 128 colours, 7 bits of them
    for (int i = 0; i < 128; ++i) b.insert(b.end(), 3, uint8_t(2 * i));
    b.push_back(',');
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    b.push_back(0);
    constexpr uint8_t kCodeBits = 7, kClear = 1 << kCodeBits, kEnd = kClear + 1;
    std::vector<uint8_t> codes;
    const int64_t pixels = int64_t(w) * h;
    for (int64_t i = 0; i < pixels; ++i) {
        if (i % 120 == 0) codes.push_back(kClear);
        codes.push_back(uint8_t((i / w) % 128));
    }
    codes.push_back(kEnd);
    b.push_back(kCodeBits);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + n));
    }
    b.insert(b.end(), {0, ';'});
    return b;
}

} // namespace testsupport
