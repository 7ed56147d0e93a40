/*
 * Answers CEKXBackdrop's queries from preferences, pane hosts and the cursor manager. Most methods
 * forward to an object that may be absent, such as the backbone target, the main window, a pane,
 * the colour picker or the app. When it is absent they return 0, false or nullptr, or do nothing.
 * Preferences load and save through a CPreferencesFile built on the backbone target and this
 * backdrop. CCursorServices reaches back through its backdrop reference, or into CAppBase, for
 * button and cursor state.
 */
#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/colour/CColPick.h"

#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCTablet.h"

namespace {

// The message of a preferences file that cannot be read on.

CWindowBase* MainWindow() { return CAppBase::GetMainWindow(); }

} // namespace

// ---- Preferences -------------------------------------------------------------------------------------

int32_t CEKXBackdrop::LoadPreferences()
{
    // Without a backbone target, loading reports kNoFile while saving reports kResultBadParameter.
    gCCmdTarget* backbone = gGetBackboneTarget();
    if (!backbone) return CPreferencesFile::kNoFile;
    CPreferencesFile file(*backbone, *this);
    return file.Load();
}

int32_t CEKXBackdrop::SavePreferences()
{
    gCCmdTarget* backbone = gGetBackboneTarget();
    if (!backbone) return kResultBadParameter;
    CPreferencesFile file(*backbone, *this);
    return file.Save();
}

void CEKXBackdrop::SetWheelOption(int32_t option) { wheelScrolls = option; }

void CEKXBackdrop::SetInkOption(int32_t option)
{
    // The field and the global gPenUseInk both take the option, so the two read the same; touch
    // does likewise.
    tabletInkOn = option;
    gPenUseInk = option;
}

void CEKXBackdrop::SetTouchOption(int32_t option)
{
    gesturesOn = option;
    gGestureInput = option;
}

uint32_t CEKXBackdrop::GetBackgroundColour() const { return backgroundColour; }

void CEKXBackdrop::SetBackgroundColour(uint32_t colour)
{
    backgroundColour = colour;
    // Asks for a redraw so the new colour shows.
    Redraw(0);
}

int32_t CEKXBackdrop::GetCoversWholeMonitor() const
{
    CWindowBase* window = MainWindow();
    // Without a main window the option reads as 0.
    return window ? window->coversWholeMonitor : 0;
}

void CEKXBackdrop::SetCoversWholeMonitor(int32_t option)
{
    if (CWindowBase* window = MainWindow()) window->coversWholeMonitor = option;
}

int32_t CEKXBackdrop::GetFullScreen() const
{
    CWindowBase* window = MainWindow();
    return window ? window->fullScreen : 0;
}

void CEKXBackdrop::SetFullScreen(int32_t flags, float width, float height, float x, float y, bool redraw)
{
    if (CWindowBase* window = MainWindow()) (void)window->SetFullScreen(flags, width, height, x, y, redraw);
}

// The colour picker keeps its slider mode itself.
bool CEKXBackdrop::GetColourPickerMode(int32_t* mode) const
{
    // The picker is held as a pane, and only a CColPick has a mode. On false, *mode is left
    // untouched.
    const auto* picker = dynamic_cast<const CColPick*>(colourPicker);
    if (!picker) return false;
    *mode = picker->GetMode();
    return true;
}

void CEKXBackdrop::SetColourPickerMode(int32_t mode)
{
    if (auto* picker = dynamic_cast<CColPick*>(colourPicker)) (void)picker->SetMode(mode);
}

bool CEKXBackdrop::GetCollapsed(Pane pane, int32_t* collapsed) const
{
    // The pane is used as an index into this array, so the array's order must match the order of
    // Pane's values.
    CTZ2Pane* const panes[] = {colourPicker, toolPicker, menuBar, toolControls, layerStack, toolbox};
    const CTZ2Pane* held = panes[int32_t(pane)];
    if (!held) return false;
    *collapsed = held->collapsed;
    return true;
}

void CEKXBackdrop::Collapse(Pane pane)
{
    CTZ2Pane* const panes[] = {colourPicker, toolPicker, menuBar, toolControls, layerStack, toolbox};
    // Passes 1 to SetCollapsed, so this only ever collapses a pane.
    if (CTZ2Pane* held = panes[int32_t(pane)]) (void)held->SetCollapsed(1, 0);
}

int32_t CEKXBackdrop::GetBackdropHeight() const { return GetHeight(); }

bool CEKXBackdrop::GetToolControlsFrame(int32_t* top, int32_t* height) const
{
    // The frame is the root widget's, so a pane without a root gives false and leaves both outputs
    // untouched.
    if (!toolControls || !toolControls->root) return false;
    *top = toolControls->root->GetPosition().y;
    *height = toolControls->root->GetHeight();
    return true;
}

void CEKXBackdrop::SetToolControlsTop(int32_t top)
{
    if (!toolControls || !toolControls->root) return;
    CWidget* root = toolControls->root;
    (void)root->SetPosition(root->GetPosition().x, top, 0);
}

bool CEKXBackdrop::GetLayerStackBottom(int32_t* bottom) const
{
    if (!layerStack || !layerStack->root) return false;
    *bottom = layerStack->root->GetPosition().y + layerStack->root->GetHeight();
    return true;
}

// The stored value is the panel's bottom edge (as GetLayerStackBottom writes it), not a height.
void CEKXBackdrop::SetLayerStackHeight(int32_t height)
{
    if (auto* panel = dynamic_cast<CTZ2LayerStack*>(layerStack)) (void)panel->RestorePanelBottom(height);
}

// Once the stencil picker exists its recent stencils are the names to save.
bool CEKXBackdrop::GetPickerStencilNames(std::vector<gCString>* names) const
{
    // A null output vector also gives false.
    auto* picker = dynamic_cast<CTZ3FrisketPicker*>(stencilPicker);
    if (!picker || !names) return false;
    (void)picker->GetStencilNames(names);
    return true;
}

void CEKXBackdrop::ShowReadError(int32_t code)
{
    ShowFatalMessage(code, kTextPreferencesUnreadable);
}

// ---- What the panes read -----------------------------------------------------------------------------

void CEKXBackdrop::UpdatePaneCursor(CWidget*)
{
    // A modal pane takes the pointer: the canvas outline goes and the plain pointer shows.
    cursorManager.UpdateCursor(nullptr, nullptr, 0);
}

int32_t CEKXBackdrop::ColourPickerMode() const
{
    int32_t mode = 0;
    // Reads 0 when there is no CColPick.
    return GetColourPickerMode(&mode) ? mode : 0;
}

int32_t CEKXBackdrop::IsWholeMonitorOn() const { return GetCoversWholeMonitor(); }

int32_t CEKXBackdrop::MenuBarLeftBound() const
{
    // The colour picker hangs in the top-left corner, as high as the bar and more.
    constexpr int32_t kGap = 4;
    const CWidget* picker = colourPicker ? colourPicker->root : nullptr;
    // With the picker's right edge at 180, the bar starts at 184. A hidden or absent picker lets
    // the bar start at 0.
    return picker && picker->IsShown() ? picker->frameRect.right + kGap : 0;
}

// ---- What the cursor manager reads -------------------------------------------------------------------

bool CEKXBackdrop::CCursorServices::IsPenDown()
{
    CAppBase* app = CAppBase::Get();
    if (!app) return false;
    // When a tablet is present, its button alone decides, and the mouse's primary button is not
    // consulted.
    if (gCTablet* tablet = app->GetTabletInput()) return tablet->IsButtonDown();
    return app->IsPrimaryButtonDown();
}

bool CEKXBackdrop::CCursorServices::IsSecondaryButtonDown()
{
    CAppBase* app = CAppBase::Get();
    return app && app->IsSecondaryButtonDown();
}

bool CEKXBackdrop::CCursorServices::IsAltDown()
{
    CAppBase* app = CAppBase::Get();
    return app && app->IsAltDown();
}

bool CEKXBackdrop::CCursorServices::IsEraserInUse() { return gPenEraser != 0; }

bool CEKXBackdrop::CCursorServices::IsCaptureHeldElsewhere(const CCursorView* view)
{
    const gCArray<CWidget*>& stack = backdrop.captureStack;
    // An empty capture stack means no widget holds capture.
    if (stack.Count() == 0) return false;
    const CWidget* top = stack.GetAt(stack.Count() - 1);
    const auto* viewWidget = dynamic_cast<const CWidget*>(view);
    // A view that is not a widget is compared as the canvas view.
    return top != (viewWidget ? viewWidget : backdrop.canvasView);
}

void CEKXBackdrop::CCursorServices::ClearCursor()
{
    const gCPoint origin{0, 0};
    (void)backdrop.SetCursor(nullptr, &origin);
}

void CEKXBackdrop::CCursorServices::SelectCursorById(int32_t id) { (void)backdrop.SelectCursorById(id); }
// The qualified CBackdrop:: call uses the base class's version directly, without virtual dispatch
// to any override.
void CEKXBackdrop::CCursorServices::ShowCursor() { (void)backdrop.CBackdrop::ShowCursor(); }
void CEKXBackdrop::CCursorServices::HideCursor() { (void)backdrop.CBackdrop::HideCursor(); }

void CEKXBackdrop::CCursorServices::UpdateWidgetCursor()
{
    if (CAppBase* app = CAppBase::Get()) app->UpdateWidgetCursor();
}

bool CEKXBackdrop::CCursorServices::IsWidgetCursorShown()
{
    CAppBase* app = CAppBase::Get();
    return app && app->IsWidgetCursorShown();
}

void CEKXBackdrop::CCursorServices::HideWidgetCursor()
{
    if (CAppBase* app = CAppBase::Get()) app->HideWidgetCursor();
}

bool CEKXBackdrop::CCursorServices::IsSystemCursorShown()
{
    CAppBase* app = CAppBase::Get();
    return app && app->systemCursorShown;
}

void CEKXBackdrop::CCursorServices::ShowSystemCursor()
{
    if (CAppBase* app = CAppBase::Get()) app->ShowSystemCursor();
}

void CEKXBackdrop::CCursorServices::HideSystemCursor()
{
    if (CAppBase* app = CAppBase::Get()) app->HideSystemCursor();
}

// True when either the system cursor or the widget cursor shows.
bool CEKXBackdrop::CCursorServices::IsAnyCursorShown() { return IsSystemCursorShown() || IsWidgetCursorShown(); }

// ---- CTZ2PanelHost ----------------------------------------------------------------------------------

CTZ2Pane* CEKXBackdrop::FindPanel(ePanel panel) const
{
    // A value outside the listed enumerators falls through to nullptr.
    switch (panel) {
    case ePanel::kColourPicker: return colourPicker;
    case ePanel::kToolPicker: return toolPicker;
    case ePanel::kToolbox: return toolbox;
    case ePanel::kLayerStack: return layerStack;
    case ePanel::kPaperControls: return paperControls;
    case ePanel::kTraceControls: return traceControls;
    case ePanel::kGrainPicker: return grainPicker;
    case ePanel::kMenuBar: return menuBar;
    }
    return nullptr;
}

int32_t CEKXBackdrop::StencilIndexOf(const CWidget* stencil) const
{
    const auto* frisket = dynamic_cast<const CFrisketWidget*>(stencil);
    // A null pointer or a widget that is not a CFrisketWidget gives -1.
    return frisket ? stencilManager.IndexOf(frisket) : -1;
}
