#pragma once
// Hue, lightness and saturation (each 0 to 1) and their conversion to and from the low 24 bits of a
// colour, in single precision step for step so that pickers and images agree to the bit.
#include <cstdint>

struct gHLS {
    float hue = 0.0f;
    float lightness = 0.0f;
    float saturation = 0.0f;
};

// The colour's red, green and blue (bits 16-23, 8-15, 0-7); the top byte is not read.
gHLS gRGBToHLS(uint32_t colour);

// 0x00RRGGBB. Grey (saturation exactly 0) rounds lightness x 255 to the nearest integer; colours
// round each channel x 255 + 0.4, ties to even.
uint32_t gHLSToRGB(float hue, float lightness, float saturation);
inline uint32_t gHLSToRGB(const gHLS& hls) { return gHLSToRGB(hls.hue, hls.lightness, hls.saturation); }
