#pragma once
// CRenderLight: one light of the renderer's relief lighting: a diffuse weight (the colour's alpha), a
// direction and the half vector between it and the viewer, and the specular settings.
#include <cstdint>

struct CRenderLight {
    CRenderLight(); // 0x80FFFFFF from (-50, 50, 50), shininess 32, specular level 128, factor 32
    CRenderLight& Assign(const CRenderLight& other)
    {
        *this = other;
        return *this;
    }
    // Sets the direction (normalised) and the half vector from it.
    void SetDirection(float x, float y, float z);

    uint32_t colour = 0x80FFFFFFu;
    float half[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 0.0f, 0.0f};
    int32_t shininessInt = 32;
    int32_t specularLevel = 128;
    float shininess = 32.0f;
    float specularFactor = 32.0f;
};
static_assert(sizeof(CRenderLight) == 44, "eleven 32-bit words");
