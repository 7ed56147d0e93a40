// The relief lights and the shading of one pixel.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/canvas/CTZ3Renderer.h"
#include "app/canvas/CTZ3RendererShade.h"
#include "app/paint/CCanvasGuards.h"
#include "framework/imaging/gSimdLevel.h"

namespace {

// The normal of a flat pixel, pointing along negative z; every flat-pixel weight and expected
// colour below is computed against it.
const float kFlat[3] = {0.0f, 0.0f, -1.0f};

CRenderLight Light(uint32_t colour, float x, float y, float z, int32_t specularLevel, float factor)
{
    CRenderLight light;
    light.colour = colour;
    light.SetDirection(x, y, z);
    light.specularLevel = specularLevel;
    light.specularFactor = factor;
    // Shininess is fixed at 8 for every light made here, so the cases vary only colour, direction,
    // specular level and factor.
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
    // The two diffuse weights sum to 64328, so each 0x80 channel becomes 125 (0x7D) while the
    // alpha of 0xFF is kept.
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
    // With an alpha of 0 in its colour, a specular level of 4 and a factor of 36, this light is
    // the specular source in the cases that ask for strong light.
    const CRenderLight shiny = Light(0x00FFFFFFu, 0.0f, 0.0f, 1.0f, 4, 36.0f);
    // A normal along positive z, the same way the lights point; the "facing away" case expects the
    // colour channels to drop to 0 and the alpha of 0x80 to stay.
    const float away[3] = {0.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        std::vector<CRenderLight> lights;
        const float* normal;
        uint32_t pixel;
        int32_t shine;
        uint32_t lit;
    };
    // In "red spills", red is already saturated at 0xFF, so green and blue, both 0, each rise to
    // 0x7E; "diffuse 255/256" takes 0x10 to 0x0F, 0x20 to 0x1F and 0x30 to 0x2F.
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
        // Each case gets a fresh renderer holding only its own lights, so lights from earlier
        // cases never add in.
        for (const CRenderLight& l : c.lights) ASSERT_EQ(renderer.lights.Add(l), 0);
        EXPECT_EQ(renderer.ShadePixel(c.normal, &c.pixel, nullptr, c.shine, 1, nullptr), c.lit) << c.name;
    }
}

TEST(CTZ3RendererLights, OutlineShaderUsesShine)
{
    CTZ3Renderer renderer;
    ASSERT_EQ(renderer.lights.Add(Light(0x00FFFFFFu, 0.0f, 0.0f, 1.0f, 4, 36.0f)), 0);
    CPixel pixel = 0x40000000u;
    // The same renderer shades through its COutlineShader overload in place, and the alpha of 0x40
    // stays; 0x6C matches the "shine 255" case, 256 x 36 x 768 >> 16.
    static_cast<COutlineShader&>(renderer).ShadePixel(kFlat, &pixel, 255);
    EXPECT_EQ(pixel, 0x406C6C6Cu);
}

TEST(CTZ3RendererLights, ShadeSpanMatchesShadePixel)
{
    CTZ3Renderer renderer;
    ASSERT_EQ(renderer.SetupLights(), 0);
    ASSERT_EQ(renderer.lights.Add(CRenderLight()), 0);
    // A fixed seed keeps the inputs the same on every run.
    std::mt19937 random(11);
    constexpr int32_t kCount = 203; // odd: a tail after the groups of eight
    std::vector<int32_t> gx(kCount), gy(kCount), shine(kCount);
    std::vector<uint32_t> pixels(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        // The scale is a power of two from 1 to 2^30; with a scale of 1 the gradient is 0, since
        // random() % 1 - 0 is 0.
        const int32_t scale = 1 << (random() % 31);
        gx[size_t(i)] = i % 5 == 0 ? 0 : int32_t(random() % uint32_t(scale)) - scale / 2;
        gy[size_t(i)] = i % 3 == 0 ? 0 : int32_t(random() % uint32_t(scale)) - scale / 2;
        // Every seventh pixel gets a shine at one end of the range: 255 when i is odd, 0 when it
        // is even.
        shine[size_t(i)] = i % 7 == 0 ? (i % 2 ? 255 : 0) : int32_t(random() & 0xFF);
        // Alpha 0 and 255, saturated channels that spill, and anything.
        const uint32_t kinds[] = {0x00FFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, uint32_t(random())};
        // Every fourth pixel is forced opaque by setting its alpha to 0xFF.
        pixels[size_t(i)] = kinds[random() % 6] | (i % 4 == 0 ? 0xFF000000u : 0u);
    }
    // Gradients at the int32_t limits, to test the range ends.
    gx[1] = INT32_MIN;
    gy[2] = INT32_MAX;
    // The SIMD level is a global setting; each level's span output must equal ShadePixel, pixel
    // for pixel.
    for (eSimdLevel level : {kSimdAvx2, kSimdNone}) {
        gSetSimdLevel(level);
        for (int32_t offset : {0, 3}) { // misaligned starts
            const int32_t n = kCount - offset;
            // ShadeSpan writes in place, so it works on a copy and pixels stays the input for
            // ShadePixel.
            std::vector<uint32_t> lit(pixels.begin() + offset, pixels.end());
            renderer.ShadeSpan(lit.data(), gx.data() + offset, gy.data() + offset, shine.data() + offset, n);
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = size_t(i + offset);
                float normal[3];
                const double x = gx[k], y = gy[k];
                MakeReliefNormal(normal, &x, &y);
                ASSERT_EQ(lit[size_t(i)], renderer.ShadePixel(normal, &pixels[k], nullptr, shine[k], 1, nullptr))
                    << level << " " << k;
            }
        }
    }
    // The loop leaves the level at kSimdNone, so AVX2 is set back for the tests that follow.
    gSetSimdLevel(kSimdAvx2);
}
