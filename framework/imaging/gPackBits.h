#pragma once
// PackBits, the run-length packing of the PSD writer. A row is cut into packets: a run of 2 to 127
// equal bytes (header 1 - k, then the byte) or a literal of 1 to 127 bytes (header k - 1, then the
// bytes); a literal ends with the byte that equals its successor.
#include <cstdint>

// The packed length of a row of n bytes, and the packing itself into out (at most capacity bytes;
// packing stops before a packet that does not fit). The Channel forms take one byte of each 32-bit
// pixel: (pixel >> shift) & 0xFF. The encoders return the bytes written.
uint16_t gPackBitsSize(const uint8_t* row, int32_t n);
int32_t gPackBitsEncode(const uint8_t* row, int32_t n, uint8_t* out, int32_t capacity);
uint16_t gPackBitsSizeChannel(const uint32_t* row, int32_t n, int32_t shift);
int32_t gPackBitsEncodeChannel(const uint32_t* row, int32_t n, int32_t shift, uint8_t* out, int32_t capacity);

// The most bytes a row of n bytes packs into: every packet but a row's last one-byte literal carries
// at least two bytes for its one header byte.
constexpr int64_t gPackBitsBound(int32_t n) { return n <= 0 ? 0 : int64_t(n) + n / 2 + 2; }
