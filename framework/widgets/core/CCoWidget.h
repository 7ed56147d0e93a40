#pragma once
// CCoWidget: a rectangle filled with one colour, optionally through a blend mode, that can carry
// effects read from its resource data. The base of every content widget.
#include <cstdint>

#include "framework/widgets/core/CWidget.h"

constexpr uint32_t kCoWidgetTypeCode = gFourCC("cowg");

class CCoWidget : public CWidget {
public:
    CCoWidget();
    ~CCoWidget() override;

    static CCoWidget* CreateByID(int32_t id, gCStream* file, gCResIndex* index);
    static CCoWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kCoWidgetTypeCode; }
    int32_t HitTest(const gCPoint* local) override;
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t BuildMask(CImageBase* mask) override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    virtual void SetColour(uint32_t value, int32_t flush);
    virtual uint32_t* GetColour(uint32_t* out) const;
    virtual int32_t GetBlendMode() const { return blendMode; }
    virtual int32_t SetBlendMode(int32_t mode, int32_t flush);

    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // The colour painted with alpha a: its alpha scaled by (a + 1) / 256, forced opaque when the
    // widget is opaque.
    uint32_t ScaledColour(uint32_t value, int32_t alpha) const;

    uint32_t colour = 0xFFFFFFFFu;
    int32_t blendMode = 0;
};
