// The lights, the texture slot and the shading of one pixel. (RENDER owns this file.)
#include "app/canvas/CTZ3Renderer.h"

#include "framework/core/gResult.h"

CRenderLight::CRenderLight() {}
void CRenderLight::SetDirection(float x, float y, float z) {}
int32_t CTZ3Renderer::SetupLights() { return 0; }
int32_t CTZ3Renderer::SetTexture(CImage8* image, int32_t owned) { return 0; }
uint32_t CTZ3Renderer::ShadePixel(const float normal[3], const uint32_t* pixel, const void* aux, int32_t shine, int32_t material2PlusOne, const uint32_t* halfPixel) const { return *pixel; }
void CTZ3Renderer::ShadePixel(const float normal[3], CPixel* colour, int32_t specularLevel) {}
