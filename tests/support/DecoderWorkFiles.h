#pragma once
// Image files whose few bytes ask a decoder for much work: a progressive JPEG of many empty scans,
// each of which walks the whole image, and a GIF whose frame is larger than the screen its header
// gives. The decoder tests and the fuzz seeds (tests/app/document/FuzzCorpusSeedsTest.cpp) use them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// A progressive JPEG of w x h with components samples a pixel (1 grey, 4 CMYK) and the given number
// of scans, none of which carries data: a DC scan of every component, then first-AC scans of the
// first component, each a 10-byte header. Huffman tables of one code each, so that the zero bits the
// decoder puts in place of the missing data decode to zero coefficients.
inline std::vector<uint8_t> ProgressiveJpeg(int w, int h, int components, int scans)
{
    std::vector<uint8_t> b = {0xFF, 0xD8};
    const auto put16 = [&b](uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 67, 0x00});
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC2});
    put16(uint32_t(8 + 3 * components));
    b.push_back(8);
    put16(uint32_t(h));
    put16(uint32_t(w));
    b.push_back(uint8_t(components));
    for (int c = 1; c <= components; ++c) b.insert(b.end(), {uint8_t(c), 0x11, 0x00});
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 38});
    for (uint8_t table : {0x00, 0x10}) {
        b.push_back(table);
        b.push_back(1);
        b.insert(b.end(), 15, 0);
        b.push_back(0);
    }
    b.insert(b.end(), {0xFF, 0xDA});
    put16(uint32_t(6 + 2 * components));
    b.push_back(uint8_t(components));
    for (int c = 1; c <= components; ++c) b.insert(b.end(), {uint8_t(c), 0x00});
    b.insert(b.end(), {0, 0, 0});
    for (int s = 1; s < scans; ++s) b.insert(b.end(), {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 1, 63, 0x00});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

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
