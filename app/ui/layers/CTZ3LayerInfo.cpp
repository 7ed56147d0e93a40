/*
 * A modal pane for one layer, or for one group when mode is kLayerInfoGroup. It holds a name
 * field, an opacity bar, a blend-mode bar and a menu of actions read from a text list. OnCreate
 * builds the rows and menu items and sizes the pane once. OnShowing takes the layer index from its
 * parameter, refreshes which items are enabled, and asks the backbone for the name, opacity and
 * blend mode. Edits and actions go out through SendToBackbone, with structural moves sent to the
 * layer stack panel when one exists. HandleMessage refreshes the bars when the backbone reports a
 * change to the shown layer. The typed name is committed on Enter, on loss of focus, and whenever
 * the pane hides.
 */
#include "app/ui/layers/CTZ3LayerInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/layers/gLayerPaneControls.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CCoWidget.h"
#include "framework/widgets/effects/CWidgetEffectGradient.h"

namespace {

// Key codes compared in OnNameKeyDown.
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr uint32_t kMsgFocusLost = 0xF0000001u;
// OnRootMessage treats every message from kMsgPressOutsideLeft through kMsgPressOutsideRight,
// including the ones between, as a press outside the pane.
constexpr uint32_t kMsgPressOutsideLeft = 0xF0000005u;
constexpr uint32_t kMsgPressOutsideRight = 0xF0000007u;

// Menus whose choices set the blend mode, and the relief menu.
constexpr int32_t kBlendMenu = 9037;
// OnPopupChoice accepts these alongside kBlendMenuId and kMoreBlendMenuId.
constexpr int32_t kMoreBlendMenu = 9038;
constexpr int32_t kReliefMenu = 9039;

// kItemMargin is added to a label's width when widening the pane. kRowGap is the space below the
// last row, the margin past a field's right edge, and the padding at the bottom.
constexpr int32_t kItemMargin = 30;
constexpr int32_t kRowGap = 10;
constexpr int32_t kItemHoverOpacity = 90;
// Opacities given to each child of an item row: enabled, disabled, and the blend button when
// blocked.
constexpr int32_t kEnabledOpacity = 180;
constexpr int32_t kDisabledOpacity = 80;
constexpr int32_t kBlockedButtonOpacity = 90;
// Also applied to the blend value label, but only for French and German.
constexpr float kNameFontSize = 12.0f;
constexpr float kNameLetterAdvance = 1.15f;
// The blend set on the opacity bar's gradient overlay in OnCreate.
constexpr int32_t kBlendMultiply = 1;

gCString Text(int64_t id) { return CTZ2PanelHost::AppText(id); }

// The 32-bit control id is read as unsigned, then widened. A list id such as -5 becomes 4294967291
// here, matching the same widening applied to list ids in OnCreate.
int64_t ControlItemId(const CTZ2Control* c) { return int64_t(uint32_t(c->GetControlId())); }

// The right edge of a widget inside the pane, in the pane root's coordinates.
int32_t RightInRoot(const CWidget* w, const CWidget* root)
{
    // frameRect is relative to the parent, so each ancestor's left edge is added up to, but not
    // including, root. A right edge of 120 inside a row at left 15 gives 135.
    int32_t x = w->frameRect.right;
    for (const CWidget* p = w->parent; p && p != root; p = p->parent) x += p->frameRect.left;
    return x;
}

gCString Percent(int32_t percent)
{
    // Digits followed by the percent-sign text, for example 45 with that sign appended.
    gCString s = gCString::FromUtf8(std::to_string(percent));
    (void)s.Append(Text(kTextPercentSign));
    return s;
}

} // namespace

CTZ3LayerInfo::CTZ3LayerInfo()
{
    resourceId = kResourceId;
    tabId = -1;
    widgetKind = kPaneImWidget;
    modal = 1;
}

CTZ3LayerInfo::~CTZ3LayerInfo()
{
    // Frees the buttons and the text edit created in DressBar, AddItem and OnCreate.
    gDeletePaneControls(controls);
}

int32_t CTZ3LayerInfo::PlacePane(int32_t x, int32_t y, bool animate)
{
    if (!root) return kResultSuccess;
    // (x, y) is an anchor point. The pane is moved up so the opacity row's centre sits on y, and
    // left so its right edge sits on x. With width 220, row centre 40 and anchor (500, 300), the
    // pane lands at (280, 260).
    if (CWidget* row = root->FindById(kOpacityRowId)) y -= row->frameRect.Centre().y;
    x -= root->GetWidth();
    (void)root->SetPositionPoint({x, y}, animate ? 1 : 0);
    return kResultSuccess;
}

// Narrows the id back to 32 bits, the reverse of ControlItemId.
CTZ2Control* CTZ3LayerInfo::FindControl(int64_t id) const { return gFindPaneControl(controls, int32_t(uint32_t(id))); }

CWidget* CTZ3LayerInfo::NameEntry() const
{
    CTZ2Control* field = FindControl(kNameFieldId);
    // Null until OnCreate has attached the text edit, or if the resource has no name field.
    return field ? field->GetLabelWidget() : nullptr;
}

gCCmdTarget* CTZ3LayerInfo::StackTarget()
{
    // Falls back to this pane, so the message is still sent when the host or the stack panel is
    // absent.
    CTZ2PanelHost* host = PanelHost();
    if (CTZ2Pane* stack = host ? host->FindPanel(CTZ2PanelHost::ePanel::kLayerStack) : nullptr) return stack;
    return this;
}

int32_t CTZ3LayerInfo::DressBar(CWidget* bar)
{
    // The three-slice frame is drawn only when the bar is an image widget and the bar image
    // resource loads. A bar that lacks these still gets its knob wired.
    auto* imaged = dynamic_cast<CImWidget*>(bar);
    CImage* frame = gGetImageResource(kBarImageId, nullptr, nullptr);
    if (imaged && imaged->GetImage() && frame) {
        (void)gDrawThreeSlice(imaged->GetImage(), frame, true, true);
        (void)imaged->RefreshEffects(0);
    }
    // The bar's first child is the knob. It is wrapped in a button with the knob's own id, so its
    // presses and releases arrive in HandleMessage. A bar without children fails the whole
    // OnCreate.
    CWidget* knob = bar->GetChildCount() > 0 ? bar->GetChild(0) : nullptr;
    if (!knob) return kResultCreateFailed;
    auto* button = new CTZ2Button;
    if (button->Attach(knob, this, nullptr, knob->GetID()) != 0 || controls.Add(button) != 0) {
        delete button;
        return kResultCreateFailed;
    }
    return kResultSuccess;
}

int32_t CTZ3LayerInfo::AddSeparator(int32_t y)
{
    // Returns the y below the new line. If the line cannot be made or inserted it returns y
    // unchanged, so the layout continues without it.
    CCoWidget* line = CCoWidget::CreateByID(kSeparatorId, nullptr, nullptr);
    if (!line) return y;
    line->GetPlacement()->xsiz = 1.0f;
    line->GetPlacement()->xSizeRelative = 1;
    if (root->InsertChild(line, 0) != 0) {
        delete line;
        return y;
    }
    (void)line->SetPosition(0, y, 0);
    return line->frameRect.bottom;
}

int32_t CTZ3LayerInfo::AddItem(int64_t id, const gCString& text, int32_t* y, int32_t* width)
{
    // y and width are running totals across all items. Each call lays its row at *y, advances *y
    // to the row's bottom, and widens *width to fit the label.
    CCoWidget* item = CCoWidget::CreateByID(kItemId, nullptr, nullptr);
    if (!item) return kResultCreateFailed;
    item->GetPlacement()->xsiz = 1.0f;
    item->GetPlacement()->xSizeRelative = 1;
    if (root->InsertChild(item, 0) != 0) {
        delete item;
        return kResultCreateFailed;
    }
    (void)item->SetUserValue(0, id);
    // Every row starts with the enabled look, so the rows without a rule match the enabled ones.
    SetItemEnabled(item, true);
    auto* button = new CTZ2Button;
    // An item whose button cannot be attached stays, as a row that takes no clicks.
    if (button->Attach(item, this, nullptr, int32_t(uint32_t(id))) != 0 || controls.Add(button) != 0) {
        delete button;
    } else {
        button->hoverOpacity = float(kItemHoverOpacity);
    }
    // The button is already attached when a missing label fails the call, so the row stays in
    // place.
    auto* label = dynamic_cast<CTxWidget*>(item->FindById(kItemTextId));
    if (!label) return kResultResourceNotFound;
    CWidgetPlacement* place = label->GetPlacement();
    place->xpsd = 1;
    place->xgrd = 1;
    (void)label->Layout(0);
    (void)label->SetText(ItemLabel(text), 1, 0);
    *width = std::max(*width, label->GetWidth() + kItemMargin);
    (void)item->SetPosition(0, *y, 0);
    *y = item->frameRect.bottom;
    return kResultSuccess;
}

int32_t CTZ3LayerInfo::OnCreate()
{
    // Checked up front because DressBar draws with this image.
    if (!gGetImageResource(kBarImageId, nullptr, nullptr)) return kResultCreateFailed;
    (void)root->SetKeyDownHandler(&CTZ3LayerInfo::OnRootKeyDown, gMessageValue(this));
    (void)root->SetMessageHandler(&CTZ3LayerInfo::OnRootMessage, gMessageValue(this));
    // Each of the three rows may be missing. lastRow ends at the last one found, and the menu
    // items start below it.
    int32_t width = kMinimumWidth;
    CWidget* lastRow = nullptr;

    if (CWidget* row = root->FindById(kNameRowId)) {
        lastRow = row;
        if (CWidget* fieldWidget = row->FindById(kNameFieldId)) {
            auto* field = new CTZ2TextEdit;
            // Failing to attach the name field aborts creation, unlike an item row, which stays
            // when its button fails.
            if (field->Attach(fieldWidget, this, nullptr, fieldWidget->GetID()) != 0 || controls.Add(field) != 0) {
                delete field;
                return kResultCreateFailed;
            }
            if (auto* entry = dynamic_cast<CTxEdWidget*>(field->GetLabelWidget())) {
                (void)entry->SetPointSize(kNameFontSize, 1, 0);
                (void)entry->SetKeyDownHandler(&CTZ3LayerInfo::OnNameKeyDown, gMessageValue(this));
                entry->GetTextRenderer()->advanceScale = kNameLetterAdvance;
            }
            const CWidget* label = root->FindById(kNameLabelId);
            // The pane must hold the field and its label side by side, and also reach the field's
            // right edge plus a gap.
            width = std::max(width, fieldWidget->GetWidth() + (label ? label->GetWidth() : 0) + kItemMargin);
            width = std::max(width, RightInRoot(fieldWidget, root) + kRowGap);
        }
    }
    if (CWidget* row = root->FindById(kOpacityRowId)) {
        lastRow = row;
        if (CWidget* bar = row->FindById(kOpacityBarId)) {
            if (int32_t rc = DressBar(bar)) return rc;
            // The overlay is prepared once here; ShowOpacity later invalidates parts of it.
            if (CWidgetEffectBase* effect = bar->GetEffectOverlay(0)) {
                if (auto* gradient = dynamic_cast<CWidgetEffectGradient*>(effect)) (void)gradient->SetBlend(kBlendMultiply, 0);
                if (effect->owner) (void)effect->owner->PrepareEffect(effect, 0);
            }
            const CWidget* label = root->FindById(kOpacityLabelId);
            width = std::max(width, bar->GetWidth() + (label ? label->GetWidth() : 0) + kItemMargin);
            width = std::max(width, RightInRoot(bar, root) + kRowGap);
        }
    }
    if (CWidget* row = root->FindById(kBlendRowId)) {
        lastRow = row;
        if (CWidget* bar = row->FindById(kBlendBarId)) {
            if (int32_t rc = DressBar(bar)) return rc;
            const int64_t language = gInterfaceLanguageTextId();
            if (language == kTextLanguageFrench || language == kTextLanguageGerman) {
                if (auto* name = dynamic_cast<CTxWidget*>(bar->FindById(kValueLabelId)))
                    (void)name->SetPointSize(kNameFontSize, 1, 0);
            }
            const CWidget* label = root->FindById(kBlendLabelId);
            width = std::max(width, bar->GetWidth() + (label ? label->GetWidth() : 0) + kItemMargin);
            // The fields stand whole inside the pane.
            width = std::max(width, RightInRoot(bar, root) + kRowGap);
        }
    }

    // Vertical layout: gap, separator, then one row per list entry, with separators where the list
    // has them.
    int32_t y = (lastRow ? lastRow->frameRect.bottom : 0) + kRowGap;
    y = AddSeparator(y);
    // A missing list leaves a pane with only the rows above.
    CTextList* list = CTextList::Acquire(mode == kLayerInfoGroup ? kGroupItems : kPaintLayerItems, nullptr, nullptr);
    const gCString separator = Text(kTextMenuSeparator);
    for (int32_t row = 0; list && row < list->Count(); ++row) {
        const gCString text = list->GetText(row);
        const int32_t rawId = list->GetID(row);
        // -1 stays -1; any other id is widened unsigned, as in ControlItemId.
        const int64_t id = rawId == -1 ? -1 : int64_t(uint32_t(rawId));
        // Empty entries and entries starting with '%' produce no row.
        if (text.IsEmpty() || text.At(0) == u'%') continue;
        // The layer list's move-down and add rows have no place in this menu.
        if (id == kTextMoveLayerDown || id == kTextAddLayer) continue;
        // Checking that separator is not empty means that case never marks a row as a separator.
        if (!separator.IsEmpty() && text.View() == separator.View()) {
            y = AddSeparator(y);
            continue;
        }
        // The first item failure aborts creation; ones added earlier stay in controls.
        if (int32_t rc = AddItem(id, text, &y, &width)) return rc;
    }

    y += kRowGap;
    (void)root->SetSizePoint({width, y}, 0);
    // The background frame is drawn only after SetSizePoint has set the final size.
    CImage* frame = gGetImageResource(kFrameImageId, nullptr, nullptr);
    if (!frame) return kResultCreateFailed;
    auto* background = dynamic_cast<CImWidget*>(root);
    if (background && background->GetImage()) {
        if (int32_t rc = gDrawNineSlice(background->GetImage(), frame, true)) return rc;
        (void)background->CompressImage();
        (void)background->RefreshEffects(0);
    }
    return kResultSuccess;
}

gCString CTZ3LayerInfo::ItemLabel(const gCString& text)
{
    // The text is cut at the first '>', then the rest at its first '~'. A mark at position 0 does
    // not cut. "Merge Down>x~y" gives "Merge Down", and "~abc" stays whole.
    std::u16string_view v = text.View();
    for (char16_t cut : {u'>', u'~'}) {
        const size_t at = v.find(cut);
        if (at != std::u16string_view::npos && at > 0) v = v.substr(0, at);
    }
    gCString out;
    (void)out.AppendUnits(v.data(), int32_t(v.size()));
    return out;
}

float CTZ3LayerInfo::ParseOpacity(const gCString& typed)
{
    // The leading number as the C locale reads it, whatever the process locale: "4,5" is 4.
    const std::string narrow = typed.ToUtf8();
    // Blank or empty input gives 0.
    size_t at = narrow.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos) return 0.0f;
    // from_chars takes no leading '+', so a single '+' is skipped. In "+-5", or a trailing '+', it
    // is kept, so the read fails and gives 0 rather than a negative number.
    if (narrow[at] == '+' && at + 1 < narrow.size() && narrow[at + 1] != '-') ++at;
    double value = 0.0;
    const char* first = narrow.data() + at;
    // For a double, from_chars also reads "nan" and "inf". NaN and infinity map to 1 below.
    const std::from_chars_result read = std::from_chars(first, narrow.data() + narrow.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond a double either way: a negative exponent means too small, which reads as 0.
        const std::string_view number(first, size_t(read.ptr - first));
        const size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : first[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    else if (read.ec != std::errc()) value = 0.0;
    // Percent in, fraction out, clamped: "45" gives 0.45, "250" gives 1, "-20" gives 0, "1e400"
    // gives 1, "1e-400" gives 0, "abc" gives 0.
    if (std::isnan(value) || value >= 100.0) return 1.0f;
    if (value < 0.0) return 0.0f;
    return float(value / 100.0);
}

int32_t CTZ3LayerInfo::OnShowing(int32_t, int32_t, int64_t param)
{
    // Clears pressed or hover looks left over from the last time the pane was shown.
    for (int32_t i = 0; i < controls.Count(); ++i)
        if (controls[i]) (void)controls[i]->ResetState();
    // The show parameter carries the index of the layer this pane describes.
    layerIndex = int32_t(param);
    UpdateItems();

    gCString name;
    LayerNameRecord named{layerIndex, &name};
    // A failed query leaves the name field and shownName as they were.
    if (QueryBackbone(kMsgLayerName, this, gMessageValue(&named)) == 0) {
        ShowName(name, 0);
        // shownName holds the displayed text, so an unnamed layer compares equal to the
        // placeholder, and CommitChangedName sends nothing unless the user changed it.
        shownName = name.IsEmpty() ? Text(kTextUnnamedLayer) : name;
    }
    // floatValue is a fraction, shown rounded to percent: 0.456 shows 46.
    LayerValueRecord opacity{layerIndex};
    if (QueryBackbone(kMsgLayerOpacity, this, gMessageValue(&opacity)) == 0)
        ShowOpacity(int32_t(std::nearbyint(opacity.floatValue * 100.0f)), 0);
    LayerValueRecord blend{layerIndex};
    if (QueryBackbone(kMsgLayerBlendMode, this, gMessageValue(&blend)) == 0) ShowBlendMode(blend.intValue, 0);
    return kResultSuccess;
}

void CTZ3LayerInfo::SetItemEnabled(CWidget* item, bool enabled)
{
    (void)item->SetActive(enabled ? 1 : 0);
    // Dims every child of the row, as well as making the row inactive.
    for (int32_t i = 0; i < item->GetChildCount(); ++i)
        item->GetChild(i)->SetOpacity(enabled ? kEnabledOpacity : kDisabledOpacity, 0);
}

void CTZ3LayerInfo::UpdateItems()
{
    const int32_t L = layerIndex;
    LayerGroupStateQuery entry{L};
    // entryKnown gates the take-out-of-group rule. When it is false, that item keeps whatever look
    // it had before.
    const bool entryKnown = QueryBackbone(kMsgGetLayerGroupState, this, gMessageValue(&entry)) == 0;
    int32_t count = 0;
    (void)QueryBackbone(kMsgGetLayerCount, this, gMessageValue(&count));
    auto otherPaintLayer = [&] {
        LayerValueRecord r{L};
        return QueryBackbone(kMsgHasOtherPaintLayer, this, gMessageValue(&r)) == 0 && r.intValue != 0;
    };
    for (int32_t i = 0; i < controls.Count(); ++i) {
        CTZ2Control* c = controls[i];
        CWidget* w = c ? c->GetWidget() : nullptr;
        if (!w) continue;
        const int64_t id = ControlItemId(c);
        if (mode == kLayerInfoPaintLayer) {
            switch (id) {
            // Clear applies only to the current layer. If that cannot be asked, it is disabled.
            case kTextClearLayer: {
                int32_t current = -1;
                const bool known = QueryBackbone(kMsgCurrentLayer, this, gMessageValue(&current)) == 0;
                SetItemEnabled(w, known && current == L);
                break;
            }
            case kTextFlatten: SetItemEnabled(w, count >= 2); break;
            // Merging down needs a layer below. It is enabled when that layer is a paint layer, or
            // when its state cannot be read.
            case kTextMergeDown: {
                LayerGroupStateQuery below{L - 1};
                SetItemEnabled(w, L != 0 && (QueryBackbone(kMsgGetLayerGroupState, this, gMessageValue(&below)) != 0 ||
                                             below.state.kind == kLayerKindPaint));
                break;
            }
            // Deleting needs a layer that is not entry 0, at least two layers, and another paint
            // layer according to the backbone.
            case kTextDeleteLayer: SetItemEnabled(w, L != 0 && count >= 2 && otherPaintLayer()); break;
            case kTextTakeOutOfGroup:
                if (entryKnown && entry.state.kind == kLayerKindPaint) SetItemEnabled(w, entry.state.groupStart >= 0);
                break;
            default: break;
            }
            continue;
        }
        // Group mode: the count of layers inside group L decides merge and transform below.
        LayerCountQuery inside{L, 1, 0, 0};
        (void)QueryBackbone(kMsgCountLayers, this, gMessageValue(&inside));
        switch (id) {
        case kTextDeleteGroup: SetItemEnabled(w, otherPaintLayer()); break;
        // Hide is enabled only when visibility is known and nonzero; show only when it is known
        // and zero. If the query fails, both are disabled.
        case kTextHideGroup:
        case kTextShowGroup: {
            LayerValueRecord shown{L};
            const bool known = QueryBackbone(kMsgLayerVisibility, this, gMessageValue(&shown)) == 0;
            const bool visible = known && shown.floatValue != 0.0f;
            SetItemEnabled(w, id == kTextHideGroup ? visible : (known && shown.floatValue == 0.0f));
            break;
        }
        case kTextMergeGroup:
        case kTextTransformGroup: SetItemEnabled(w, inside.count >= 1); break;
        case kBlendButtonId: {
            // The group that holds the whole stack (its end is entry 0) keeps its blend mode.
            LayerGroupStateQuery bottom{0};
            // Blocked only when entry 0 can be read, is a group end, and that group starts at L.
            const bool blocked = QueryBackbone(kMsgGetLayerGroupState, this, gMessageValue(&bottom)) == 0 &&
                                 bottom.state.kind == kLayerKindGroupEnd && bottom.state.groupStart == L;
            (void)w->SetActive(blocked ? 0 : 1);
            w->SetOpacity(blocked ? kBlockedButtonOpacity : kEnabledOpacity, 0);
            break;
        }
        default: break;
        }
    }
}

int32_t CTZ3LayerInfo::OnShown()
{
    // Focuses the name field with all its text selected, so typing replaces the name.
    if (auto* entry = dynamic_cast<CTxEdWidget*>(NameEntry())) {
        entry->ClaimFocus(1);
        (void)entry->SelectAll(1);
    }
    return kResultSuccess;
}

int32_t CTZ3LayerInfo::OnHidingVeto(int32_t, int32_t, int64_t)
{
    // Runs on every hide, so leaving the pane any way keeps a changed name. It never vetoes.
    CommitChangedName();
    return kResultSuccess;
}

void CTZ3LayerInfo::ShowName(const gCString& name, int32_t flush)
{
    // An empty name shows the placeholder text; CommitName turns that back into empty.
    if (auto* entry = dynamic_cast<CTxEdWidget*>(NameEntry()))
        (void)entry->SetText(name.IsEmpty() ? Text(kTextUnnamedLayer) : name, 1, 0);
    if (flush) root->Flush();
}

void CTZ3LayerInfo::ShowOpacity(int32_t percent, int32_t flush)
{
    // Without the opacity bar, nothing is updated.
    CWidget* bar = root->FindById(kOpacityBarId);
    if (!bar) return;
    if (auto* label = dynamic_cast<CTxWidget*>(bar->FindById(kValueLabelId))) (void)label->SetText(Percent(percent), 1, 0);
    if (CWidgetEffectBase* overlay = bar->GetEffectOverlay(0)) {
        overlay->Invalidate(0);
        // x is the percent's share of the bar: 40% of a 150-wide bar is 60. The whole overlay is
        // invalidated first, then the span from x to the right end.
        const int32_t x = int32_t(std::nearbyint(float(bar->GetWidth()) * float(percent) / 100.0f));
        (void)overlay->InvalidateRect({x, 0, bar->GetWidth(), bar->GetHeight()}, 0);
    }
    if (flush) root->Flush();
}

void CTZ3LayerInfo::ShowBlendMode(int64_t textId, int32_t flush)
{
    CWidget* bar = root->FindById(kBlendBarId);
    auto* label = bar ? dynamic_cast<CTxWidget*>(bar->FindById(kValueLabelId)) : nullptr;
    if (label) (void)label->SetText(Text(textId), 1, 0);
    if (flush) root->Flush();
}

void CTZ3LayerInfo::CommitName(const gCString& name)
{
    // Sending the placeholder as an empty name keeps an unnamed layer unnamed, rather than naming
    // it after the placeholder.
    gCString sent = name.View() == Text(kTextUnnamedLayer).View() ? gCString() : name;
    LayerNameRecord record{layerIndex, &sent};
    (void)SendToBackbone(kMsgLayerName, this, gMessageValue(&record));
}

void CTZ3LayerInfo::CommitChangedName()
{
    auto* entry = dynamic_cast<CTxEdWidget*>(NameEntry());
    gCString typed;
    // Nothing is sent when the entry is missing, its text cannot be read, or the text still equals
    // shownName.
    if (!entry || entry->GetTextString(typed) != 0) return;
    if (typed.View() != shownName.View()) CommitName(typed);
}

int32_t CTZ3LayerInfo::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t)
{
    // Opacity and blend notifications update the pane only while it is shown and only for its own
    // layer; others are ignored.
    switch (message) {
    case kMsgLayerOpacity: {
        const auto* r = gMessagePointer<const LayerValueRecord>(value);
        if (r && IsShown() && r->index == layerIndex) ShowOpacity(int32_t(std::nearbyint(r->floatValue * 100.0f)), 1);
        return kResultSuccess;
    }
    case kMsgLayerBlendMode: {
        const auto* r = gMessagePointer<const LayerValueRecord>(value);
        if (r && IsShown() && r->index == layerIndex) ShowBlendMode(r->intValue, 1);
        return kResultSuccess;
    }
    case kMsgControlPressed:
        return OnControlPressed(dynamic_cast<CTZ2Control*>(sender), gMessagePointer<const gCPoint>(value));
    case kMsgControlReleased: return OnControlClicked(dynamic_cast<CTZ2Control*>(sender));
    case kMsgPopupItemChosen: {
        if (!sender) return kResultSuccess;
        CTZ2PanelHost* backdrop = PanelHost();
        // The popup manager maps the sender to its menu id. Without one, -1 matches no menu in
        // OnPopupChoice.
        const int32_t menu = backdrop && backdrop->GetPopupManager() ? backdrop->GetPopupManager()->MenuIdOf(sender) : -1;
        OnPopupChoice(menu, value);
        return kResultSuccess;
    }
    case kMsgPromptTextEntered: {
        const auto* typed = gMessagePointer<const gCString>(value);
        if (!typed) return kResultSuccess;
        // Typed text comes from the opacity prompt, so it is parsed as a percent and sent as a
        // fraction.
        LayerValueRecord r{layerIndex, ParseOpacity(*typed)};
        (void)SendToBackbone(kMsgLayerOpacity, this, gMessageValue(&r));
        return kResultSuccess;
    }
    default: return kResultSuccess;
    }
}

int32_t CTZ3LayerInfo::OnControlPressed(CTZ2Control* control, const gCPoint* local)
{
    // Only the opacity handle reacts to a press; every other control acts on release.
    if (!control || control->GetControlId() != kOpacityHandleId) return kResultSuccess;
    CWidget* handle = control->GetWidget();
    CAppBase* app = CAppBase::Get();
    auto* backdrop = dynamic_cast<CBackdrop*>(handle->GetRoot());
    if (!app) return kResultSuccess;
    // From the press's own point to where the button came up: a way that went 5 pixels sideways is a
    // drag, however late the program saw it, and the opacity is where the button came up.
    const gCPoint press = gPressOnScreen(handle, local);
    // The pointer must move kDragThreshold pixels sideways from the press point before positions
    // count, so a small wobble stays a click.
    CHeldSlack slack(press, kDragThreshold - 1, CHeldSlack::eAxes::kHorizontal);
    float t = 0.0f;
    // Clamped to 1 so a zero-width handle cannot divide by zero.
    const int32_t width = std::max(handle->GetWidth(), 1);
    (void)gFollowHeldPointer({.backdrop = backdrop, .capture = handle}, press, [&](gCPoint p, gCPoint) {
        if (!slack.Take(p)) return true;
        handle->ScreenToLocalPoint(p);
        // The position is the fraction of the handle's width, clamped to 0..1. x = 50 on a
        // 200-wide handle gives 0.25, shown as 25% while dragging.
        t = std::clamp(float(p.x) / float(width), 0.0f, 1.0f);
        ShowOpacity(int32_t(std::nearbyint(t * 100.0f)), 1);
        return true;
    });
    // A press that never left the slack changes nothing and returns success.
    const bool dragged = slack.Left();
    if (!dragged) return kResultSuccess;
    LayerValueRecord r{layerIndex};
    // The value is sent once, on release, and only if it differs from the current opacity or that
    // cannot be read.
    if (QueryBackbone(kMsgLayerOpacity, this, gMessageValue(&r)) != 0 || r.floatValue != t) {
        LayerValueRecord set{layerIndex, t};
        (void)SendToBackbone(kMsgLayerOpacity, this, gMessageValue(&set));
    }
    // Returns kMessageNotMine after a drag instead of success.
    return kMessageNotMine;
}

void CTZ3LayerInfo::ShowOpacityPrompt(CTZ2Control* handle)
{
    CTZ2PanelHost* backdrop = PanelHost();
    if (!backdrop || !backdrop->GetStringPrompt()) return;
    // The prompt opens at the handle's centre, in root coordinates.
    CWidget* w = handle->GetWidget();
    CStringPromptSetup setup;
    setup.textId = 0;
    setup.position = w->frameRect.Centre();
    if (w->parent) w->parent->LocalToRootPoint(setup.position);
    // The title is the opacity label's text without its last character, then a space and the
    // percent sign.
    gCString title = Text(kOpacityLabelId);
    if (!title.IsEmpty()) title = title.Left(title.Length() - 1);
    (void)title.Append(gCString(u" "));
    (void)title.Append(Text(kTextPercentSign));
    setup.labelText = title;
    setup.digitsOnly = 1;
    LayerValueRecord r{layerIndex};
    (void)QueryBackbone(kMsgLayerOpacity, this, gMessageValue(&r));
    // Starts from the current opacity in whole percent. If the query fails, it starts from the
    // record's initial value.
    setup.initialText = gCString::FromUtf8(std::to_string(int32_t(std::nearbyint(r.floatValue * 100.0f))));
    (void)backdrop->GetStringPrompt()->ShowPrompt(setup, this);
}

void CTZ3LayerInfo::OpenBlendMenu(CTZ2Control* button)
{
    CTZ2PanelHost* backdrop = PanelHost();
    if (!backdrop || !backdrop->GetPopupManager()) return;
    CMenuIdList ticked;
    LayerValueRecord blend{layerIndex};
    // The layer's current mode is ticked in the menu when it can be read.
    if (QueryBackbone(kMsgLayerBlendMode, this, gMessageValue(&blend)) == 0) (void)ticked.Add(blend.intValue);
    CWidget* w = button->GetWidget();
    // The menu opens from the button's bottom-left corner toward the right and down.
    gCPoint at = w->frameRect.BottomLeft();
    if (w->parent) w->parent->LocalToRootPoint(at);
    COpenMenuRequest request;
    request.owner = this;
    request.resourceId = kBlendMenuId;
    request.x = at.x;
    request.y = at.y;
    request.direction = kPopupRightDown;
    request.checkedIds = &ticked;
    (void)backdrop->GetPopupManager()->OpenMenu(request);
}

void CTZ3LayerInfo::OnPopupChoice(int32_t menuId, int64_t itemId)
{
    // The chosen item id travels as the record's int value; the float is unused here.
    if (menuId == kBlendMenu || menuId == kMoreBlendMenu || menuId == kBlendMenuId || menuId == kMoreBlendMenuId) {
        LayerValueRecord r{layerIndex, 0.0f, itemId};
        (void)SendToBackbone(kMsgLayerBlendMode, this, gMessageValue(&r));
    } else if (menuId == kReliefMenu) {
        LayerValueRecord r{layerIndex, 0.0f, itemId};
        (void)SendToBackbone(kMsgLayerReliefCombine, this, gMessageValue(&r));
        // Flushes the backdrop only after a relief choice.
        if (CBackdrop* backdrop = GetBackdrop()) backdrop->Flush();
    }
}

int32_t CTZ3LayerInfo::MoveGroupUp()
{
    const int32_t L = layerIndex;
    int32_t destination = L;
    // Scans the entries below L for the end marker of the group that starts at L. Destination
    // skips the group's span: L 5 with its end at 2 gives 5 + 3 + 1 = 9. With no end marker,
    // destination stays L.
    for (int32_t i = 0; i < L; ++i) {
        LayerGroupStateQuery q{i};
        // A failed query aborts the move and returns its code.
        if (int32_t rc = QueryBackbone(kMsgGetLayerGroupState, this, gMessageValue(&q))) return rc;
        if (q.state.kind == kLayerKindGroupEnd && q.state.groupStart == L) {
            destination = L + (L - i) + 1;
            break;
        }
    }
    // Screen updates are held until the move has been sent and guard goes out of scope.
    gCUpdateSuspender guard(GetBackdrop());
    int32_t pair[2] = {L, destination};
    (void)SendToBackbone(kMsgMoveLayerUp, StackTarget(), gMessageValue(pair));
    return kResultSuccess;
}

int32_t CTZ3LayerInfo::TakeOutOfGroup(gCCmdTarget& asker, gCCmdTarget* sender, int32_t layer)
{
    // Queries and sends go through asker, and the move goes to sender, so callers other than this
    // pane can use it.
    LayerGroupStateQuery entry{layer};
    if (int32_t rc = asker.QueryBackbone(kMsgGetLayerGroupState, &asker, gMessageValue(&entry))) return rc;
    // Only a paint layer that lies inside a group is moved; anything else returns success
    // unchanged.
    if (entry.state.kind != kLayerKindPaint || entry.state.groupStart < 0) return kResultSuccess;
    // Taken from below the start marker, the layer lands right above it.
    int32_t pair[2] = {layer, entry.state.groupStart};
    (void)asker.SendToBackbone(kMsgMoveLayer, sender, gMessageValue(pair));
    return kResultSuccess;
}

int32_t CTZ3LayerInfo::OnControlClicked(CTZ2Control* control)
{
    if (!control) return kResultSuccess;
    const int32_t L = layerIndex;
    // The handle, the blend button and the name field are matched by control id before the item
    // switch, and none of them hide the pane.
    if (control->GetControlId() == kOpacityHandleId) {
        ShowOpacityPrompt(control);
        return kResultSuccess;
    }
    if (control->GetControlId() == kBlendButtonId) {
        OpenBlendMenu(control);
        return kResultSuccess;
    }
    // The name field's release is ignored; its edits are committed by the key, focus and hide
    // paths.
    if (control->GetControlId() == kNameFieldId) return kResultSuccess;
    CTZ2PanelHost* backdrop = PanelHost();
    // Menu rows are matched by item id. Every action not returning early falls through to the hide
    // after the switch.
    switch (ControlItemId(control)) {
    case kTextDeleteLayer:
    case kTextDeleteGroup: (void)SendToBackbone(kMsgDeleteLayer, StackTarget(), L); break;
    case kTextMoveLayerUp: {
        int32_t pair[2] = {L, L + 1};
        (void)SendToBackbone(kMsgMoveLayerUp, StackTarget(), gMessageValue(pair));
        break;
    }
    case kTextMergeDown: {
        // Entry 0 has nothing below it, so the pane stays open.
        if (L == 0) return kResultSuccess;
        int32_t pair[2] = {L, L - 1};
        (void)SendToBackbone(kMsgMergeLayerDown, StackTarget(), gMessageValue(pair));
        break;
    }
    case kTextFlatten: (void)SendToBackbone(kMsgFlattenLayers, this, 0); break;
    // Paper and transform hide this pane first and return early, because another panel takes its
    // place.
    case kTextPaperItem: {
        (void)Hide(0, 0, 0);
        CTZ2Pane* paper = backdrop ? backdrop->FindPanel(CTZ2PanelHost::ePanel::kPaperControls) : nullptr;
        CTZ2Pane* stack = backdrop ? backdrop->FindPanel(CTZ2PanelHost::ePanel::kLayerStack) : nullptr;
        // The paper panel is shown for layer L, with the stack panel passed along. If it is
        // missing or fails, a fatal message is shown.
        if (!paper || paper->Show(1, 1, L, stack) != 0) CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextPaperControlsFailed);
        return kResultSuccess;
    }
    case kTextClearLayer: (void)SendToBackbone(kMsgClearLayer, StackTarget(), L); break;
    case kTextHideGroup:
    case kTextShowGroup: {
        LayerValueRecord r{L, ControlItemId(control) == kTextHideGroup ? 0.0f : 1.0f};
        (void)SendToBackbone(kMsgLayerVisibility, this, gMessageValue(&r));
        break;
    }
    case kTextNewLayerInGroup: {
        // Makes the layer below current, or entry 0 when L is 0, before adding, so the new layer
        // lands there. If either send fails, a fatal message is shown and the pane stays open.
        int32_t below = std::max(L - 1, 0);
        if (SendToBackbone(kMsgCurrentLayer, this, gMessageValue(&below)) != 0 ||
            SendToBackbone(kMsgAddLayer, this, 0) != 0) {
            CTZ2PanelHost::ShowFatalMessage(kResultCreateFailed, kTextAddLayerFailed);
            return kResultSuccess;
        }
        break;
    }
    case kTextMoveGroupUp:
        if (int32_t rc = MoveGroupUp()) return rc;
        break;
    case kTextMergeGroup: (void)SendToBackbone(kMsgMergeGroup, StackTarget(), L); break;
    case kTextTakeOutOfGroup: (void)TakeOutOfGroup(*this, StackTarget(), L); break;
    case kTextTransformGroup:
        (void)Hide(0, 0, 0);
        if (backdrop) (void)backdrop->ShowLayerTransformPanel(L);
        return kResultSuccess;
    // Items with no action here, and rows whose id matches no case, still hide the pane.
    default: break;
    }
    (void)Hide(0, 1, 0);
    return kResultSuccess;
}

int32_t CTZ3LayerInfo::OnRootKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key)
{
    return gHideOnEnterOrEscape(gMessagePointer<CTZ3LayerInfo>(user), w, handledBy, key);
}

int32_t CTZ3LayerInfo::OnNameKeyDown(int64_t user, CWidget* w, CWidget** handledBy, int32_t key)
{
    auto* self = gMessagePointer<CTZ3LayerInfo>(user);
    // Enter commits the typed text, then hides. Escape only hides, but OnHidingVeto still commits
    // a changed name.
    if (key == kKeyEnter || key == kKeyEscape) {
        if (handledBy) *handledBy = w;
        if (key == kKeyEnter) {
            gCString typed;
            if (auto* entry = dynamic_cast<CTxEdWidget*>(w); entry && entry->GetTextString(typed) == 0) self->CommitName(typed);
        }
        (void)self->Hide(1, 1, 0);
        return 0;
    }
    // Other keys go to the entry's own handler, with handledBy cleared first.
    if (handledBy) *handledBy = nullptr;
    return w->OnKeyDown(handledBy, key);
}

int32_t CTZ3LayerInfo::OnRootMessage(int64_t user, CWidget* w, uint32_t message, int64_t a, int64_t)
{
    auto* self = gMessagePointer<CTZ3LayerInfo>(user);
    // Messages are ignored while the root is hidden.
    if (!w->IsShown()) return 0;
    // Commits when the widget losing focus belongs to the name field inside this pane.
    if (message == kMsgFocusLost) {
        const auto* lost = gMessagePointer<const CWidget>(a);
        if (lost && lost->parent && lost->parent->GetID() == kNameFieldId && lost->IsDescendantOf(w)) self->CommitChangedName();
        return 0;
    }
    // A press outside the pane hides it; OnHidingVeto commits the name on the way out.
    if (message >= kMsgPressOutsideLeft && message <= kMsgPressOutsideRight) (void)self->Hide(0, 1, 0);
    return 0;
}
