/*
 * Creates widget effects from the items of a widget data block. CreateFromChunk picks the effect
 * class by its four-character chunk code and, for every kind but the texture, reads a layer word
 * and then that kind's fields in a fixed order through ItemReader, passing each value to the
 * effect's setters without a repaint. After the first failed read the reader reports once and
 * refuses every later read, and the effect is discarded. The effect is then attached under, over
 * or as an overlay at the place given by layer; any failure deletes it and returns null.
 */
#include <bit>

#include "framework/core/gCPoint.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/core/gWidgetBlockRead.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "framework/widgets/effects/CWidgetEffectBorder.h"
#include "framework/widgets/effects/CWidgetEffectCutout.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "framework/widgets/effects/CWidgetEffectTexture.h"

namespace {

// Reads the fields of one effect item; the first failed read is reported with the stream's code and
// the field's text, and every later read is skipped.
class ItemReader {
public:
    explicit ItemReader(gCStream* stream) : stream_(stream) {}

    bool Int(int32_t& value, const char* text)
    {
        uint32_t word = 0;
        if (!UInt(word, text)) return false;
        value = int32_t(word);
        return true;
    }
    // Int and Float reuse this word read: Float takes the word's bits as a float rather than
    // converting its value.
    bool UInt(uint32_t& value, const char* text) { return !failed_ && Check(gReadBlockWord(stream_, &value), text); }
    bool Float(float& value, const char* text)
    {
        uint32_t word = 0;
        if (!UInt(word, text)) return false;
        value = std::bit_cast<float>(word);
        return true;
    }
    bool Failed() const { return failed_; }

private:
    // Only the first non-zero code is reported; failed_ never clears afterwards.
    bool Check(int32_t rc, const char* text)
    {
        if (failed_) return false;
        if (rc) {
            gReportError(rc, text);
            failed_ = true;
        }
        return !failed_;
    }

    gCStream* stream_ = nullptr;
    bool failed_ = false;
};

// The texts of the fields shared by the shadow and the glow.
struct ShadowTexts {
    const char* colour;
    const char* radius;
    const char* xOffset;
    const char* yOffset;
    const char* opacity;
    const char* clip;
    const char* overlay;
};

// These texts only label error reports, so one reader serves both the shadow and the glow.
constexpr ShadowTexts kShadowTexts = {"Shadow colour.",  "Shadow Radius.",          "Shadow XOff.",   "Shadow YOff.",
                                      "Shadow Opacity.", "Shadow Clip to Widget.", "Shadow Overlay."};
constexpr ShadowTexts kGlowTexts = {"Glow colour.",  "Glow Radius.",          "Glow XOff.",   "Glow YOff.",
                                    "Glow Opacity.", "Glow Clip to Widget.", "Glow Overlay."};

void ReadShadow(ItemReader& in, CWidgetEffectShadow* effect, const ShadowTexts& texts, int32_t& overlay)
{
    uint32_t colour = 0;
    float radius = 0.0f;
    gCPoint offset{};
    int32_t opacity = 0;
    int32_t clip = 0;
    // Setters get update 0, so loading causes no repaint; a field that fails to read leaves the
    // effect's default and stops every later field.
    if (in.UInt(colour, texts.colour)) (void)effect->SetColour(colour, 0);
    if (in.Float(radius, texts.radius)) (void)effect->SetRadius(radius, 0);
    // The offset is applied only when both coordinates read.
    if (in.Int(offset.x, texts.xOffset) && in.Int(offset.y, texts.yOffset)) (void)effect->SetOffset(offset, 0);
    if (in.Int(opacity, texts.opacity)) (void)effect->SetOpacity(opacity, 0);
    if (in.Int(clip, texts.clip)) {
        // 0 none, 1 clip to the widget, 2 keep out of it; other values leave both as they are.
        if (clip >= 0 && clip <= 2) {
            (void)effect->SetClipToWidget(clip == 1, 0);
            (void)effect->SetKeepOutside(clip == 2, 0);
        }
    }
    (void)in.Int(overlay, texts.overlay);
}

void ReadCutout(ItemReader& in, CWidgetEffectCutout* effect, int32_t& overlay)
{
    uint32_t colour = 0;
    float radius = 0.0f;
    gCPoint offset{};
    int32_t opacity = 0;
    if (in.UInt(colour, "Cutout colour.")) (void)effect->SetColour(colour, 0);
    if (in.Float(radius, "Cutout Radius.")) (void)effect->SetRadius(radius, 0);
    if (in.Int(offset.x, "Cutout XOff.") && in.Int(offset.y, "Cutout YOff.")) (void)effect->SetOffset(offset, 0);
    if (in.Int(opacity, "Cutout Opacity.")) (void)effect->SetOpacity(opacity, 0);
    (void)in.Int(overlay, "Cutout Overlay.");
}

// The dash pattern of a border edge style; unknown styles are solid.
uint32_t BorderPattern(int32_t style)
{
    // Bits are read from the top one down: style 2, 0xCCCCCCCC, draws two pixels and skips two;
    // style 3 draws four and skips four.
    switch (style) {
    case 1: return 0x55555555u;
    case 2: return 0xCCCCCCCCu;
    case 3: return 0xF0F0F0F0u;
    case 4: return 0xFCCCFCCCu;
    default: return kBorderSolid;
    }
}

void ReadBorder(ItemReader& in, CWidgetEffectBorder* effect, int32_t& overlay)
{
    struct Edge {
        uint32_t mask;
        const char* colourText;
        const char* activeText;
    };
    // Stored in this order: top, left, right, bottom.
    static constexpr Edge kEdges[] = {
        {kBorderTop, "Border top colour.", "Border top edge active."},
        {kBorderLeft, "Border left colour.", "Border left edge active."},
        {kBorderRight, "Border right colour.", "Border right edge active."},
        {kBorderBottom, "Border bottom colour.", "Border bottom edge active."},
    };
    // All four colours come first, then the four active flags, then one style that is applied to
    // the active edges only.
    for (const Edge& edge : kEdges) {
        uint32_t colour = 0;
        if (in.UInt(colour, edge.colourText)) (void)effect->SetEdgeColour(edge.mask, colour, 0);
    }
    uint32_t active = 0;
    for (const Edge& edge : kEdges) {
        int32_t flag = 0;
        // Only exactly 1 marks an edge.
        if (in.Int(flag, edge.activeText) && flag == 1) active |= edge.mask;
    }
    int32_t style = 0;
    // With no active edge the pattern is stored on no edge, though the effect is still prepared
    // again.
    if (in.Int(style, "Border edge style.")) (void)effect->SetEdgePattern(active, BorderPattern(style), 0);
    float width = 0.0f;
    if (in.Float(width, "Border Width.")) (void)effect->SetWidth(width, 0);
    int32_t opacity = 0;
    if (in.Int(opacity, "Border Opacity.")) (void)effect->SetOpacity(opacity, 0);
    (void)in.Int(overlay, "Border Overlay.");
}

void ReadGradient(ItemReader& in, CWidgetEffectGradient* effect, int32_t& overlay)
{
    float number = 0.0f;
    int32_t value = 0;
    if (in.Float(number, "Gradient Effect angle.")) (void)effect->SetAngle(number, 0);
    if (in.Int(value, "Gradient Effect blend.")) (void)effect->SetBlend(value, 0);
    // The type is the only gradient field passed update 1.
    if (in.Int(value, "Gradient Effect type.")) (void)effect->SetType(value, 1);
    if (in.Float(number, "Gradient Effect centre x.")) (void)effect->SetCentreX(number, 0);
    if (in.Float(number, "Gradient Effect centre y.")) (void)effect->SetCentreY(number, 0);
    int32_t count = 0;
    if (in.Int(count, "Gradient Effect Num Points.")) {
        // The count is outside data; the stream ends a count larger than what it holds.
        for (int32_t i = 0; i < count; ++i) {
            uint32_t colour = 0;
            float location = 0.0f;
            // A failed point read stops the loop, and through the reader every later field as
            // well.
            if (!in.UInt(colour, "Gradient Effect Point colour.") || !in.Float(location, "Gradient Effect Point loc."))
                break;
            (void)effect->GetGradient().SetPoint(colour, location);
        }
    }
    if (in.Int(value, "Gradient Opacity.")) (void)effect->SetOpacity(value, 0);
    (void)in.Int(overlay, "Gradient Overlay.");
}

// Places the effect in the owner's group chosen by overlay: 0 under, 1 overlay, any other over.
int32_t Attach(CWidget* owner, CWidgetEffectBase* effect, int32_t layer, int32_t overlay)
{
    if (overlay == 0) return owner->AttachEffectUnder(effect, layer, 0);
    if (overlay == 1) return owner->AttachEffectOverlay(effect, layer, 0);
    return owner->AttachEffectOver(effect, layer, 0);
}

// Takes the effect out of any slot of the owner that holds it.
void ForgetEffect(CWidget* owner, const CWidgetEffectBase* effect)
{
    // Matches by pointer in every place of all three groups, whatever layer and overlay were asked
    // for.
    for (CWidgetEffectBase** group : {owner->effectsUnder, owner->effectsOver, owner->effectsOverlay})
        for (int32_t i = 0; i < kEffectPlaces; ++i)
            if (group[i] == effect) group[i] = nullptr;
}

} // namespace

CWidgetEffectBase* CWidgetEffectBase::CreateFromChunk(uint32_t chunkCode, CWidget* owner, gCStream* stream)
{
    CWidgetEffectBase* effect = nullptr;
    const char* allocationText = nullptr;
    const char* layerText = nullptr;
    // An unknown code is reported and returns null before anything is allocated.
    switch (chunkCode) {
    case gFourCC("brde"):
        effect = new CWidgetEffectBorder;
        allocationText = "Widget border effect.";
        layerText = "Border layer.";
        break;
    case gFourCC("ctot"):
        effect = new CWidgetEffectCutout;
        allocationText = "Widget cutout effect.";
        layerText = "Cutout layer.";
        break;
    case gFourCC("glow"):
        effect = new CWidgetEffectGlow;
        allocationText = "Widget Glow effect.";
        layerText = "Glow layer.";
        break;
    case gFourCC("grdf"):
        effect = new CWidgetEffectGradient;
        allocationText = "Widget gradient effect.";
        layerText = "Gradient layer.";
        break;
    case gFourCC("shad"):
        effect = new CWidgetEffectShadow;
        allocationText = "Widget shadow effect.";
        layerText = "Shadow layer.";
        break;
    // The texture has no layer text, so it reads nothing and lands in layer 0 of the under group.
    case gFourCC("txtr"):
        effect = new CWidgetEffectTexture;
        allocationText = "Widget texture effect.";
        break;
    default: gReportError(kResultCreateFailed, "Unrecognised type in widget constructor."); return nullptr;
    }
    if (!effect) {
        gReportError(kResultCreateFailed, allocationText);
        return nullptr;
    }

    // These are the values used when nothing is read: place 0 of the under group.
    int32_t layer = 0;
    int32_t overlay = 0;
    // The texture item is its code alone.
    if (stream && layerText) {
        // Without a stream every kind keeps its defaults and goes straight to attaching.
        ItemReader in(stream);
        // A failed layer read skips all fields; the reader's failed state then discards the effect
        // below.
        if (in.Int(layer, layerText)) {
            // The layer picks one of the group's places: anything else would write outside it.
            if (layer < 0 || layer >= kEffectPlaces) {
                gReportError(kResultResourceRead, layerText);
                delete effect;
                return nullptr;
            }
            // Each cast matches the class created for the same code above; the glow reads as a
            // shadow with its own texts.
            switch (chunkCode) {
            case gFourCC("brde"): ReadBorder(in, static_cast<CWidgetEffectBorder*>(effect), overlay); break;
            case gFourCC("ctot"): ReadCutout(in, static_cast<CWidgetEffectCutout*>(effect), overlay); break;
            case gFourCC("glow"):
                ReadShadow(in, static_cast<CWidgetEffectShadow*>(effect), kGlowTexts, overlay);
                break;
            case gFourCC("grdf"): ReadGradient(in, static_cast<CWidgetEffectGradient*>(effect), overlay); break;
            case gFourCC("shad"):
                ReadShadow(in, static_cast<CWidgetEffectShadow*>(effect), kShadowTexts, overlay);
                break;
            default: break;
            }
        }
        // Any failed read, even of the final overlay word, discards the whole effect.
        if (in.Failed()) {
            delete effect;
            return nullptr;
        }
    }

    // Without an owner the effect is returned unattached.
    if (owner) {
        if (int32_t rc = Attach(owner, effect, layer, overlay)) {
            gReportError(rc, "Shadow add to parent failed.");
            // The owner may already hold it; no slot may keep a deleted effect.
            ForgetEffect(owner, effect);
            delete effect;
            return nullptr;
        }
    }
    return effect;
}
