#pragma once
// The paper grain as the dab engine reads it: an 8-bit image repeated like wallpaper, walked in
// 16.16 fixed point at grainStep per cell, sampled bilinearly with 8-bit weights and scaled by the
// paper factor into the paper height under a cell.
#include <cstdint>

#include "framework/imaging/CImNav.h"

class CGrainSampler {
public:
    // False when the navigator has no pixels or no size: there is no grain to read.
    bool Set(const CImNav8* grain, int32_t paperFactor, int32_t grainStep);

    // The 16.16 coordinate of cell index i along one axis (64-bit: i x step outgrows 32 bits on
    // large canvases), wrapped into the image.
    int64_t StartX(int64_t i) const { return Wrap(i * step_, spanX_); }
    int64_t StartY(int64_t i) const { return Wrap(i * step_, spanY_); }
    void StepX(int64_t& g) const { g = Next(g, spanX_); }
    void StepY(int64_t& g) const { g = Next(g, spanY_); }

    // The two grain rows that a 16.16 row coordinate falls between, and the weight of the lower one.
    struct Rows {
        const uint8_t* upper = nullptr;
        const uint8_t* lower = nullptr;
        int32_t weight = 0;
    };
    Rows RowsAt(int64_t gy) const
    {
        const int32_t r0 = int32_t(gy >> 16);
        const int32_t r1 = r0 + 1 == height_ ? 0 : r0 + 1;
        return {pixels_ + int64_t(r0) * stride_, pixels_ + int64_t(r1) * stride_, int32_t((gy & 0xFFFF) >> 8)};
    }

    // The bilinear grey level (0..255) at column coordinate gx between the two rows.
    int32_t Level(const Rows& rows, int64_t gx) const
    {
        const int32_t c0 = int32_t(gx >> 16);
        const int32_t c1 = c0 + 1 == width_ ? 0 : c0 + 1;
        const int32_t fx = int32_t((gx & 0xFFFF) >> 8);
        const int32_t top = Lerp(rows.upper[c0], rows.upper[c1], fx);
        const int32_t bottom = Lerp(rows.lower[c0], rows.lower[c1], fx);
        return Lerp(top, bottom, rows.weight);
    }

    // The paper height of a grey level: (g x paperFactor) >> 8, with g - 255 in place of g when the
    // factor is negative (an inverted paper).
    int32_t Height(int32_t level) const
    {
        const int64_t g = factor_ < 0 ? level - 255 : level;
        return int32_t((g * factor_) >> 8);
    }

    int32_t Factor() const { return factor_; }

    static int32_t Lerp(int32_t a, int32_t b, int32_t f) { return a + (((b - a) * f) >> 8); }

private:
    static int64_t Wrap(int64_t g, int64_t span)
    {
        const int64_t r = g % span;
        return r < 0 ? r + span : r;
    }
    int64_t Next(int64_t g, int64_t span) const
    {
        g += step_;
        if (g >= span) g -= span;
        if (g >= span || g < 0) g = Wrap(g, span); // a step longer than the image, or a negative one
        return g;
    }

    const uint8_t* pixels_ = nullptr;
    int64_t stride_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int64_t spanX_ = 1;
    int64_t spanY_ = 1;
    int64_t step_ = 0;
    int64_t factor_ = 0;
};
