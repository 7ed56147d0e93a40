#pragma once
// What reads of outside data size their decode budgets (platform::DecodeBudget) from: the work a
// sound image of a given size needs, and a budget a road opens for itself unless the read around it
// has opened one already.
#include <algorithm>
#include <cstdint>

#include "framework/platform/DecodeBudget.h"
#include "framework/platform/ImageCodecs.h"

// The scans a sound image may walk its pixels in. Encoders of progressive JPEG write about ten, a
// PNG is walked once (its interlace passes together cover each pixel once); room is left for more.
constexpr int32_t kSoundImageScans = 16;

// The pixels of width x height with the sides rounded up to the 16-pixel tiles decoders may work in:
// what one walk over such an image may cost. A header may give sides up to 2^31 - 1, which no decoder
// takes: a side is counted as at most kCodecMaxPixels, so that no product of walks overflows.
constexpr int64_t gTiledPixels(int64_t width, int64_t height)
{
    const auto tiled = [](int64_t side) {
        return side < 1 ? int64_t(0) : (std::min(side, platform::kCodecMaxPixels) + 15) / 16 * 16;
    };
    return tiled(width) * tiled(height);
}

// The least a sound image's budget holds, whatever its size: a small picture may come in tiles far
// larger than itself (a 100 x 100 image in 256 x 256 tiles, as common tools write it), and a decoder
// walks and charges the whole grid, raw bytes and all. Four 64-megapixel walks' worth, under a second.
constexpr int64_t kLeastSoundDecodeWork = int64_t(1) << 26;

// The most work a sound image of width x height needs: its tiled pixels once for every scan, and never
// less than kLeastSoundDecodeWork.
constexpr int64_t gSoundDecodeWork(int64_t width, int64_t height)
{
    const int64_t walks = kSoundImageScans * gTiledPixels(width, height);
    return walks > kLeastSoundDecodeWork ? walks : kLeastSoundDecodeWork;
}

// The whole walks over a width x height image that gSoundDecodeWork holds.
constexpr int64_t gSoundDecodeWalks(int64_t width, int64_t height)
{
    const int64_t pixels = gTiledPixels(width, height);
    return pixels > 0 ? gSoundDecodeWork(width, height) / pixels : 0;
}
