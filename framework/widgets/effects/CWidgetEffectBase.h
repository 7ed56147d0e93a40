#pragma once
// CWidgetEffectBase: a decoration a widget draws with its own content (a shadow, a glow, a cutout, a
// gradient, a border, a texture). It knows its owner widget, the area it covers in the owner's local
// coordinates, its opacity, where it is hidden, and the group the owner keeps it in.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCRect.h"
#include "framework/core/gFourCC.h"
#include "framework/widgets/core/CRegion.h"

class CImageBase;
class CWidget;
class gCStream;

// The three groups of effect places of a widget.
enum eEffectGroup : int32_t { kEffectUnder = 0, kEffectOver = 1, kEffectOverlay = 2 };

constexpr uint32_t kEffectBaseTypeCode = gFourCC("wgfx");

class CWidgetEffectBase : public gCBaseObject {
public:
    CWidgetEffectBase() = default;
    virtual ~CWidgetEffectBase() = default;
    CWidgetEffectBase(const CWidgetEffectBase&) = delete;
    CWidgetEffectBase& operator=(const CWidgetEffectBase&) = delete;

    virtual uint32_t GetTypeCode() const { return kEffectBaseTypeCode; }
    // Draws the part of the effect inside area (owner-local) into target; opacity already combines
    // the effect's and the owner's.
    [[nodiscard]] virtual int32_t Render(const gCRect* area, CImageBase* target, uint32_t opacity) = 0;
    [[nodiscard]] virtual int32_t PreRender(const gCRect* area, CImageBase* target, uint32_t opacity) { return 0; }
    [[nodiscard]] virtual int32_t PrepareFromImage(CImageBase* image) = 0;
    [[nodiscard]] virtual int32_t Prepare() = 0;
    [[nodiscard]] virtual int32_t OnOwnerChanged(CWidget* changed, const gCRect* rect) { return 0; }
    virtual void SetGroup(int32_t value) { group = value; }
    virtual int32_t GetGroup() const { return group; }
    virtual void SetOpacityForward(int32_t value, int32_t update) { (void)SetOpacity(value, update); }
    virtual int32_t GetOpacity() const { return opacity; }
    // Stores the opacity and has the owner repaint its whole area.
    virtual int32_t SetOpacity(int32_t value, int32_t update);

    // Shows the whole effect again.
    void Invalidate(int32_t update);
    // Hides the effect inside rect (owner-local) and repaints there. 0, or 5 when the hidden region
    // cannot grow.
    [[nodiscard]] int32_t InvalidateRect(const gCRect& rect, int32_t update);

    // The effect factory for the effect items of a widget data block; null on failure (reported).
    static CWidgetEffectBase* CreateFromChunk(uint32_t chunkCode, CWidget* owner, gCStream* stream);

    CWidget* owner = nullptr;
    gCRect rect{};
    int32_t opacity = 255;
    CRegion hiddenRegion;
    int32_t group = kEffectUnder;
};
