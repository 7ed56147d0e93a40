#pragma once
// CTZ2DiscWidget: the common part of the generated discs of the dial and the radial selector. The
// picture is rebuilt lazily: a change only marks it out of date and asks for a redraw, and the next
// drawing rebuilds it once.
#include <cstdint>

#include <algorithm>

#include "app/ui/panes/gDiscPixel.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/widgets/classes/CImWidget.h"

class CTZ2DiscWidget : public CImWidget {
public:
    CTZ2DiscWidget() = default;
    ~CTZ2DiscWidget() override = default;

    // Rebuilds the picture first when it is out of date.
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* target, int32_t alpha) override;

    int32_t dirty = 1;

protected:
    // Marks the picture out of date and asks for a redraw (flush passed on).
    void Changed(int32_t flush);

    // The radius of the disc in a w x h picture, two pixels inside its edges.
    static float DiscRadius(int32_t w, int32_t h) { return float(std::min(w, h)) / 2.0f - 2.0f; }

    // Renders the picture: pixels outside the disc and its rim are cleared, every other one takes the
    // colour colourAt gives for its sample, with the alpha scaled by its coverage. Marks the picture
    // up to date; 5 when the image cannot be locked.
    template <class ColourAt>
    [[nodiscard]] int32_t RenderDisc(ColourAt&& colourAt)
    {
        if (!image) return kResultSuccess;
        CImNav nav(image, nullptr);
        if (!nav.Row(0)) return kResultNoMemory;
        const int32_t w = nav.width, h = nav.height;
        const float r = DiscRadius(w, h);
        for (int32_t i = 0; i < h; ++i) {
            uint32_t* row = nav.Row(i);
            for (int32_t j = 0; j < w; ++j) {
                const discpixel::Sample s = discpixel::At(j, i, float(w) / 2.0f, float(h) / 2.0f, r);
                row[j] = s.inside ? discpixel::ScaleAlpha(colourAt(s), s.coverage) : 0;
            }
        }
        dirty = 0;
        return kResultSuccess;
    }
};
