#include "thumbnails/tzthumb/gThumbBadge.h"

#include <array>
#include <cstddef>

namespace {

using Badge = std::array<uint32_t, std::size_t(kThumbBadgeSide) * kThumbBadgeSide>;

Badge Draw()
{
    constexpr int32_t n = kThumbBadgeSide;
    constexpr uint32_t kFrame = 0xFF3A2A1Eu;
    constexpr uint32_t kWood = 0xFFE7C58Bu;
    constexpr uint32_t kDabs[3] = {0xFFD8342Cu, 0xFF2F6FD0u, 0xFFF2C230u};
    constexpr uint32_t kHandle = 0xFF5B3A1Au;
    constexpr uint32_t kTip = 0xFF1E8A4Cu;
    Badge pixels{};
    for (int32_t y = 0; y < n; ++y) {
        for (int32_t x = 0; x < n; ++x) {
            // A rounded square: the corners cut by one pixel, a dark frame, a wooden palette inside.
            const bool corner = (x == 0 || x == n - 1) && (y == 0 || y == n - 1);
            const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            pixels[size_t(y * n + x)] = corner ? 0xFFFFFFFFu : edge ? kFrame : kWood;
        }
    }
    // Three dabs of paint, 3 x 3 each, along the top.
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t y = 3; y < 6; ++y)
            for (int32_t x = 3 + d * 4; x < 6 + d * 4; ++x) pixels[size_t(y * n + x)] = kDabs[d];
    // A brush from the bottom left to the middle: a handle two pixels thick ending in a green tip.
    for (int32_t t = 0; t < 9; ++t) {
        const int32_t x = 3 + t;
        const int32_t y = 14 - t;
        const uint32_t colour = t >= 7 ? kTip : kHandle;
        pixels[size_t(y * n + x)] = colour;
        pixels[size_t(y * n + x + 1)] = colour;
    }
    return pixels;
}

} // namespace

const uint32_t* gThumbBadgePixels()
{
    static const Badge badge = Draw();
    return badge.data();
}
