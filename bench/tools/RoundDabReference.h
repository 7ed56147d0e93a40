#pragma once
// A deliberately simple round-dab engine, the yardstick the painting tools' per-cell routines are
// measured against: straight RGBA8 pixels, a quadratic falloff from the centre, one source-over blend
// per covered pixel, no grain, no head, no tiles. Include it in a tool's benchmark and report its
// pixels per second beside the tool's cells per second on the same machine and core.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class CRoundDabReference {
public:
    CRoundDabReference(int32_t width, int32_t height)
        : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 0xFFFFFFFFu)
    {
    }

    // Lays one dab and returns the number of pixels it covered.
    int64_t Dab(float cx, float cy, float radius, uint32_t colour, int32_t opacity)
    {
        const int32_t x0 = std::max(0, int32_t(std::floor(cx - radius)));
        const int32_t y0 = std::max(0, int32_t(std::floor(cy - radius)));
        const int32_t x1 = std::min(width_ - 1, int32_t(std::ceil(cx + radius)));
        const int32_t y1 = std::min(height_ - 1, int32_t(std::ceil(cy + radius)));
        const float r2 = radius * radius;
        const float scale = float(opacity) / r2;
        const int32_t sr = int32_t(colour & 0xFF), sg = int32_t(colour >> 8 & 0xFF);
        const int32_t sb = int32_t(colour >> 16 & 0xFF), sa = int32_t(colour >> 24);
        int64_t covered = 0;
        for (int32_t y = y0; y <= y1; ++y) {
            const float dy = float(y) + 0.5f - cy;
            uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
            for (int32_t x = x0; x <= x1; ++x) {
                const float dx = float(x) + 0.5f - cx;
                const float d2 = dx * dx + dy * dy;
                if (d2 >= r2) continue;
                const int32_t a = int32_t((r2 - d2) * scale); // 0..opacity
                const uint32_t d = row[x];
                const int32_t dr = int32_t(d & 0xFF), dg = int32_t(d >> 8 & 0xFF);
                const int32_t db = int32_t(d >> 16 & 0xFF), da = int32_t(d >> 24);
                const uint32_t r = uint32_t(dr + (sr - dr) * a / 255);
                const uint32_t g = uint32_t(dg + (sg - dg) * a / 255);
                const uint32_t b = uint32_t(db + (sb - db) * a / 255);
                const uint32_t al = uint32_t(da + (sa - da) * a / 255);
                row[x] = r | g << 8 | b << 16 | al << 24;
                ++covered;
            }
        }
        return covered;
    }

    // A straight stroke of `length` pixels across the middle of the picture, dabs a quarter of the
    // radius apart (at least one pixel); returns the pixels covered, overlaps counted each time.
    int64_t Stroke(float length, float radius, uint32_t colour, int32_t opacity)
    {
        const float spacing = std::max(1.0f, radius * 0.25f);
        // Centres on pixel centres, so that a half-pixel radius still covers one pixel.
        const float x0 = 0.5f * (float(width_) - length) + 0.5f, y = 0.5f * float(height_) + 0.5f;
        int64_t covered = 0;
        for (float t = 0.0f; t <= length; t += spacing)
            covered += Dab(x0 + t, y, radius, colour, opacity);
        return covered;
    }

    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};
