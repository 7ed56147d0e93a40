#pragma once
// CMaskWidget: paints its colour through an 8-bit mask whose values scale the colour's alpha. The
// mask comes from resource data, an 8-bit image list or code, or is a flat mask of the colour's alpha.
#include <cstdint>

#include "framework/shell/gCImageList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/core/CCoWidget.h"

constexpr uint32_t kMaskWidgetTypeCode = gFourCC("mkwg");

class CMaskWidget : public CCoWidget {
public:
    class CMaskWidgetDataHolder : public CImWidget::CImWidgetDataHolder {};

    CMaskWidget();
    ~CMaskWidget() override;

    static CMaskWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CMaskWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kMaskWidgetTypeCode; }
    [[nodiscard]] int32_t SetSizePoint(gCPoint size, int32_t flush) override { return SetSize(size.x, size.y, flush); }
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override;
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* target, int32_t alpha) override;
    int32_t HitTest(const gCPoint* local) override;
    [[nodiscard]] int32_t BuildMask(CImageBase* mask8) override;
    [[nodiscard]] int32_t PrepareEffect(CWidgetEffectBase* effect, int32_t flush) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    [[nodiscard]] virtual int32_t FitToImage(int32_t flush);
    [[nodiscard]] virtual int32_t SelectListImage(int32_t index, int32_t fit, int32_t flush);
    // Takes img (deleting it after scaling unless pooled); on failure img stays the caller's.
    [[nodiscard]] virtual int32_t SetImage(CImageBase* img, int32_t fit, int32_t flush);
    [[nodiscard]] virtual int32_t SetImageList(gCImageList8* list);
    [[nodiscard]] virtual int32_t NextListImage(int32_t fit, int32_t flush);
    [[nodiscard]] virtual int32_t RebuildImage();
    [[nodiscard]] virtual int32_t CompressImage();
    [[nodiscard]] virtual int32_t DecompressImage();
    virtual CImageBase* GetImage() const { return mask; }
    virtual int32_t GetListIndex() const { return maskList ? maskList->current : 0; }
    virtual gCImageList8* GetImageList() const { return maskList; }
    virtual int32_t GetScaleToFit() const { return scaleToFit; }
    virtual void SetScaleToFit(int32_t value) { scaleToFit = value; }
    virtual int32_t IsImageCompressed() const;
    [[nodiscard]] virtual int32_t RefreshEffects(int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    CImageBase* mask = nullptr;
    gCImageList8* maskList = nullptr;
    int32_t scaleToFit = 0;

protected:
    [[nodiscard]] int32_t LoadContent(const CMaskWidgetDataHolder& holder, gCStream* file);

    // Mask values x .. x + n - 1 of row y into out; the span must lie inside the mask. False when
    // the mask cannot be read.
    bool MaskRow(int32_t x, int32_t y, int32_t n, uint8_t* out) const;
    // The mask's extent (of its run-length copy when compressed); empty without a mask.
    gCRect MaskRect() const;
};
