// The new-painting dialog's construction, the building of its controls, showing, the layout of its
// panels and hiding.
#include <algorithm>
#include <new>
#include <string>

#include "app/canvas/CProxyCanvas.h"
#include "app/paint/CCanvasInfo.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/CTZ2FreeButton.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/paper/CNewFile.h"
#include "app/ui/paper/CTZ3SizePreset.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gMinMax.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr float kFieldFontSize = 12.0f;
// The space between the stacked panels in LayOutPanels.
constexpr int32_t kPanelGap = 10;
// The fields' right edges stand this far left of the size box's middle; the unit button fills the gap.
constexpr int32_t kFieldGap = 51;
// The grain name set on the paper record at creation and again after each exchange in OnShowing.
const char16_t* const kNewPaperGrain = u"PP_FinePaper";

gCString IntText(int32_t value) { return gCString::FromNarrow(std::to_string(value).c_str()); }

// The label font size of a size button in the current language, or 0 for none.
float SizeButtonFontSize(int32_t buttonId, int64_t language)
{
    // Spanish sizes only the menu button; Japanese sets every button to 12; the six languages
    // below use 11 on the menu button and 12 elsewhere; any other language keeps the resource's
    // size.
    switch (language) {
    case kTextLanguageSpanish: return buttonId == CNewFile::kSizeMenuButtonId ? 12.0f : 0.0f;
    case kTextLanguageJapanese: return 12.0f;
    case kTextLanguageRussian:
    case kTextLanguagePortuguese:
    case kTextLanguageTurkish:
    case kTextLanguageBrazilian:
    case kTextLanguageLatinSpanish:
    case kTextLanguageKorean: return buttonId == CNewFile::kSizeMenuButtonId ? 11.0f : 12.0f;
    default: return 0.0f;
    }
}


} // namespace

CNewFile::CNewFile()
{
    resourceId = kResourceId;
    widgetKind = kPaneImWidget;
    modal = 1;
    swatchStyle = kGrainSwatchColour;
    presets.SetGrowBy(-1);
}

CNewFile::~CNewFile()
{
    // The dialog owns the field helpers, the tracing file and the built-in size list, and frees
    // them here.
    delete tracingImageFile;
    delete widthEdit;
    delete heightEdit;
    delete resolutionEdit;
    delete builtInSizes;
    ClearPresets();
}

int32_t CNewFile::OnCreate()
{
    if (!root) return kResultResourceNotFound;
    // Both handlers get a pointer to this dialog as their user value, which is how the static
    // handlers receive the dialog.
    root->SetKeyDownHandler(&CNewFile::OnRootKeyDown, reinterpret_cast<int64_t>(this));
    root->SetMessageHandler(&CNewFile::OnFocusLost, reinterpret_cast<int64_t>(this));

    paper = new CCanvasInfo();
    if (!paper) return kResultCreateFailed;
    paper->grainName = kNewPaperGrain;
    // The panel texture must be available before any panel is drawn.
    if (!gGetImageResource(kPanelTextureId, nullptr, nullptr)) return kResultCreateFailed;

    if (int32_t rc = SetUpConfirmBar()) return rc;
    // The confirm bar is looked up by id when setting it up left it unset.
    if (!confirmBar) confirmBar = root->FindById(kConfirmBarId);
    if (!confirmBar) return kResultResourceNotFound;

    paperBox = root->FindById(kPaperBoxId);
    if (!paperBox) return kResultResourceNotFound;
    (void)paperBox->SetHeight(kPaperBoxHeight, 0);
    if (int32_t rc = DrawPanel(paperBox)) return rc;
    // Each of the three boxes must exist and is drawn as a panel; the first failure ends creation.
    for (auto [id, member] : {std::pair{kSettingsBoxId, &paperSettingsBox}, std::pair{kSizeBoxId, &sizeBox},
                              std::pair{kTracingRowId, &tracingRow}}) {
        *member = root->FindById(id);
        if (!*member) return kResultResourceNotFound;
        if (int32_t rc = DrawPanel(*member)) return rc;
    }
    // The preview widget is optional and may stay null.
    paperPreviewWidget = paperBox->FindById(kCellThumbnailId);

    // The controls are built only after the boxes they are found in have been set.
    if (int32_t rc = BuildPaperSettingControls()) return rc;
    if (int32_t rc = BuildSizeControls()) return rc;
    if (int32_t rc = BuildTracingImageRow()) return rc;
    return BuildPaperListButtons();
}

int32_t CNewFile::BuildSizeControls()
{
    const int32_t boxWidth = sizeBox->GetWidth();
    // The width and height fields start at the root's current size, and the resolution field at
    // the resolution rounded with saturation.
    const int32_t initial[] = {root->GetWidth(), root->GetHeight(), gRoundSaturated(resolution)};
    const int32_t ids[] = {kWidthFieldId, kHeightFieldId, kResolutionFieldId};
    CTZ2TextEdit** edits[] = {&widthEdit, &heightEdit, &resolutionEdit};
    for (int32_t i = 0; i < 3; ++i) {
        auto* edit = new CTZ2TextEdit();
        if (!edit) return kResultCreateFailed;
        *edits[i] = edit;
        // The helper is stored before the lookups, so an early return still leaves it for the
        // destructor to free.
        CWidget* widget = sizeBox->FindById(ids[i]);
        if (!widget) return kResultResourceNotFound;
        if (int32_t rc = edit->Attach(widget, this, nullptr, -1)) return rc;
        edit->SetLabelNumeric(1, true);
        if (auto* text = dynamic_cast<CTxEdWidget*>(edit->GetLabelWidget())) {
            // The press handler decides about the focus: taken by the press itself, the focus would
            // already be there and a first click would place the caret instead of selecting the text.
            text->takesFocus = 0;
            text->SetLButtonDownHandler(&CNewFile::OnEditPress, reinterpret_cast<int64_t>(this));
            (void)text->SetText(IntText(initial[i]), 1, 0);
            text->SetKeyDownHandler(&CNewFile::OnEditKeyDown, reinterpret_cast<int64_t>(this));
            (void)text->SetPointSize(kFieldFontSize, 1, 0);
        }
    }

    // Fields right-aligned to the left of the middle, each label left of its field.
    CWidget* widthField = widthEdit->GetWidget();
    // The width field's X is half the box minus its width and kFieldGap: a box 400 wide and a
    // field 80 wide give X 69, putting its right edge 51 pixels left of the middle.
    CWidget* heightField = heightEdit->GetWidget();
    CWidget* resolutionField = resolutionEdit->GetWidget();
    (void)widthField->SetX(boxWidth / 2 - (widthField->GetWidth() + kFieldGap), 0);
    (void)heightField->SetX(boxWidth / 2 - (heightField->GetWidth() + kFieldGap), 0);
    (void)resolutionField->SetX(boxWidth / 2 - (heightField->GetWidth() + kFieldGap), 0);
    // Each label ends 10 pixels left of its field; a label that is not found is skipped.
    for (auto [labelId, field] : {std::pair{kWidthLabelId, widthField}, std::pair{kHeightLabelId, heightField},
                                  std::pair{kResolutionLabelId, resolutionField}}) {
        if (CWidget* label = sizeBox->FindById(labelId))
            (void)label->SetX(field->GetPosition().x - 10 - label->GetWidth(), 0);
    }
    // The unit text after the resolution field starts 5 pixels to its right.
    if (CWidget* after = sizeBox->FindById(kResolutionUnitTextId)) (void)after->SetX(resolutionField->frameRect.right + 5, 0);

    // The three size buttons, of one width, right of the middle.
    const int64_t language = gInterfaceLanguageTextId();
    // A button stays null when its widget is missing or binding fails.
    CTZ2FreeButton* buttons[3] = {};
    const int32_t buttonIds[] = {kWindowSizeButtonId, kTracingSizeButtonId, kSizeMenuButtonId};
    for (int32_t i = 0; i < 3; ++i) {
        CWidget* widget = sizeBox->FindById(buttonIds[i]);
        if (!widget) continue;
        if (const float size = SizeButtonFontSize(buttonIds[i], language); size > 0.0f) {
            if (auto* label = dynamic_cast<CTxWidget*>(widget->FindById(kFreeButtonLabelId))) {
                (void)label->SetPointSize(size, 1, 0);
                (void)label->MoveBy(0, 1, 0);
            }
        }
        (void)BindControl<CTZ2FreeButton>(widget, nullptr, &buttons[i]);
    }
    // The widths are evened out only when all three buttons are bound; a widened button rebuilds
    // its images.
    if (buttons[0] && buttons[1] && buttons[2]) {
        int32_t widest = 0;
        for (CTZ2FreeButton* b : buttons) widest = std::max(widest, b->GetWidget()->GetWidth());
        for (CTZ2FreeButton* b : buttons) {
            CWidget* widget = b->GetWidget();
            if (widget->GetWidth() != widest) {
                (void)widget->SetWidth(widest, 0);
                (void)b->BuildImages(0);
            }
            // Each button starts 10 pixels right of its parent's middle, or 15 pixels further left
            // in Italian.
            const int32_t parentWidth = widget->parent ? widget->parent->GetWidth() : boxWidth;
            (void)widget->SetX(parentWidth / 2 + 10 - (language == kTextLanguageItalian ? 15 : 0), 0);
        }
    }
    // The mask is looked up first, so a second build does not add another one; a mask that fails
    // to insert is freed.
    if (CWidget* menuButton = sizeBox->FindById(kSizeMenuButtonId); menuButton && !menuButton->FindById(kSizeMenuMaskId)) {
        if (CMaskWidget* mask = CMaskWidget::CreateByID(kSizeMenuMaskId, nullptr, nullptr)) {
            if (menuButton->InsertChild(mask, 0) != kResultSuccess) delete mask;
        }
    }

    // The unit button covers the unit labels right of the width and height fields.
    CWidget* unitWidget = root->FindById(kUnitButtonId);
    if (!unitWidget) return kResultSuccess;
    // In Japanese the height unit label is raised to y -10.
    if (language == kTextLanguageJapanese) {
        if (CWidget* label = unitWidget->FindById(kHeightUnitLabelId)) (void)label->SetY(-10, 0);
    }
    auto* unitButton = new CTZ2Button();
    // Failing to make or attach the unit button is not an error: the dialog carries on without it,
    // and hides the widget when attaching failed.
    if (!unitButton) return kResultSuccess;
    if (unitButton->Attach(unitWidget, this, nullptr, -1) != kResultSuccess || controls.Add(unitButton) != kResultSuccess) {
        delete unitButton;
        unitWidget->SetShown(0, 0);
        return kResultSuccess;
    }
    // The button spans from the width field's right edge and top down to the height field's
    // bottom, and across to the parent's middle: with the field's right edge at 149 in a parent
    // 400 wide, it is 51 wide.
    const gCRect widthFrame = widthField->frameRect;
    (void)unitWidget->SetPosition(widthFrame.right, widthFrame.top, 0);
    (void)unitWidget->SetHeight(heightField->frameRect.bottom - widthFrame.top, 0);
    const int32_t parentWidth = unitWidget->parent ? unitWidget->parent->GetWidth() : boxWidth;
    (void)unitWidget->SetWidth(parentWidth / 2 - widthFrame.right, 0);
    return kResultSuccess;
}

int32_t CNewFile::BuildTracingImageRow()
{
    const int32_t rowWidth = tracingRow->GetWidth();
    // The tracing button ends 5 pixels left of the row's middle and its text begins 5 pixels right
    // of it; only the three named languages and Japanese change the text size.
    if (CWidget* button = tracingRow->FindById(kTracingButtonId)) {
        (void)BindControl<CTZ2FreeButton>(button, nullptr);
        (void)button->SetX(rowWidth / 2 - (button->GetWidth() + 5), 0);
    }
    if (auto* text = dynamic_cast<CTxWidget*>(tracingRow->FindById(kTracingTextId))) {
        (void)text->SetX(rowWidth / 2 + 5, 0);
        const int64_t language = gInterfaceLanguageTextId();
        if (language == kTextLanguageItalian || language == kTextLanguageBrazilian || language == kTextLanguageLatinSpanish)
            (void)text->SetPointSize(12.0f, 1, 0);
        else if (language == kTextLanguageJapanese)
            (void)text->SetPointSize(11.0f, 1, 0);
    }
    return kResultSuccess;
}

int32_t CNewFile::OnShowing(int32_t, int32_t flush, int64_t)
{
    CTZ2PanelHost* main = PanelHost();
    // The document's modified flag, asked of the backbone, is passed to the panel host for its
    // save prompt.
    int32_t modified = 0;
    (void)QueryBackbone(kMsgDocumentModified, this, gMessageValue(&modified));
    if (main) main->SetModifiedAtSavePrompt(modified);

    if (!paper) paper = new CCanvasInfo();
    if (!paper) return kResultCreateFailed;
    // The record travels as the sender, the layer index as the value.
    if (QueryBackbone(kMsgExchangePaper, reinterpret_cast<gCCmdTarget*>(paper), -1) != kResultSuccess)
        return kResultBadParameter;
    // Grain and opacity are set after the exchange, overriding whatever the exchange put in the
    // record.
    paper->grainName = kNewPaperGrain;
    paper->opacity = 255;

    // A tracing image from an earlier showing is dropped.
    delete tracingImageFile;
    tracingImageFile = nullptr;
    // The unit comes from the panel host, then from the document record when there is one; the
    // record also gives the size and resolution shown. Without a record the previous values stay.
    if (main) unit = main->GetUnitSetting();

    CProjectInfo* document = nullptr;
    if (QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&document)) == kResultSuccess && document) {
        resolution = document->resolution;
        unit = document->unit;
        width = float(document->width);
        height = float(document->height);
        if (int32_t rc = ShowSize(0)) return rc;
        ShowResolution();
    }

    // Previews, highlights and the frosted background come before the layout, which needs the
    // root's final size.
    if (int32_t rc = MakePreviewCanvases()) return rc;
    if (int32_t rc = ResetHighlights()) return rc;
    if (!gGetImageResource(kPanelTextureId, nullptr, nullptr)) return kResultCreateFailed;
    if (int32_t rc = DrawFrostedBackground()) return rc;
    // The frosted background sizes the root while the shared half is still a placeholder.
    if (root->parent && (root->GetWidth() != root->parent->GetWidth() || root->GetHeight() != root->parent->GetHeight()))
        (void)root->SetSize(root->parent->GetWidth(), root->parent->GetHeight(), 0);
    // LayOutPanels centres on the root's size, so it runs after the root has been made to match
    // its parent.
    LayOutPanels();

    if (int32_t rc = ShowTracingImage(1)) return rc;
    if (int32_t rc = ShowPaperInControls(1)) return rc;
    if (int32_t rc = DrawGrainSwatch(0)) return rc;
    (void)LoadPaperList();
    if (int32_t rc = BuildPaperCells()) return rc;
    if (int32_t rc = ShowPaperPage(0)) return rc;

    // The root comes to the front, shows, takes the focus and the capture; then the width field
    // claims the focus so that typing starts there.
    root->BringToFront(0);
    root->SetShown(1, 0);
    root->ClaimFocus(0);
    if (CBackdrop* backdrop = GetBackdrop()) (void)backdrop->CaptureWidget(root);
    if (widthEdit && widthEdit->GetLabelWidget()) widthEdit->GetLabelWidget()->ClaimFocus(0);
    if (flush) root->Flush();
    return kPaneVeto;
}

void CNewFile::LayOutPanels()
{
    const int32_t rootWidth = root->GetWidth();
    const int32_t rootHeight = root->GetHeight();
    // The papers box shows only when the root is at least kPaperBoxMinWindowHeight tall.
    const bool withPapers = rootHeight >= kPaperBoxMinWindowHeight;
    paperBox->SetShown(withPapers ? 1 : 0, 0);
    // The stack is the four panels' heights plus three gaps, with one more gap and the papers box
    // when that box shows.
    int32_t stack = paperSettingsBox->GetHeight() + confirmBar->GetHeight() + tracingRow->GetHeight() + 3 * kPanelGap +
                    sizeBox->GetHeight();
    if (withPapers) stack += kPanelGap + paperBox->GetHeight();
    // The stack is centred vertically: a root 700 high and a stack of 500 start it at y 100.
    int32_t y = rootHeight / 2 - stack / 2;
    // The panels go top to bottom in this order, each centred across and sent to the back, with
    // the next one starting kPanelGap below the last one's bottom.
    for (CWidget* panel : {sizeBox, tracingRow, withPapers ? paperBox : nullptr, paperSettingsBox, confirmBar}) {
        if (!panel) continue;
        (void)panel->SetPosition(rootWidth / 2 - panel->GetWidth() / 2, y, 0);
        panel->SendToBack(0);
        y = panel->frameRect.bottom + kPanelGap;
    }
}

int32_t CNewFile::OnHidingVeto(int32_t, int32_t flush, int64_t)
{
    (void)ClearPaperList();
    // Every capture on the backdrop is released, not only the dialog's own, and the backdrop takes
    // the focus.
    if (CBackdrop* backdrop = GetBackdrop()) {
        while (backdrop->captureStack.Count() > 0) backdrop->ReleaseCapture();
        // A number field holding the focus is read as it loses it.
        backdrop->ClaimFocus(0);
    }
    // Without a root, only the paper list and the captures are dealt with.
    if (!root) return kPaneVeto;
    // The root is hidden, its preview canvas freed, and it shrinks to 1 by 1 pixel until the next
    // showing sizes it to its parent.
    root->SetShown(0, 0);
    delete previewCanvas;
    previewCanvas = nullptr;
    (void)root->SetSize(1, 1, 0);
    if (flush) root->Flush();
    return kPaneVeto;
}
