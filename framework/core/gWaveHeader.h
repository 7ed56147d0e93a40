#pragma once
// The header of a RIFF WAVE sound: "RIFF", length, "WAVE", a "fmt " chunk first, an optional "fact"
// chunk, then "data". Only PCM (format tag 1) with 8 or 16 bits and one or two channels is taken. The
// bytes come from outside: every length is checked against what the stream holds.
#include <cstdint>

class gCStream;

struct gWaveFormat {
    int32_t bits = 8;     // 8 or 16
    int32_t channels = 1; // 1 or 2
    int32_t rate = 22000; // frames per second
};

// The bytes a header needs at least, from the "RIFF" tag to the first field it checks.
constexpr int64_t kWaveMinimumBytes = 20;

// Reads the header from the stream's position (the "RIFF" tag) and leaves the stream at the first
// sample. 0; 10 when the bytes do not start with "RIFF"; 17 for any other refusal (reason, when given,
// names it); a failed read's code.
[[nodiscard]] int32_t gReadWaveHeader(gCStream* stream, gWaveFormat* format, uint32_t* dataLength,
                                      const char** reason = nullptr);
