/*
 * Turns a chosen menu item into an action. Install stores the language switch in a file-level
 * pointer and registers RunInstalled, which builds a fresh CEKXMenuCommands over
 * CEKXBackdrop::Get() and the calling menu bar for each item. Execute picks a handler by menu id,
 * and each handler picks by item id. An item can send a message to the backbone or backdrop, query
 * a value and send it back inverted, or call the backdrop directly. Most items return
 * kResultSuccess whatever their calls return; a few, such as Print, Undo, the Tools menu and
 * ToggleByQuery, hand their call's result back.
 */
#include "app/ui/backdrop/CEKXMenuCommands.h"

#include <cmath>

#include "app/document/CEKXBackbone.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CProjectInfo.h"
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/layers/CTZ3LayerInfo.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gMinMax.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"

namespace {

// Menu ids: the drop-downs of the titles, then the menus opened from them.
constexpr int32_t kMenuFile = 8040;
constexpr int32_t kMenuEdit = 8041;
constexpr int32_t kMenuView = 8042;
constexpr int32_t kMenuTools = 8043;
constexpr int32_t kMenuHelp = 8045;
constexpr int32_t kMenuOptions = 8091;
// Execute routes kMenuLayer and kMenuLayers to the same handler, and both blend-mode menus to the
// same message.
constexpr int32_t kMenuRecent = 9034;
constexpr int32_t kMenuLayer = 9035;
constexpr int32_t kMenuLayers = 9036;
constexpr int32_t kMenuBlendModes = 9037;
constexpr int32_t kMenuBlendModesMore = 9038;
constexpr int32_t kMenuLayerSetting = 9039;
constexpr int32_t kMenuStencils = 50296;
constexpr int32_t kMenuColourMode = 50510;
constexpr int32_t kMenuTracing = 51790;
constexpr int32_t kMenuLanguage = 54200;

// Item ids are the text ids of the items' labels (framework/core/gTextIds.h names them). The rows
// below have no text of their own: empty rows and the recent paintings.
constexpr uint32_t Item(uint32_t n) { return 3000000000u + n; }
// Each is 3000000000 plus n, e.g. Item(362) is 3000000362, which still fits in the 32 bits Execute
// keeps of an item id.
constexpr uint32_t kFileEmpty = Item(362);
constexpr uint32_t kViewEmpty121 = Item(121);
constexpr uint32_t kViewEmpty321 = Item(321);
// Ten recent rows, Item(289) through Item(298); RecentFile turns them into list indices 0 to 9,
// e.g. Item(291) into index 2.
constexpr uint32_t kFirstRecent = Item(289);
constexpr uint32_t kLastRecent = Item(298);

// The value of kMsgShowTracing that shows a hidden tracing image and hides a shown one.
constexpr int64_t kTracingToggle = 2;

// Set by Install and cleared by Uninstall; RunInstalled copies it into each executor it builds.
CEKXMenuCommands::LanguageSwitch gLanguageSwitch = nullptr;

// The callback the menu bar calls: one temporary executor per item. Every handler checks backdrop
// before using it.
int32_t RunInstalled(CTZ2MenuBar* bar, int32_t menuId, int64_t itemId)
{
    return CEKXMenuCommands(CEKXBackdrop::Get(), bar, gLanguageSwitch).Execute(menuId, itemId);
}

} // namespace

void CEKXMenuCommands::Install(LanguageSwitch languageSwitch)
{
    gLanguageSwitch = languageSwitch;
    // The switch is stored before the executor is registered, so the first item routed through
    // RunInstalled already sees it.
    gSetMenuCommandExecutor(&RunInstalled);
}

void CEKXMenuCommands::Uninstall()
{
    // Unregistering first means no item reaches RunInstalled after the switch has been cleared.
    gSetMenuCommandExecutor(nullptr);
    gLanguageSwitch = nullptr;
}

int32_t CEKXMenuCommands::Execute(int32_t menuId, int64_t itemId)
{
    // Every handler sends or queries through bar, so without one the item is dropped and counted
    // as done.
    if (!bar) return kResultSuccess;
    const auto item = uint32_t(itemId);
    switch (menuId) {
    case kMenuFile: return File(item);
    case kMenuEdit: return Edit(item);
    case kMenuView: return View(item);
    // The item id itself is the message value, naming the tool, and the send's result is handed
    // back.
    case kMenuTools: return bar->SendToBackbone(kMsgToolSelected, bar, int32_t(item));
    case kMenuHelp:
        // The language rows switch the language, as the language menu does.
        if (item >= kTextHelpEnglish && item <= kTextHelpGerman) {
            // The switch's result is dropped and the item counts as done; with no switch installed
            // the row does nothing.
            if (language) (void)language(menuId, int32_t(item));
            return kResultSuccess;
        }
        return Help(item);
    case kMenuOptions: return Options(item);
    case kMenuRecent: return RecentFile(item);
    case kMenuLayer:
    case kMenuLayers: return Layer(item);
    case kMenuBlendModes:
    // The item id itself becomes the value sent, so a row's id is the blend mode it selects.
    case kMenuBlendModesMore: return LayerSetting(kMsgLayerBlendMode, item);
    case kMenuLayerSetting: return LayerSetting(kMsgLayerReliefCombine, item);
    case kMenuColourMode: return ColourPickerMode(item);
    case kMenuTracing: return Tracing(item);
    case kMenuStencils: return Stencils(item);
    case kMenuLanguage:
        if (language) (void)language(menuId, int32_t(item));
        return kResultSuccess;
    default: return kResultSuccess;
    }
}

// ---- Painting files ----

int32_t CEKXMenuCommands::File(uint32_t item)
{
    switch (item) {
    // Print and Quit need no backdrop, so they are handled before the backdrop check below.
    case kTextPrint: return bar->SendToBackbone(kMsgPrint, bar, 0);
    case kTextQuit:
        if (CAppBase* app = CAppBase::Get()) (void)app->Quit();
        return kResultSuccess;
    default: break;
    }
    // Every remaining File item calls into the backdrop, so without one they all succeed without
    // effect.
    if (!backdrop) return kResultSuccess;
    switch (item) {
    case kTextNewPainting: return backdrop->NewPainting(0);
    case kTextOpen: return backdrop->OpenPainting(nullptr, 0);
    case kTextSave: return backdrop->SavePainting(0);
    // SavePainting's argument separates Save (0) from Save As (1).
    case kTextSaveAs: return backdrop->SavePainting(1);
    case kTextExportImage: return backdrop->ExportImage();
    case kTextNewFromImage: return backdrop->NewPaintingFromImage(0);
    case kFileEmpty: (void)backdrop->EmptyCommand362(); return kResultSuccess;
    default: return kResultSuccess;
    }
}

int32_t CEKXMenuCommands::RecentFile(uint32_t item)
{
    // Checked before the range test so this row is never treated as a recent painting.
    if (item == kTextClearRecent) {
        (void)bar->SendToBackbone(kMsgClearRecent, bar, 0);
        return kResultSuccess;
    }
    if (item < kFirstRecent || item > kLastRecent) return kResultSuccess;
    RecentEntryRecord entry;
    // E.g. Item(292) gives index 3; the backbone is asked to fill in the path for that index.
    entry.index = int32_t(item - kFirstRecent);
    (void)bar->QueryBackbone(kMsgRecentEntry, bar, gMessageValue(&entry));
    gCFRef file;
    (void)file.SetPathString(entry.path);
    // A missing file is reported and removed from the list instead of being opened.
    if (!gFileExists(&file)) {
        Report(kResultReadWriteFailed, kTextPaintingNotFound);
        // The list takes the painting's path to drop.
        (void)bar->SendToBackbone(kMsgRemoveRecentPainting, bar, gMessageValue(&entry.path));
        return kResultSuccess;
    }
    // Any open failure is reported with kResultBadParameter, whatever code OpenPainting returned;
    // the menu item still succeeds.
    if (backdrop && backdrop->OpenPainting(&file, 0) != kResultSuccess) Report(kResultBadParameter, kTextFileNotOpened);
    return kResultSuccess;
}

// ---- Edit and layers ----

int32_t CEKXMenuCommands::CurrentLayer()
{
    // Stays 0 when the query fails or leaves it unset, so callers then act on layer 0.
    int32_t index = 0;
    (void)bar->QueryBackbone(kMsgCurrentLayer, bar, gMessageValue(&index));
    return index;
}

int32_t CEKXMenuCommands::ClearCurrentLayer()
{
    // The layer manager refuses a layer that is not a paint layer; nothing to report.
    (void)bar->SendToBackbone(kMsgClearLayer, bar, CurrentLayer());
    return kResultSuccess;
}

int32_t CEKXMenuCommands::Edit(uint32_t item)
{
    switch (item) {
    case kTextUndo: return bar->SendToBackbone(kMsgUndo, bar, 0);
    case kTextRedo: return bar->SendToBackbone(kMsgRedo, bar, 0);
    case kTextClearLayer: return ClearCurrentLayer();
    case kTextTransformLayer: {
        // Unlike CurrentLayer, the query's result is checked here, so a failed query opens no
        // transform panel at all.
        int32_t index = 0;
        const int32_t rc = bar->QueryBackbone(kMsgCurrentLayer, bar, gMessageValue(&index));
        if (rc == kResultSuccess && backdrop) (void)backdrop->ShowLayerTransformPanel(index);
        return kResultSuccess;
    }
    case kTextTransformAllLayers:
        // -1 is passed in place of a layer index for the all-layers item.
        if (backdrop) (void)backdrop->ShowLayerTransformPanel(-1);
        return kResultSuccess;
    case kTextCopyLayer: (void)bar->SendToBackbone(kMsgCopyLayer, bar, CurrentLayer()); return kResultSuccess;
    case kTextPasteLayer:
        // With a backdrop the paste goes through it and its result is returned; only without one
        // is the message sent directly, with no sender.
        if (backdrop) return backdrop->PasteLayer();
        (void)bar->SendToBackbone(kMsgPasteLayer, nullptr, 0);
        return kResultSuccess;
    default: return kResultSuccess;
    }
}

int32_t CEKXMenuCommands::Layer(uint32_t item)
{
    // Clear Layer is shared with the Edit menu and goes the same way.
    if (item == kTextClearLayer) return ClearCurrentLayer();
    // Adding, deleting, moving, merging and flattening run as the layer panel runs them, on the
    // current layer.
    if (item >= Item(200) && item <= Item(206) && item != kTextPaperItem) {
        // dynamic_cast yields null when layerStack is not a CTZ2LayerStack, and the command is
        // then skipped.
        auto* stack = backdrop ? dynamic_cast<CTZ2LayerStack*>(backdrop->layerStack) : nullptr;
        if (stack) (void)stack->RunLayerCommand(item, CurrentLayer());
        return kResultSuccess;
    }
    if (item == kTextTakeOutOfGroup) {
        // Without a layer stack the menu bar is used as the command target.
        gCCmdTarget* stack = backdrop && backdrop->layerStack ? backdrop->layerStack : static_cast<gCCmdTarget*>(bar);
        return CTZ3LayerInfo::TakeOutOfGroup(*bar, stack, CurrentLayer());
    }
    // Every item other than the paper item stops here.
    if (item != kTextPaperItem) return kResultSuccess;
    const int32_t index = CurrentLayer();
    // Without the pane there is nothing to show, which is a failed showing.
    CTZ2Pane* pane = backdrop ? backdrop->paperControls : nullptr;
    // Any failure, including the pane's own code, is reported as kResultCreateFailed; the item
    // still succeeds.
    const int32_t rc = pane ? pane->Show(1, 1, index, backdrop->layerStack) : kResultCreateFailed;
    if (rc != kResultSuccess) Report(kResultCreateFailed, kTextPaperControlsFailed);
    return kResultSuccess;
}

int32_t CEKXMenuCommands::LayerSetting(uint32_t message, uint32_t item)
{
    LayerValueRecord record;
    // An unanswered layer query gives 0 here, so the send below is skipped as well.
    record.index = CurrentLayer();
    // The bottom layer takes neither a blend mode nor the setting.
    if (record.index == 0) return kResultSuccess;
    record.intValue = int64_t(item);
    (void)bar->SendToBackbone(message, bar, gMessageValue(&record));
    return kResultSuccess;
}

// ---- View ----

int32_t CEKXMenuCommands::ChangeView(uint32_t message, const void* value)
{
    (void)bar->SendToBackbone(kMsgViewChange, bar, 0);
    (void)bar->SendToBackbone(message, bar, gMessageValue(value));
    (void)bar->SendToBackbone(kMsgViewChange, bar, 1);
    // The three sends' results are dropped; a view change always counts as done.
    return kResultSuccess;
}

int32_t CEKXMenuCommands::CentrePainting()
{
    // Stays {0, 0} when the document record cannot be had, which puts the canvas at the origin.
    int32_t offset[2] = {0, 0};
    // Stays 1.0 if the zoom query fails.
    float zoom = 1.0f;
    (void)bar->QueryBackbone(kMsgZoom, bar, gMessageValue(&zoom));
    CProjectInfo* document = nullptr;
    if (bar->QueryBackbone(kMsgGetDocumentRecord, bar, gMessageValue(&document)) == kResultSuccess && document) {
        const int32_t width = backdrop ? backdrop->GetWidth() : 0;
        const int32_t height = backdrop ? backdrop->GetHeight() : 0;
        // Free space left on each axis around the scaled painting; negative when the scaled
        // painting is larger than the backdrop.
        const float x = float(width) - zoom * float(document->width);
        const float y = float(height) - zoom * float(document->height);
        // Half the free space centres the painting: backdrop width 1000, zoom 0.5 and painting
        // width 1200 give 1000 - 600 = 400, so the offset is 200.
        offset[0] = gRoundSaturated(x) / 2;
        offset[1] = gRoundSaturated(y) / 2;
    }
    return ChangeView(kMsgCanvasPlacement, offset);
}

int32_t CEKXMenuCommands::View(uint32_t item)
{
    switch (item) {
    // After the reset itself, a settings-changed notice goes out with no sender.
    case kTextResetTool:
        (void)bar->SendToBackbone(kMsgResetTool, bar, 0);
        (void)bar->SendToBackbone(kMsgToolSettingsChanged, nullptr, 0);
        return kResultSuccess;
    case kTextResetRotation: {
        // Rotation and zoom go through ChangeView so that each change is bracketed by the
        // view-change notices.
        const float rotation = 0.0f;
        return ChangeView(kMsgRotation, &rotation);
    }
    case kTextViewActualSize: {
        const float zoom = 1.0f;
        return ChangeView(kMsgZoom, &zoom);
    }
    case kTextCentrePainting: return CentrePainting();
    case kViewEmpty121:
        if (backdrop) (void)backdrop->EmptyCommand121(0, 1);
        return kResultSuccess;
    case kViewEmpty321:
        if (backdrop) (void)backdrop->EmptyCommand321();
        return kResultSuccess;
    default: return kResultSuccess;
    }
}

// ---- Help ----

int32_t CEKXMenuCommands::Help(uint32_t item)
{
    switch (item) {
    // The help pages go to the backdrop, not the backbone.
    case kTextUserManual: (void)bar->SendToBackdrop(kMsgOpenManual, bar, 0); break;
    case kTextSupportWebsite: (void)bar->SendToBackdrop(kMsgOpenSupportPage, bar, 0); break;
    case kTextGettingStarted: (void)bar->SendToBackdrop(kMsgOpenHelpDocument, bar, 0); break;
    case kTextAbout:
        if (backdrop) (void)backdrop->ShowAbout();
        break;
    case kTextCheckForUpdates:
        if (backdrop) (void)backdrop->ShowUpdatePane();
        break;
    default: break;
    }
    // Help always succeeds, whatever its calls return.
    return kResultSuccess;
}

// ---- Options ----

int32_t CEKXMenuCommands::ToggleByQuery(uint32_t message, bool throughBackbone)
{
    // If the query succeeds without setting flag, the 0 left here is inverted to 1.
    int32_t flag = 0;
    int32_t rc = throughBackbone ? bar->QueryBackbone(message, bar, gMessageValue(&flag))
                                 : bar->QueryBackdrop(message, bar, gMessageValue(&flag));
    // A failed query leaves the option untouched and hands back the query's code.
    if (rc != kResultSuccess) return rc;
    // Any non-zero value becomes 0 and 0 becomes 1, e.g. 2 becomes 0.
    flag = flag == 0 ? 1 : 0;
    return throughBackbone ? bar->SendToBackbone(message, bar, gMessageValue(&flag))
                           : bar->SendToBackdrop(message, bar, gMessageValue(&flag));
}

int32_t CEKXMenuCommands::Options(uint32_t item)
{
    // The same inversion as ToggleByQuery, for flags the backdrop holds itself.
    auto invert = [](int32_t& option) { option = option == 0 ? 1 : 0; };
    switch (item) {
    case kTextPlainPointer: (void)ToggleByQuery(kMsgPlainPointer, false); break;
    case kTextAlternatePointer: (void)ToggleByQuery(kMsgAlternatePointer, false); break;
    case kTextPenFromTablet: (void)ToggleByQuery(kMsgPenPositionSource, true); break;
    // The main window keeps its own flag, which is read and inverted here without any message.
    case kTextWholeMonitor:
        if (CWindowBase* window = CAppBase::GetMainWindow())
            window->SetCoverMonitor(window->coversWholeMonitor == 0 ? 1 : 0, 1);
        break;
    case kTextWheelScrolls: {
        int32_t scrolls = 0;
        (void)bar->QueryBackbone(kMsgWheelScrolls, bar, gMessageValue(&scrolls));
        scrolls = scrolls == 0 ? 1 : 0;
        // The backdrop's copy is set as well as the backbone's, so both hold the new value.
        if (backdrop) backdrop->wheelScrolls = scrolls;
        (void)bar->SendToBackbone(kMsgWheelScrolls, bar, gMessageValue(&scrolls));
        break;
    }
    default:
        // The remaining options are backdrop fields; without a backdrop they are ignored.
        if (!backdrop) break;
        if (item == kTextInterfaceSounds) invert(backdrop->interfaceSoundsOn);
        else if (item == kTextAnimatedPanels) invert(backdrop->paneFadesOn);
        else if (item == kTextTabletInk) invert(backdrop->tabletInkOn);
        else if (item == kTextGestures) invert(backdrop->gesturesOn);
        break;
    }
    return kResultSuccess;
}

// ---- Colour picker and tracing image ----

int32_t CEKXMenuCommands::ColourPickerMode(uint32_t item)
{
    // The colour menu shares the tracing-colours toggle with the tracing menu.
    if (item == kTextTracingColours) return ToggleByQuery(kMsgTracingPickColour, true);
    // Slider rows map to modes counted from 0, e.g. kTextColourSliderFirst + 2 gives mode 2;
    // nothing happens without a colour picker.
    if (item >= kTextColourSliderFirst && item <= kTextColourSliderLast && backdrop && backdrop->colourPicker)
        backdrop->SetColourPickerMode(int32_t(item - kTextColourSliderFirst));
    return kResultSuccess;
}

int32_t CEKXMenuCommands::Tracing(uint32_t item)
{
    switch (item) {
    case kTextLoadTracingImage:
        if (backdrop) (void)backdrop->LoadTracingImage();
        return kResultSuccess;
    case kTextRemoveTracingImage: return bar->SendToBackbone(kMsgClearTracingImage, bar, 0);
    // kTracingToggle flips visibility rather than setting it, so the same row both shows and hides
    // the image.
    case kTextShowTracingImage: return bar->SendToBackbone(kMsgShowTracing, bar, kTracingToggle);
    case kTextTracingColours: return ToggleByQuery(kMsgTracingPickColour, true);
    case kTextTracingControls: {
        // Without the pane there is nothing to show, which is a failed showing.
        CTZ2Pane* pane = backdrop ? backdrop->traceControls : nullptr;
        // The pane's own code is reported, unlike the paper controls, which always report
        // kResultCreateFailed.
        const int32_t rc = pane ? pane->Show(1, 1, 0, nullptr) : kResultCreateFailed;
        if (rc != kResultSuccess) Report(rc, kTextTracingControlsFailed);
        return kResultSuccess;
    }
    case kTextApplyTracing: (void)bar->SendToBackbone(kMsgApplyTracingToLayer, bar, 0); return kResultSuccess;
    default: return kResultSuccess;
    }
}

// ---- Stencils ----

int32_t CEKXMenuCommands::Stencils(uint32_t item)
{
    // Removing every stencil needs only the bar, so it is handled before the backdrop check.
    if (item == kTextRemoveAllStencils) {
        (void)bar->SendToBackbone(kMsgRemoveAllStencils, bar, 0);
        return kResultSuccess;
    }
    if (!backdrop) return kResultSuccess;
    switch (item) {
    // The argument is 0 to hide every stencil and 1 to show them.
    case kTextHideAllStencils: (void)backdrop->ApplyToAllStencils(0); break;
    case kTextShowAllStencils: (void)backdrop->ApplyToAllStencils(1); break;
    case kTextAddStencil: (void)backdrop->AddStencilFromFile(nullptr, 0, -1, -1); break;
    default: break;
    }
    return kResultSuccess;
}

// ---- Reports ----

void CEKXMenuCommands::Report(int32_t code, int64_t textId) { CEKXBackdrop::ShowFatalMessage(code, textId); }
