#pragma once
// A read of outside data that must deliver every byte asked for: a stream that ends early answers
// with 16, not with a short read taken for the whole.
#include <cstdint>

class gCStream;

[[nodiscard]] int32_t gReadExact(gCStream* stream, void* destination, uint32_t n);
