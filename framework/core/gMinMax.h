#pragma once
// Minimum and maximum of two values; on a tie (or an unordered float pair) the first argument wins.
#include <cstdint>

constexpr int32_t gMinInt(int32_t a, int32_t b) { return b < a ? b : a; }
constexpr int32_t gMaxInt(int32_t a, int32_t b) { return b > a ? b : a; }
constexpr float gMinFloat(float a, float b) { return b < a ? b : a; }
constexpr float gMaxFloat(float a, float b) { return b > a ? b : a; }
constexpr uint8_t gMinByte(uint8_t a, uint8_t b) { return b < a ? b : a; }
constexpr uint32_t MinUnsigned(uint32_t a, uint32_t b) { return b < a ? b : a; }
