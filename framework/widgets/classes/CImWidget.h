#pragma once
// CImWidget: a widget whose content is a 32-bit image: taken from resource data (possibly shared
// through the application's image pool), chosen from an image list, set by code, or generated as a
// solid image of the widget's colour. It hit-tests by pixel alpha, can keep its image in run-length
// form and still draw from it, cross-fades between two images, and shapes its effects from the image.
#include <cstdint>

#include "framework/core/gCString.h"
#include "framework/shell/gCImageList.h"
#include "framework/widgets/core/CCoWidget.h"

class CImage;

constexpr uint32_t kImWidgetTypeCode = gFourCC("imwg");

class CImWidget : public CCoWidget {
public:
    class CImWidgetDataHolder : public CWidgetDataHolder {
    public:
        int32_t listIndex = 0;
        gCString imageName;
        gCString imageListName;
        int32_t shared = 0;
        int32_t sizeToImage = 0;
    };

    CImWidget();
    ~CImWidget() override;

    static CImWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CImWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kImWidgetTypeCode; }
    [[nodiscard]] int32_t SetSizePoint(gCPoint size, int32_t flush) override { return SetSize(size.x, size.y, flush); }
    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override;
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* target, int32_t alpha) override;
    int32_t HitTest(const gCPoint* local) override;
    int32_t HitTestDeep(const gCPoint* local) override;
    [[nodiscard]] int32_t BuildMask(CImageBase* mask) override;
    [[nodiscard]] int32_t PrepareEffect(CWidgetEffectBase* effect, int32_t flush) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    [[nodiscard]] virtual int32_t FitToImage(int32_t flush);
    [[nodiscard]] virtual int32_t SelectListImage(int32_t index, int32_t fit, int32_t flush);
    // Takes img (deleting it after scaling unless pooled); on failure img stays the caller's.
    [[nodiscard]] virtual int32_t SetImage(CImageBase* img, int32_t fit, int32_t flush);
    [[nodiscard]] virtual int32_t SetImageList(gCImageList* list);
    [[nodiscard]] virtual int32_t NextListImage(int32_t fit, int32_t flush);
    [[nodiscard]] virtual int32_t RebuildImage();
    [[nodiscard]] virtual int32_t CompressImage();
    [[nodiscard]] virtual int32_t DecompressImage();
    [[nodiscard]] virtual int32_t BlendListImages(int32_t ia, int32_t ib, float fraction, int32_t refresh,
                                                  int32_t flush);
    [[nodiscard]] virtual int32_t BlendImages(CImageBase* a, CImageBase* b, float fraction, int32_t refresh,
                                              int32_t flush);
    virtual CImageBase* GetImage() const { return image; }
    virtual int32_t GetListIndex() const { return imageList ? listIndex : 0; }
    virtual gCImageList* GetImageList() const { return imageList; }
    virtual int32_t GetScaleToFit() const { return scaleToFit; }
    virtual void SetScaleToFit(int32_t value) { scaleToFit = value; }
    virtual int32_t IsImageCompressed() const;
    [[nodiscard]] virtual int32_t RefreshEffects(int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // The premultiplied mix of p (m = 0) and q (m = 255).
    static uint32_t CrossFade(uint32_t p, uint32_t q, int32_t m);

    CImageBase* image = nullptr;
    gCImageList* imageList = nullptr;
    int32_t listIndex = 0;
    int32_t scaleToFit = 0;

protected:
    // The steps after the data block: takes the image or list the holder names.
    [[nodiscard]] int32_t LoadContent(const CImWidgetDataHolder& holder, gCStream* file);

private:
    // The run-length copy of a compressed image, else null.
    CImage* CompressedImage() const;
    // The image pixel at a local point, or nothing (false) outside the image or without access.
    bool PixelAt(int32_t x, int32_t y, uint32_t* out) const;
};
