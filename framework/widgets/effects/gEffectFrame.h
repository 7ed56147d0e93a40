#pragma once
// Steps the effect classes share: the area most effects cover
// (the owner's own rectangle in its local coordinates), the owner's new preparation after a shape
// setting, and colour settings that keep the stored alpha.
#include <cstdint>

class CImage;
class CWidgetEffectBase;

// Sets the effect's rect to (0, 0, w, h) of its owner when the owner's rectangle is not empty;
// leaves it as it was otherwise or without an owner. Returns 0.
int32_t gPrepareEffectFrame(CWidgetEffectBase* effect);
// The same after dropping an image shaped for the old size.
int32_t gPrepareShapedEffectFrame(CWidgetEffectBase* effect, CImage*& shaped);
// Has the owner prepare the effect again, passing update; its result, or 0 without an owner.
int32_t gReprepareEffect(CWidgetEffectBase* effect, int32_t update);

// stored with red, green and blue replaced by those of value.
constexpr uint32_t gKeepAlpha(uint32_t stored, uint32_t value)
{
    return (stored & 0xFF000000u) | (value & 0x00FFFFFFu);
}
