#pragma once
// CSubPixImWidget: an image widget placed with a fractional position. It keeps the unshifted source
// and shows a copy shifted right and down by the fraction, blended between neighbouring pixels, so
// the picture can glide by less than a pixel. It is one pixel larger than its source for the spill.
#include <cstdint>

#include "framework/widgets/classes/CImWidget.h"

constexpr uint32_t kSubPixImWidgetTypeCode = gFourCC("sbwg");

class CSubPixImWidget : public CImWidget {
public:
    CSubPixImWidget();
    ~CSubPixImWidget() override;

    static CSubPixImWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CSubPixImWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kSubPixImWidgetTypeCode; }
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override;
    [[nodiscard]] int32_t SetPosition(int32_t x, int32_t y, int32_t flush) override;
    [[nodiscard]] int32_t SetX(int32_t x, int32_t flush) override;
    [[nodiscard]] int32_t SetY(int32_t y, int32_t flush) override;
    [[nodiscard]] int32_t MoveBy(int32_t dx, int32_t dy, int32_t flush) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t FitToImage(int32_t flush) override;
    // Takes img as the source (deleting it after scaling unless pooled); the shown picture follows at
    // the next Prepare.
    [[nodiscard]] int32_t SetImage(CImageBase* img, int32_t fit, int32_t flush) override;
    [[nodiscard]] int32_t RebuildImage() override;

    [[nodiscard]] virtual int32_t SetSubPixelPositionPoint(const float point[2], int32_t flush);
    [[nodiscard]] virtual int32_t SetSubPixelPosition(float x, float y, int32_t flush);
    [[nodiscard]] virtual int32_t SetSubPixelX(float x, int32_t flush);
    [[nodiscard]] virtual int32_t SetSubPixelY(float y, int32_t flush);
    [[nodiscard]] virtual int32_t MoveSubPixelByPoint(const float delta[2], int32_t flush);
    // Always flushes, whatever flush says.
    [[nodiscard]] virtual int32_t MoveSubPixelBy(float dx, float dy, int32_t flush);

    float positionX = 0.0f;
    float positionY = 0.0f;
    CImageBase* source = nullptr;
};
