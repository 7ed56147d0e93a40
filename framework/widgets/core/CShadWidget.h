/*
 * Declares a shadow widget built on CCoWidget, set up by a bit set of eShadowSide sides and a
 * radius, which BuildProfiles turns into a horizontal and a vertical float profile. Each setter
 * takes a flush argument like the CWidget setters. It loads through its own ReadChunk,
 * CreateByName and ReadFromStream, and reports its own type code.
 */
#pragma once
// CShadWidget: a soft shadow whose alpha falls off towards chosen sides with a Gaussian profile.
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/widgets/core/CCoWidget.h"

// GetTypeCode returns this code, so IsPlain is false for a shadow widget and the base class
// handles it as a painting widget rather than a plain container.
constexpr uint32_t kShadWidgetTypeCode = gFourCC("shwg");

// Sides towards which the shadow fades.
enum eShadowSide : uint32_t { kShadowTop = 1, kShadowBottom = 2, kShadowLeft = 4, kShadowRight = 8 };

class CShadWidget : public CCoWidget {
public:
    CShadWidget();
    ~CShadWidget() override;

    static CShadWidget* CreateByName(const gCString* name, gCStream* file, gCResIndex* index);

    uint32_t GetTypeCode() const override { return kShadWidgetTypeCode; }
    [[nodiscard]] int32_t Draw(const gCRect* local, CImageBase* image, int32_t alpha) override;
    [[nodiscard]] int32_t Prepare() override;
    [[nodiscard]] int32_t ReadFromStream(gCStream* file) override;

    virtual uint32_t GetSides() const { return sides; }
    virtual void SetSides(uint32_t value, int32_t flush);
    virtual void AddSides(uint32_t bits, int32_t flush);
    virtual void RemoveSides(uint32_t bits, int32_t flush);
    virtual float GetRadius() const { return radius; }
    virtual void SetRadius(float value, int32_t flush);
    [[nodiscard]] virtual int32_t BuildProfiles();

    // This class's chunk parser: codes it does not know go on to the base class's parser.
    [[nodiscard]] int32_t ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder);

    // Holds eShadowSide bits combined with OR; a new widget fades towards the bottom only.
    uint32_t sides = kShadowBottom;
    CMemBlockT<float> horizontalProfile;
    CMemBlockT<float> verticalProfile;
    int32_t profilesStale = 1;
    float radius = -1.0f;
};
