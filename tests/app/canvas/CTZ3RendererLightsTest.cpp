// The relief lights and the shading of one pixel.
#include <gtest/gtest.h>

#include <vector>

#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/CTZ3RendererShade.h"

namespace {

const float kFlat[3] = {0.0f, 0.0f, -1.0f};

CRenderLight Light(uint32_t colour, float x, float y, float z, int32_t specularLevel, float factor)
{
    CRenderLight light;
    light.colour = colour;
    light.SetDirection(x, y, z);
    light.specularLevel = specularLevel;
    light.specularFactor = factor;
    light.shininess = 8.0f;
    return light;
}

} // namespace

TEST(CTZ3RendererLights, SetupBuildsKeyAndFillLights)
{
    CTZ3Renderer renderer;
    ASSERT_EQ(renderer.SetupLights(), 0);
    ASSERT_EQ(renderer.SetupLights(), 0); // rebuilt, not appended
    ASSERT_EQ(renderer.lights.Count(), 2);
    EXPECT_EQ(renderer.textureColour, 0x00FFFFFFu);
    const CRenderLight& key = renderer.lights[0];
    const CRenderLight& fill = renderer.lights[1];
    EXPECT_EQ(key.colour, 0xFFFFFFFFu);
    EXPECT_EQ(key.shininessInt, 208);
    EXPECT_EQ(key.specularLevel, 144);
    EXPECT_FLOAT_EQ(key.specularFactor, 36.0f);
    EXPECT_EQ(fill.colour, 0xB0FFFFFFu);
    EXPECT_FLOAT_EQ(fill.shininess, 255.0f);
    EXPECT_FLOAT_EQ(fill.specularFactor, 22.0f);
    EXPECT_NEAR(fill.direction[0], 0.894427f, 1e-6f);
    EXPECT_NEAR(fill.direction[2], 0.447214f, 1e-6f);

    // A flat pixel keeps about 98 % of its colour: diffuse weights 44178 and 20150.
    for (int32_t i = 0; i < 2; ++i) {
        ShadeSums one;
        gAddLightSums(renderer.lights[i], kFlat, 0, &one);
        EXPECT_EQ(one.diffuse, i == 0 ? 44178u : 20150u);
        EXPECT_EQ(one.specular, 0u);
    }
    const uint32_t grey = 0xFF808080u;
    EXPECT_EQ(renderer.ShadePixel(kFlat, &grey, nullptr, 0, 1, nullptr), 0xFF7D7D7Du); // 128 x 64328 >> 16
}

TEST(CTZ3RendererLights, DefaultLight)
{
    const CRenderLight light;
    EXPECT_EQ(light.colour, 0x80FFFFFFu);
    EXPECT_NEAR(light.direction[0], -0.57735f, 1e-5f);
    // The half vector lies between the direction and (0, 0, 1), unit length.
    const float* h = light.half;
    EXPECT_NEAR(h[0] * h[0] + h[1] * h[1] + h[2] * h[2], 1.0f, 1e-6f);
    EXPECT_GT(h[2], light.direction[2]);
}

TEST(CTZ3RendererLights, ShadePixelCases)
{
    // One straight-down light of full weight; a second equal one where the case asks for strong light.
    const CRenderLight diffuse = Light(0xFFFFFFFFu, 0.0f, 0.0f, 1.0f, 0, 0.0f);
    const CRenderLight shiny = Light(0x00FFFFFFu, 0.0f, 0.0f, 1.0f, 4, 36.0f);
    const float away[3] = {0.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        std::vector<CRenderLight> lights;
        const float* normal;
        uint32_t pixel;
        int32_t shine;
        uint32_t lit;
    };
    const Case cases[] = {
        {"transparent", {diffuse, shiny}, kFlat, 0x00FFFFFFu, 255, 0u},
        {"diffuse 255/256", {diffuse}, kFlat, 0xFF102030u, 0, 0xFF0F1F2Fu},
        {"facing away", {diffuse, shiny}, away, 0x80102030u, 255, 0x80000000u},
        {"shine 0: no specular", {shiny}, kFlat, 0xFF000000u, 0, 0xFF000000u},
        {"shine 255: weight 256", {shiny}, kFlat, 0xFF000000u, 255, 0xFF6C6C6Cu}, // 256 x 36 x 768 >> 16
        {"red spills half each way", {diffuse, diffuse}, kFlat, 0xFFFF0000u, 0, 0xFFFF7E7Eu},
        {"white saturates", {diffuse, diffuse}, kFlat, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        CTZ3Renderer renderer;
        for (const CRenderLight& l : c.lights) ASSERT_EQ(renderer.lights.Add(l), 0);
        EXPECT_EQ(renderer.ShadePixel(c.normal, &c.pixel, nullptr, c.shine, 1, nullptr), c.lit) << c.name;
    }
}

TEST(CTZ3RendererLights, OutlineShaderUsesShine)
{
    CTZ3Renderer renderer;
    ASSERT_EQ(renderer.lights.Add(Light(0x00FFFFFFu, 0.0f, 0.0f, 1.0f, 4, 36.0f)), 0);
    CPixel pixel = 0x40000000u;
    static_cast<COutlineShader&>(renderer).ShadePixel(kFlat, &pixel, 255);
    EXPECT_EQ(pixel, 0x406C6C6Cu);
}
