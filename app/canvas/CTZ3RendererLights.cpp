// The lights, the texture slot and the shading of one pixel.
#include <cmath>

#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/CTZ3RendererShade.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage8.h"

namespace {

// Divides by the length when it is positive; a zero vector stays zero.
void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f)) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

CRenderLight MakeLight(uint32_t colour, float x, float y, float z, int32_t shininess, int32_t specularLevel)
{
    CRenderLight light;
    light.colour = colour;
    light.SetDirection(x, y, z);
    light.shininessInt = shininess;
    light.shininess = float(shininess);
    light.specularLevel = specularLevel;
    light.specularFactor = float(specularLevel) / 4.0f;
    return light;
}

} // namespace

CRenderLight::CRenderLight() { SetDirection(-50.0f, 50.0f, 50.0f); }

void CRenderLight::SetDirection(float x, float y, float z)
{
    direction[0] = x;
    direction[1] = y;
    direction[2] = z;
    Normalise(direction);
    half[0] = direction[0];
    half[1] = direction[1];
    half[2] = direction[2] + 1.0f;
    Normalise(half);
}

int32_t CTZ3Renderer::SetupLights()
{
    (void)lights.SetCount(0);
    if (lights.Add(MakeLight(0xFFFFFFFFu, -50.0f, 50.0f, 65.0f, 208, 144))) return kResultNoMemory;
    if (lights.Add(MakeLight(0xB0FFFFFFu, 40.0f, 0.0f, 20.0f, 255, 88))) return kResultNoMemory;
    textureColour = 0x00FFFFFFu;
    // The cache keeps the resource image; the slot only borrows it.
    return SetTexture(gGetImage8Resource(10, nullptr, nullptr), 0);
}

int32_t CTZ3Renderer::SetTexture(CImage8* image, int32_t owned)
{
    if (textureOwned && texture != image) delete texture;
    texture = image;
    textureOwned = owned;
    return kResultSuccess;
}

ShadeSums CTZ3Renderer::LightSums(const float normal[3], int32_t shine) const
{
    ShadeSums sums;
    for (int32_t i = 0; i < lights.Count(); ++i) gAddLightSums(lights[i], normal, shine, &sums);
    return sums;
}

uint32_t CTZ3Renderer::ShadePixel(const float normal[3], const uint32_t* pixel, const void* /*aux*/, int32_t shine,
                                  int32_t /*material2PlusOne*/, const uint32_t* /*halfPixel*/) const
{
    const uint32_t c = *pixel;
    if ((c >> 24) == 0) return 0;
    return gApplyShadeSums(c, LightSums(normal, shine));
}

void CTZ3Renderer::ShadePixel(const float normal[3], CPixel* colour, int32_t specularLevel)
{
    *colour = ShadePixel(normal, colour, nullptr, specularLevel, 1, nullptr);
}
