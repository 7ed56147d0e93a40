#pragma once
// Pictures of the pixel library that the benchmarks take as a reference (only built when it is
// installed): random straight-alpha words with alphas 1..254, and an image over them.
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchpixman {

std::vector<uint32_t> Words(size_t n, uint32_t seed)
{
    std::vector<uint32_t> v(n);
    for (auto& w : v) {
        seed = seed * 1664525u + 1013904223u;
        w = (seed & 0x00FFFFFFu) | ((1 + (seed >> 24) % 254) << 24);
    }
    return v;
}

struct Picture {
    std::vector<uint32_t> bits;
    pixman_image_t* image = nullptr;
    Picture(int w, int h, uint32_t seed) : bits(Words(size_t(w) * size_t(h), seed))
    {
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
    }
    ~Picture() { pixman_image_unref(image); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

} // namespace benchpixman
