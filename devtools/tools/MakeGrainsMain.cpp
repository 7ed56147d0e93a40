// tz-makegrains <folder>: draws the paper grains of the grain picker from the program's own noise
// functions and writes them as PNG files into the folder (resources/art/grains). The pictures are
// committed; run this again after changing a recipe.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCString.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gCNoiseSeed.h"
#include "framework/core/gFileTypes.h"
#include "framework/imaging/gImageFile.h"
#include "framework/imaging/gNoiseTypes.h"

namespace {

constexpr int32_t kSide = 256;

// One layer of a recipe: a noise type sampled at scale noise units per pixel, weighted.
struct Layer {
    int32_t type;
    float scale;
    float weight;
};

struct Grain {
    const char* file;
    uint32_t seed;
    std::vector<Layer> layers;
    uint8_t low;  // the darkest grey the grain reaches
    uint8_t high; // the lightest
};

float Sample(const Layer& layer, float x, float y)
{
    const gNoiseFunction f = gNoiseTypeFunction(layer.type);
    return float(uint32_t(f(x * layer.scale, y * layer.scale)) & 0xFFFFu) / 65535.0f;
}

// The sum of the layers, made to tile: each pixel blends the pattern at its place with the pattern one
// side-length back, so the left edge continues the right and the top the bottom.
std::vector<float> Field(const Grain& grain)
{
    std::vector<float> field(size_t(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        const float wy = float(y) / kSide;
        for (int32_t x = 0; x < kSide; ++x) {
            const float wx = float(x) / kSide;
            float v = 0.0f;
            for (const Layer& l : grain.layers) {
                const float fx = float(x), fy = float(y), bx = float(x - kSide), by = float(y - kSide);
                const float a = Sample(l, fx, fy) * (1 - wx) + Sample(l, bx, fy) * wx;
                const float b = Sample(l, fx, by) * (1 - wx) + Sample(l, bx, by) * wx;
                v += l.weight * (a * (1 - wy) + b * wy);
            }
            field[size_t(y) * kSide + size_t(x)] = v;
        }
    }
    return field;
}

int32_t Write(const Grain& grain, const std::string& folder)
{
    gNoiseSeed.s1 = grain.seed;
    const std::vector<float> field = Field(grain);
    const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
    const float span = std::max(*hi - *lo, 1e-6f);

    CImage image(kSide, kSide);
    CImNav nav(&image, nullptr);
    if (!nav.Row(0)) return 5;
    for (int32_t y = 0; y < kSide; ++y) {
        uint32_t* row = nav.Row(y);
        for (int32_t x = 0; x < kSide; ++x) {
            const float t = (field[size_t(y) * kSide + size_t(x)] - *lo) / span;
            const uint32_t g = uint32_t(std::lrintf(float(grain.low) + t * float(grain.high - grain.low)));
            row[x] = 0xFF000000u | g * 0x010101u;
        }
    }
    const gCFRef path(gCString::FromUtf8(folder + "/" + grain.file));
    gCFile file;
    if (int32_t rc = file.Open(&path, gCFile::kAccessWrite)) return rc;
    return gSaveImage(&file, &image, gCString(u"PNG"), gDefaultImageSaveParams);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tz-makegrains <folder>\n");
        return 2;
    }
    if (gBuildImageFileTypes() != 0) return 1;
    gFillNoiseGradients();
    // Fine paper: a close tooth with a faint cloud; rough paper: coarse, deep pits; canvas: a weave.
    const Grain grains[] = {
        {"fine.png", 0x5EED01u, {{2, 25.0f, 0.6f}, {12, 10.0f, 0.4f}}, 120, 245},
        {"rough.png", 0x5EED02u, {{3, 0.65f, 0.55f}, {2, 12.0f, 0.45f}}, 60, 240},
        {"canvas.png", 0x5EED03u, {{26, 4.0f, 0.8f}, {2, 30.0f, 0.2f}}, 80, 235},
    };
    for (const Grain& grain : grains) {
        if (int32_t rc = Write(grain, argv[1])) {
            std::fprintf(stderr, "tz-makegrains: %s failed with %d\n", grain.file, rc);
            return 1;
        }
    }
    return 0;
}
