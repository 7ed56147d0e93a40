#pragma once
// The arithmetic of the relief shading, shared by CTZ3Renderer::ShadePixel and the renderer's row
// loop. Every light adds w x channel (diffuse) and h x (channel + 768) (specular) to a channel's
// accumulator, so the lights of one pixel reduce to the two sums of their weights; the sums give the
// same 32-bit accumulators as adding light by light.
#include <cstdint>

#include "app/canvas/CRenderLight.h"
#include "app/paint/CLayerRowMath.h"

struct ShadeSums {
    uint32_t diffuse = 0;  // sum of the lights' w
    uint32_t specular = 0; // sum of the lights' h
};

// Adds one light's weights for the normal and shine (0..255) to sums.
inline void gAddLightSums(const CRenderLight& light, const float n[3], int32_t shine, ShadeSums* sums)
{
    if (shine != 0 && light.specularLevel != 0) {
        const float d = light.half[0] * n[0] - light.half[1] * n[1] - light.half[2] * n[2];
        float g = 0.0f;
        if (d > 0.0f) g = d / (d + light.shininess - light.shininess * d) * light.specularFactor;
        const int32_t h = gLayerRound(float(shine + 1) * g);
        if (h > 0) sums->specular += uint32_t(h);
    }
    float e = (light.direction[0] * n[0] - light.direction[1] * n[1] - light.direction[2] * n[2]) *
              float(light.colour >> 24);
    if (!(e > 0.0f)) e = 0.0f;
    sums->diffuse += uint32_t(gLayerRound(e * 256.0f));
}

// The lit pixel of a pixel with non-zero alpha: the accumulators, the spill of over-bright channels
// to the others, and the top bytes of the result.
inline uint32_t gApplyShadeSums(uint32_t c, ShadeSums sums)
{
    constexpr uint32_t kMax = 0xFFFFFFu;
    const uint32_t r = (c >> 16) & 0xFF;
    const uint32_t g = (c >> 8) & 0xFF;
    const uint32_t b = c & 0xFF;
    uint32_t aR = sums.specular * (r + 768) + sums.diffuse * r;
    uint32_t aG = sums.specular * (g + 768) + sums.diffuse * g;
    uint32_t aB = sums.specular * (b + 768) + sums.diffuse * b;
    if (aR > kMax) {
        const uint32_t x = (aR - kMax) >> 1;
        aR = kMax;
        aG += x;
        aB += x;
    }
    if (aG > kMax) {
        uint32_t x = (aG - kMax) >> 1;
        aG = kMax;
        aR += x;
        if (aR > kMax) {
            x += aR - kMax;
            aR = kMax;
        }
        aB += x;
    }
    if (aB > kMax) {
        uint32_t x = (aB - kMax) >> 1;
        aB = kMax;
        aR += x;
        if (aR > kMax) {
            x += aR - kMax;
            aR = kMax;
        }
        aG += x;
        if (aG > kMax) {
            aR += aG - kMax;
            if (aR > kMax) aR = kMax;
            aG = kMax;
        }
    }
    return (c & 0xFF000000u) | (aR & 0xFF0000u) | ((aG >> 8) & 0xFF00u) | (aB >> 16);
}
