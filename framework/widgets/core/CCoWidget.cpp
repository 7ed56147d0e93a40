/*
 * Paints a widget as one flat colour over a local rectangle. ScaledColour first turns the widget
 * colour and the draw alpha into the colour actually used. Draw then either passes that colour to
 * FillRect, which stores it directly or blends it through the global pixel procedure, or runs the
 * blend function picked by blendMode on every pixel. BuildMask writes the colour's alpha, or full
 * opacity, into an 8-bit mask. ReadChunk reads the colr value, creates effects for the listed
 * effect codes, and hands every other code to CWidget.
 */
#include "framework/widgets/core/CCoWidget.h"

#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImageBase.h"
#include "framework/imaging/gBlendFunction.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

CCoWidget::CCoWidget() { SetTypeCode(kCoWidgetTypeCode); }
CCoWidget::~CCoWidget() = default;

CCoWidget* CCoWidget::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    return MakeByID<CCoWidget>(id, file, index);
}

CCoWidget* CCoWidget::CreateByName(const gCString* name, gCStream* file, gCResIndex* index)
{
    return MakeByName<CCoWidget>(name, file, index);
}

// The point is ignored. The whole widget is hit exactly when opacity reaches opaqueThreshold.
int32_t CCoWidget::HitTest(const gCPoint* local) { return opacity >= opaqueThreshold; }

uint32_t CCoWidget::ScaledColour(uint32_t value, int32_t alpha) const
{
    // The top byte of value >> 8 is the colour's alpha, so product >> 24 is alpha × (a + 1) / 256,
    // and the RGB bits only add below the cut. With a = 255, an alpha of 0xFF stays 0xFF. With a =
    // 127 it becomes 0x7F.
    const uint32_t product = (value >> 8) * uint32_t(alpha + 1);
    uint32_t top = product >> 24;
    // The opaque flag overrides both the colour's alpha and the draw alpha.
    if (opaque) top = 0xFF;
    return (value & 0x00FFFFFFu) | top << 24;
}

int32_t CCoWidget::FillRect(const gCRect* local, CImageBase* image, uint32_t value)
{
    CImNav nav(image, local);
    // A null first row means the pixels cannot be reached, reported as kResultNoMemory.
    if (!nav.Row(0)) return kResultNoMemory;
    // A colour with alpha 0xFF simply replaces the pixels. Any lower alpha goes through BlendRow,
    // one row at a time.
    if (value >> 24 == 0xFF) {
        nav.Fill(value);
        return kResultSuccess;
    }
    for (int32_t y = 0; y < nav.height; ++y) BlendRow(nav.Row(y), nav.width, value);
    return kResultSuccess;
}

void CCoWidget::BlendRow(uint32_t* row, int32_t count, uint32_t value)
{
    // The usual procedure is inlined; a swapped-in one (a transparent capture) is called per pixel.
    if (gPixelProc == gMixPixel) {
        const uint32_t a = value >> 24;
        for (int32_t x = 0; x < count; ++x) row[x] = gMixRule(row[x], a, value);
        return;
    }
    for (int32_t x = 0; x < count; ++x) gPixelProc(row + x, value);
}

int32_t CCoWidget::Draw(const gCRect* local, CImageBase* image, int32_t alpha)
{
    // Alpha 0 draws nothing and still succeeds.
    if (alpha == 0) return kResultSuccess;
    const uint32_t d = ScaledColour(colour, alpha);
    // blendMode 0 means no blend function. A null result from gGetBlendFunction also falls back to
    // FillRect.
    const gWidgetBlendProc blend = blendMode != 0 ? gGetBlendFunction(blendMode) : nullptr;
    if (!blend) return FillRect(local, image, d);
    CImNav nav(image, local);
    if (!nav.Row(0)) return kResultNoMemory;
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* row = nav.Row(y);
        // The blend function gets the destination pixel's address, the scaled colour and the
        // pixel's current value.
        for (int32_t x = 0; x < nav.width; ++x) blend(row + x, d, row[x]);
    }
    return kResultSuccess;
}

int32_t CCoWidget::BuildMask(CImageBase* mask)
{
    // A null, unallocated or compressed mask is left untouched, and the call still reports
    // success.
    if (!mask || !mask->allocated || mask->IsCompressed()) return kResultSuccess;
    const gCRect area{0, 0, GetWidth(), GetHeight()};
    CImNav8 nav(mask, &area);
    if (!nav.pixels) return kResultNoMemory;
    // The whole widget area gets one mask byte: 0xFF when opaque, else the unscaled alpha of
    // colour.
    nav.Fill(opaque ? 0xFF : uint8_t(colour >> 24));
    return kResultSuccess;
}

// ChangePainted redraws only when the colour actually changes. A non-zero flush flushes even when
// it does not.
void CCoWidget::SetColour(uint32_t value, int32_t flush) { ChangePainted(colour, value, flush); }

uint32_t* CCoWidget::GetColour(uint32_t* out) const
{
    *out = colour;
    return out;
}

// Always succeeds, whether or not the mode changed.
int32_t CCoWidget::SetBlendMode(int32_t mode, int32_t flush)
{
    ChangePainted(blendMode, mode, flush);
    return kResultSuccess;
}

int32_t CCoWidget::ReadValue(gCStream* block, uint32_t* out) { return block->ReadUInt32(out); }
int32_t CCoWidget::ReadValue(gCStream* block, int32_t* out) { return block->ReadInt32(out); }
int32_t CCoWidget::ReadValue(gCStream* block, float* out) { return block->ReadFloat(out); }

namespace {

// The effect items and the text reported when the factory cannot make one.
struct EffectChunk {
    uint32_t code;
    const char* failure;
};
constexpr EffectChunk kEffectChunks[] = {
    {gFourCC("brde"), "Widget border effect failed."},  {gFourCC("ctot"), "Widget cutout effect failed."},
    {gFourCC("glow"), "Widget glow effect failed."},    {gFourCC("grdf"), "Widget gradient effect failed."},
    {gFourCC("shad"), "Widget shadow effect failed."},
};

} // namespace

int32_t CCoWidget::ReadFromStream(gCStream* file) { return ReadBlockAs<CCoWidget>(file); }

int32_t CCoWidget::ReadChunk(uint32_t code, gCStream* block, CWidgetDataHolder* holder)
{
    // The colr value is written straight into colour, without the redraw that SetColour would do.
    if (code == gFourCC("colr")) return ReadChunkValue(block, &colour, "CoWidget colr.");
    for (const EffectChunk& effect : kEffectChunks) {
        if (code != effect.code) continue;
        // When the factory fails, the effect's own text is reported with kResultCreateFailed, but
        // the caller receives kResultResourceRead.
        if (!CWidgetEffectBase::CreateFromChunk(code, this, block)) {
            gReportError(kResultCreateFailed, effect.failure);
            return kResultResourceRead;
        }
        return kResultSuccess;
    }
    // Any code not handled above, including unknown ones, is left to CWidget.
    return CWidget::ReadChunk(code, block, holder);
}
