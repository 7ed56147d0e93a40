#include "framework/imaging/gPackBits.h"

#include <cstring>
#include <vector>

namespace {

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The length of the literal that starts at i: it grows while each byte differs from its successor,
// to 127 bytes or the row's end. Eight neighbours are compared at a time: the lowest zero byte of
// b[j..j+7] ^ b[j+1..j+8] is the first equal pair (the borrow trick flags no byte below a true zero).
int32_t LiteralLength(const uint8_t* b, int32_t i, int32_t n)
{
    const int32_t limit = n - i < 127 ? n - i : 127;
    int32_t k = 1;
    while (k + 8 < limit && i + k + 8 < n) {
        const uint64_t z = Load64(b + i + k - 1) ^ Load64(b + i + k);
        const uint64_t zero = (z - 0x0101010101010101ull) & ~z & 0x8080808080808080ull;
        if (zero) return k + int32_t(__builtin_ctzll(zero) >> 3);
        k += 8;
    }
    while (k < limit && b[i + k - 1] != b[i + k]) ++k;
    return k;
}

// The length of the run that starts at i, whose first two bytes are equal: up to 127 bytes or the
// row's end. Eight bytes are compared with the run's byte at a time.
int32_t RunLength(const uint8_t* b, int32_t i, int32_t n)
{
    const int32_t limit = n - i < 127 ? n - i : 127;
    const uint64_t v = b[i] * 0x0101010101010101ull;
    int32_t k = 2;
    while (k + 8 <= limit) {
        const uint64_t z = Load64(b + i + k) ^ v;
        if (z) return k + int32_t(__builtin_ctzll(z) >> 3);
        k += 8;
    }
    while (k < limit && b[i + k] == b[i]) ++k;
    return k;
}

// One walk serves counting (out null) and packing; it stops before a packet that does not fit.
int32_t Pack(const uint8_t* b, int32_t n, uint8_t* out, int64_t capacity)
{
    int64_t at = 0;
    int32_t i = 0;
    while (i < n) {
        if (i != n - 1 && b[i + 1] == b[i]) {
            const uint8_t v = b[i];
            int32_t k = RunLength(b, i, n);
            if (at + 2 > capacity) break;
            if (out) {
                out[at] = uint8_t(int8_t(1 - k));
                out[at + 1] = v;
            }
            at += 2;
            i += k;
            continue;
        }
        const int32_t k = LiteralLength(b, i, n);
        if (at + k + 1 > capacity) break;
        if (out) {
            out[at] = uint8_t(k - 1);
            uint8_t* to = out + at + 1;
            const uint8_t* from = b + i;
            const int32_t whole = (k + 15) & ~15;
            if (i + whole <= n && at + 1 + whole <= capacity) {
                // Whole 16-byte pieces where both sides have room; the next packet overwrites the rest.
                for (int32_t j = 0; j < whole; j += 16) std::memcpy(to + j, from + j, 16);
            } else {
                for (int32_t j = 0; j < k; ++j) to[j] = from[j];
            }
        }
        at += k + 1;
        i += k;
    }
    return int32_t(at);
}

std::vector<uint8_t> Channel(const uint32_t* row, int32_t n, int32_t shift)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) bytes[size_t(i)] = uint8_t(row[i] >> shift);
    return bytes;
}

} // namespace

uint16_t gPackBitsSize(const uint8_t* row, int32_t n)
{
    if (!row || n <= 0) return 0;
    return uint16_t(Pack(row, n, nullptr, gPackBitsBound(n)));
}

int32_t gPackBitsEncode(const uint8_t* row, int32_t n, uint8_t* out, int32_t capacity)
{
    if (!row || !out || n <= 0) return 0;
    return Pack(row, n, out, capacity);
}

uint16_t gPackBitsSizeChannel(const uint32_t* row, int32_t n, int32_t shift)
{
    if (!row || n <= 0) return 0;
    return gPackBitsSize(Channel(row, n, shift).data(), n);
}

int32_t gPackBitsEncodeChannel(const uint32_t* row, int32_t n, int32_t shift, uint8_t* out, int32_t capacity)
{
    if (!row || !out || n <= 0) return 0;
    return gPackBitsEncode(Channel(row, n, shift).data(), n, out, capacity);
}
