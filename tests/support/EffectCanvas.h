#pragma once
// A stand-alone owner widget and a target image addressed in the owner's local coordinates, for
// drawing one effect at a time and reading back single pixels.
#include <cstdint>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "tests/support/WidgetTrees.h"

// Sets every pixel of a 32-bit image to pixel(x, y).
template <class Pixel>
inline void FillImage(CImage& image, Pixel pixel)
{
    CImNav nav(&image, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = pixel(x, y);
}

struct EffectCanvas {
    // An owner of w x h and a target reaching margin pixels beyond it on every side, filled with
    // background.
    EffectCanvas(int32_t w, int32_t h, int32_t margin, uint32_t background)
        : target(w + 2 * margin, h + 2 * margin), fill(background)
    {
        owner.frameRect = gCRect{0, 0, w, h};
        owner.extentRect = owner.frameRect;
        owner.shown = 1;
        target.origin = gCPoint{margin, margin};
        Clear();
    }
    void Clear()
    {
        CImNav nav(&target, nullptr);
        nav.Fill(fill);
    }
    // The pixel at owner-local (x, y).
    uint32_t At(int32_t x, int32_t y)
    {
        CImNav nav(&target, nullptr);
        return nav.Row(y + target.origin.y)[x + target.origin.x];
    }
    void Set(int32_t x, int32_t y, uint32_t v)
    {
        CImNav nav(&target, nullptr);
        nav.Row(y + target.origin.y)[x + target.origin.x] = v;
    }
    // Renders effect over the whole target at opacity.
    int32_t Render(CWidgetEffectBase& effect, uint32_t opacity)
    {
        const gCRect all{-target.origin.x, -target.origin.y, target.width - target.origin.x,
                         target.height - target.origin.y};
        return effect.Render(&all, &target, opacity);
    }
    // Attaches effect over the content at slot 0 (which prepares it).
    int32_t Attach(CWidgetEffectBase* effect) { return owner.AttachEffectOver(effect, 0, 0); }

    PaintedWidget owner;
    CImage target;
    uint32_t fill = 0;
};
