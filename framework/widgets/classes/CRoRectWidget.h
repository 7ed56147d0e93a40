#pragma once
// CRoRectWidget: an image widget whose image is generated rather than loaded: a rectangle in the
// widget's colour with an optional border band of fractional width, an optional thicker top band
// (a title bar) and rounded corners, every edge anti-aliased over one pixel. A rounded image is kept
// in run-length form so that large panels cost little memory.
#include <cstdint>

#include "framework/widgets/classes/CImWidget.h"

constexpr uint32_t kRoRectWidgetTypeCode = gFourCC("rrwg");

// Which corners are rounded.
enum eRoRectCorner : uint32_t {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 8,
    kCornersAll = 15,
};

class CRoRectWidget : public CImWidget {
public:
    CRoRectWidget();
    ~CRoRectWidget() override;

    static CRoRectWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CRoRectWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kRoRectWidgetTypeCode; }
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    // The image is always generated: these accept nothing (an image passed in stays the caller's).
    [[nodiscard]] int32_t SelectListImage(int32_t index, int32_t fit, int32_t flush) override;
    [[nodiscard]] int32_t SetImage(CImageBase* img, int32_t fit, int32_t flush) override;
    [[nodiscard]] int32_t SetImageList(gCImageList* list) override;
    [[nodiscard]] int32_t NextListImage(int32_t fit, int32_t flush) override;
    [[nodiscard]] int32_t RebuildImage() override;

    virtual float GetRadius() const { return radius; }
    [[nodiscard]] virtual int32_t SetRadius(float value, int32_t rebuild, int32_t flush);
    virtual float GetBorderWidth() const { return borderWidth; }
    [[nodiscard]] virtual int32_t SetBorderWidth(float value, int32_t rebuild, int32_t flush);
    virtual float GetTitleBarHeight() const { return titleBarHeight; }
    [[nodiscard]] virtual int32_t SetTitleBarHeight(float value, int32_t rebuild, int32_t flush);
    virtual uint32_t* GetBorderColour(uint32_t* out) const;
    [[nodiscard]] virtual int32_t SetBorderColour(uint32_t value, int32_t rebuild, int32_t flush);
    virtual uint32_t GetCornerMask() const { return cornerMask; }
    [[nodiscard]] virtual int32_t SetCornerMask(uint32_t value, int32_t rebuild, int32_t flush);
    [[nodiscard]] virtual int32_t SetCorners(uint32_t bits, int32_t rebuild, int32_t flush);
    [[nodiscard]] virtual int32_t ClearCorners(uint32_t bits, int32_t rebuild, int32_t flush);
    [[nodiscard]] virtual int32_t SetFillColour(uint32_t value, int32_t rebuild, int32_t flush);

    // With rebuild: a fresh image of the widget's size and its effects; then a redraw when shown.
    [[nodiscard]] int32_t Rebuild(int32_t rebuild, int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    float radius = 20.0f;
    float borderWidth = 0.0f;
    float titleBarHeight = 0.0f;
    uint32_t borderColour = 0xFF000000u;
    uint32_t cornerMask = kCornersAll;

private:
    template <typename T>
    [[nodiscard]] int32_t Store(T& field, T value, int32_t rebuild, int32_t flush)
    {
        field = value;
        return Rebuild(rebuild, flush);
    }
};
