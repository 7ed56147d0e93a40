/*
 * Declares a CCoWidget whose area is split between two regions. fillRegion is painted in the
 * inherited colour and frameRects in frameColour. The frame rectangles are kept by Add, Remove and
 * Clear and rebuilt at Prepare, as resetFrameRects decides. Both regions are public, next to the
 * colour fields.
 */
#pragma once
// CFrameWidget: its area in one colour and a set of rectangles inside it in a second colour.
#include <cstdint>

#include "framework/widgets/core/CCoWidget.h"

constexpr uint32_t kFrameWidgetTypeCode = gFourCC("fmwg");

class CFrameWidget : public CCoWidget {
public:
    CFrameWidget();
    ~CFrameWidget() override;

    static CFrameWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kFrameWidgetTypeCode; }
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    virtual void SetFrameColour(uint32_t value, int32_t flush);
    virtual uint32_t* GetFrameColour(uint32_t* out) const;
    virtual void SetResetFrameRects(int32_t value) { resetFrameRects = value; }
    [[nodiscard]] virtual int32_t AddFrameRect(const gCRect* local, int32_t flush);
    [[nodiscard]] virtual int32_t RemoveFrameRect(const gCRect* local, int32_t flush);
    [[nodiscard]] virtual int32_t ClearFrameRects(int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // Alpha is in the top byte, as ScaledColour reads it, so the default frame is fully opaque
    // with all colour channels at zero.
    uint32_t frameColour = 0xFF000000u;
    CRegion frameRects;
    CRegion fillRegion;
    // Non-zero: Prepare empties frameRects. Zero: Prepare keeps them and removes their area from
    // the fill.
    int32_t resetFrameRects = 1;

private:
    // fillRegion becomes the local frame area.
    [[nodiscard]] int32_t FillWholeFrame();
    // Moves a rectangle's area out of one region and into the other, then invalidates it. A null
    // rectangle gives kResultBadParameter.
    [[nodiscard]] int32_t MoveArea(CRegion& from, CRegion& to, const gCRect* local, int32_t flush);
    [[nodiscard]] static int32_t PaintRegion(const CRegion& region, const gCRect& area, CImageBase* image,
                                             uint32_t value);
};
