// The number fields of the new-painting dialog: reading, holding to range and rewriting sizes and the
// resolution, the unit labels, the unit, and the fields' focus and keys.
#include <cmath>

#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/paper/CNewFile.h"
#include "app/ui/paper/gParseDecimal.h"
#include "app/ui/paper/gSizeUnits.h"
#include "framework/core/gMinMax.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

// Root messages other than this one are ignored by OnFocusLost.
constexpr uint32_t kMsgWidgetFocusLost = 0xF0000001u;
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;

// The part selects one form of the string: FitUnitLabel asks for part 0 when the shown size is
// exactly 1, part 1 otherwise, and part 2 when the first form does not fit.
gCString Text(int64_t id, int32_t part)
{
    const CAppBase* app = CAppBase::Get();
    return app ? app->GetString(int32_t(uint32_t(id)), part) : gCString();
}

gCString IntText(int32_t value) { return gCString::FromNarrow(std::to_string(value).c_str()); }

CTxEdWidget* EditText(CTZ2TextEdit* edit)
{
    return edit ? dynamic_cast<CTxEdWidget*>(edit->GetLabelWidget()) : nullptr;
}

} // namespace

// For example, 10 becomes 50 and 40000 becomes 32000.
int32_t CNewFile::ClampSide(int32_t pixels) { return gMaxInt(kMinSide, gMinInt(pixels, kMaxSide)); }

// The units are 0 to 3, and ChooseUnit searches exactly this range.
int64_t CNewFile::UnitTextId(int32_t unit)
{
    switch (unit) {
    case 0: return kTextUnitPixels;
    case 1: return kTextUnitInches;
    case 2: return kTextUnitMillimetres;
    case 3: return kTextUnitCentimetres;
    default: return 0;
    }
}

gCString CNewFile::SizeText(int32_t pixels, float resolution, int32_t unit)
{
    float shown = PixelsToUnits(pixels, resolution, unit);
    // In pixels the rounded whole number is shown without decimals.
    if (unit == 0) return IntText(gRoundSaturated(shown));
    // Whole pixels rarely give round lengths back: 210 mm at 300 dpi is 2480 pixels, which are
    // 209.97 mm. The shortest length (whole, then tenths) that makes the same pixels is shown.
    for (const double scale : {1.0, 10.0}) {
        // When neither the whole nor the tenths value maps back to the same pixels, the exact
        // converted length is kept.
        const float candidate = float(std::round(double(shown) * scale) / scale);
        if (UnitsToPixels(candidate, resolution, unit) == pixels) {
            shown = candidate;
            break;
        }
    }
    gCString text;
    text.SetFloat(shown, 2);
    return text;
}

CTZ2TextEdit* CNewFile::EditFor(int32_t widgetId) const
{
    // Any other id gives null, so reading an unknown field returns "" and writing one does
    // nothing.
    switch (widgetId) {
    case kWidthFieldId: return widthEdit;
    case kHeightFieldId: return heightEdit;
    case kResolutionFieldId: return resolutionEdit;
    default: return nullptr;
    }
}

gCString CNewFile::FieldText(int32_t widgetId) const
{
    gCString text;
    if (CTxEdWidget* edit = EditText(EditFor(widgetId))) (void)edit->GetTextString(text);
    return text;
}

void CNewFile::SetFieldText(int32_t widgetId, const gCString& text)
{
    if (CTxEdWidget* edit = EditText(EditFor(widgetId))) (void)edit->SetText(text, 1, 0);
}

// The resolution is rounded, so 72.4 shows as "72".
void CNewFile::ShowResolution() { SetFieldText(kResolutionFieldId, IntText(gRoundSaturated(resolution))); }

void CNewFile::FitUnitLabel(int32_t labelId, float shown)
{
    auto* label = sizeBox ? dynamic_cast<CTxWidget*>(sizeBox->FindById(labelId)) : nullptr;
    if (!label || !label->parent) return;
    const int64_t nameId = UnitTextId(unit);
    // The room is the parent's width minus the label's x. The first candidate whose rendered width
    // fits is set, and if neither fits, the label keeps its old text.
    const int32_t room = label->parent->GetWidth() - label->GetPosition().x;
    const gCString candidates[] = {nameId ? Text(nameId, shown == 1.0f ? 0 : 1) : gCString(),
                                   nameId ? Text(nameId, 2) : gCString()};
    for (const gCString& candidate : candidates) {
        if (label->GetRenderer()->GetTextWidth(candidate) <= room) {
            (void)label->SetText(candidate, 0, 0);
            return;
        }
    }
}

// Both fields are rewritten from the stored pixel width and height in the current unit, and the
// unit mark is then centred on the height unit label.
int32_t CNewFile::ShowSize(int32_t flush)
{
    const struct {
        CTZ2TextEdit* edit;
        float pixels;
        int32_t labelId;
    } rows[] = {{widthEdit, width, kWidthUnitLabelId}, {heightEdit, height, kHeightUnitLabelId}};
    for (const auto& row : rows) {
        // Sizes are whole pixels already; out-of-range values saturate rather than wrap.
        const int32_t pixels = row.pixels >= 2147483647.0f ? INT32_MAX
                               : row.pixels <= -2147483648.0f ? INT32_MIN
                               : std::isnan(row.pixels)       ? 0
                                                              : int32_t(row.pixels);
        const float shown = PixelsToUnits(pixels, resolution, unit);
        if (row.edit) {
            row.edit->SetLabelNumeric(1, unit == 0);
            if (CTxEdWidget* text = EditText(row.edit)) (void)text->SetText(SizeText(pixels, resolution, unit), 1, 0);
        }
        FitUnitLabel(row.labelId, shown);
    }
    CWidget* mark = sizeBox ? sizeBox->FindById(kUnitMarkId) : nullptr;
    CWidget* heightLabel = sizeBox ? sizeBox->FindById(kHeightUnitLabelId) : nullptr;
    if (mark && heightLabel) {
        const gCRect frame = heightLabel->frameRect;
        // For example, a label from 100 to 160 has its centre at 130, so a 20 wide mark is placed
        // at x 120.
        const int32_t centre = (frame.left + frame.right) / 2;
        (void)mark->SetX(centre - mark->GetWidth() / 2, 0);
    }
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CNewFile::CommitSize(int32_t widgetId, int32_t flush)
{
    if (widgetId != kWidthFieldId && widgetId != kHeightFieldId) return kResultSuccess;
    // The typed text is read in the current unit at the stored resolution, then held to range,
    // written back in canonical form and stored as pixels; 10 typed in pixels becomes 50.
    const int32_t pixels = ClampSide(UnitsToPixels(gParseDecimal(FieldText(widgetId)), resolution, unit));
    SetFieldText(widgetId, SizeText(pixels, resolution, unit));
    (widgetId == kWidthFieldId ? width : height) = float(pixels);
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CNewFile::CommitResolution(int32_t flush)
{
    // The resolution is read as a whole number and held to 10..6000. The field is rewritten only
    // when clamping changed it, so "5" becomes 10.
    const int32_t typed = FieldText(kResolutionFieldId).ToIntSaturated();
    resolution = gMaxFloat(kMinResolution, gMinFloat(float(typed), kMaxResolution));
    if (resolution != float(typed)) {
        gCString text;
        text.SetFloat(resolution, -1);
        SetFieldText(kResolutionFieldId, text);
    }
    // In pixels the pixel counts stay unchanged. In other units the typed length is converted
    // again, so 2 inches go from 200 to 600 pixels when 100 becomes 300.
    if (unit != 0) {
        // A physical size stays and its pixels follow the resolution.
        for (int32_t id : {kWidthFieldId, kHeightFieldId}) {
            const int32_t pixels = ClampSide(UnitsToPixels(gParseDecimal(FieldText(id)), resolution, unit));
            SetFieldText(id, SizeText(pixels, resolution, unit));
            (id == kWidthFieldId ? width : height) = float(pixels);
        }
    }
    if (flush && root) root->Flush();
    return kResultSuccess;
}

int32_t CNewFile::ChooseUnit(int64_t itemId)
{
    // An item matching no unit leaves the unit unchanged; the result is still stored as the
    // backdrop's setting and shown.
    for (int32_t u = 0; u <= 3; ++u)
        if (UnitTextId(u) == itemId) unit = u;
    if (CTZ2PanelHost* backdrop = PanelHost()) backdrop->SetUnitSetting(unit);
    return ShowSize(1);
}

int32_t CNewFile::OnFocusLost(int64_t user, CWidget*, uint32_t message, int64_t a, int64_t)
{
    auto* dialog = reinterpret_cast<CNewFile*>(user);
    auto* lost = reinterpret_cast<CWidget*>(a);
    // Here a is the widget that lost focus. Its parent's id names the number field, so leaving a
    // field commits what was typed in it.
    if (!dialog || message != kMsgWidgetFocusLost || !lost || !lost->parent) return kResultSuccess;
    switch (lost->parent->GetID()) {
    case kWidthFieldId:
    case kHeightFieldId: (void)dialog->CommitSize(lost->parent->GetID(), 1); break;
    case kResolutionFieldId: (void)dialog->CommitResolution(1); break;
    default: break;
    }
    return kResultSuccess;
}

int32_t CNewFile::OnEditPress(int64_t, CWidget* widget, CWidget** handledBy, const gCPoint* local)
{
    auto* edit = dynamic_cast<CTxEdWidget*>(widget);
    if (!edit) return kResultSuccess;
    // A press into an unfocused field takes focus and selects all text, so typing replaces it; a
    // press into a focused field goes to the normal press handling.
    if (edit->HasFocus()) return edit->OnLButtonDown(handledBy, local);
    edit->ClaimFocus(0);
    (void)edit->SelectAll(1);
    if (handledBy) *handledBy = widget;
    return kResultSuccess;
}

int32_t CNewFile::OnEditKeyDown(int64_t user, CWidget* widget, CWidget** handledBy, int32_t key)
{
    auto* dialog = reinterpret_cast<CNewFile*>(user);
    auto* edit = dynamic_cast<CTxEdWidget*>(widget);
    if (!dialog || !edit) return kResultSuccess;
    const int32_t from = edit->parent ? edit->parent->GetID() : 0;
    // Tab moves width to height to resolution and back to width, and Shift reverses the order;
    // from any other field nothing gets focus, but Tab is still consumed.
    if (key == kKeyTab) {
        const CAppBase* app = CAppBase::Get();
        const bool back = app && const_cast<CAppBase*>(app)->IsShiftDown();
        int32_t to = 0;
        switch (from) {
        case kWidthFieldId: to = back ? kResolutionFieldId : kHeightFieldId; break;
        case kHeightFieldId: to = back ? kWidthFieldId : kResolutionFieldId; break;
        case kResolutionFieldId: to = back ? kHeightFieldId : kWidthFieldId; break;
        default: break;
        }
        if (CTxEdWidget* target = EditText(dialog->EditFor(to))) {
            target->ClaimFocus(0);
            (void)target->SelectAll(1);
        }
        if (handledBy) *handledBy = widget;
        return kResultSuccess;
    }
    // For Enter and Escape, focus leaves the field for the root before the key passes to the
    // field's own handler.
    if ((key == kKeyEnter || key == kKeyEscape) && dialog->root) dialog->root->ClaimFocus(0);
    return edit->OnKeyDown(handledBy, key);
}
