#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::LoadPreferences() { return 0; }
int32_t CEKXBackdrop::SavePreferences() { return 0; }
void CEKXBackdrop::UpdatePaneCursor(CWidget*) {}
int32_t CEKXBackdrop::ColourPickerMode() const { return 0; }
int32_t CEKXBackdrop::IsWholeMonitorOn() const { return 0; }
void CEKXBackdrop::SetWheelOption(int32_t option) { wheelScrolls = option; }
void CEKXBackdrop::SetInkOption(int32_t option) { tabletInkOn = option; }
void CEKXBackdrop::SetTouchOption(int32_t option) { gesturesOn = option; }
uint32_t CEKXBackdrop::GetBackgroundColour() const { return backgroundColour; }
void CEKXBackdrop::SetBackgroundColour(uint32_t colour) { backgroundColour = colour; }
int32_t CEKXBackdrop::GetCoversWholeMonitor() const { return 0; }
void CEKXBackdrop::SetCoversWholeMonitor(int32_t) {}
int32_t CEKXBackdrop::GetFullScreen() const { return 0; }
void CEKXBackdrop::SetFullScreen(int32_t, float, float, float, float, bool) {}
bool CEKXBackdrop::GetColourPickerMode(int32_t*) const { return false; }
void CEKXBackdrop::SetColourPickerMode(int32_t) {}
bool CEKXBackdrop::GetCollapsed(Pane, int32_t*) const { return false; }
void CEKXBackdrop::Collapse(Pane) {}
int32_t CEKXBackdrop::GetBackdropHeight() const { return GetHeight(); }
bool CEKXBackdrop::GetToolControlsFrame(int32_t*, int32_t*) const { return false; }
void CEKXBackdrop::SetToolControlsTop(int32_t) {}
bool CEKXBackdrop::GetLayerStackBottom(int32_t*) const { return false; }
void CEKXBackdrop::SetLayerStackHeight(int32_t) {}
bool CEKXBackdrop::GetPickerStencilNames(std::vector<gCString>*) const { return false; }
void CEKXBackdrop::ShowReadError(int32_t) {}

bool CEKXBackdrop::CCursorServices::IsPenDown() { return false; }
bool CEKXBackdrop::CCursorServices::IsSecondaryButtonDown() { return false; }
bool CEKXBackdrop::CCursorServices::IsAltDown() { return false; }
bool CEKXBackdrop::CCursorServices::IsEraserInUse() { return false; }
bool CEKXBackdrop::CCursorServices::IsCaptureHeldElsewhere(const CCursorView*) { return false; }
void CEKXBackdrop::CCursorServices::ClearCursor() {}
void CEKXBackdrop::CCursorServices::SelectCursorById(int32_t) {}
void CEKXBackdrop::CCursorServices::ShowCursor() {}
void CEKXBackdrop::CCursorServices::HideCursor() {}
void CEKXBackdrop::CCursorServices::UpdateWidgetCursor() {}
bool CEKXBackdrop::CCursorServices::IsWidgetCursorShown() { return false; }
void CEKXBackdrop::CCursorServices::HideWidgetCursor() {}
bool CEKXBackdrop::CCursorServices::IsSystemCursorShown() { return true; }
void CEKXBackdrop::CCursorServices::ShowSystemCursor() {}
void CEKXBackdrop::CCursorServices::HideSystemCursor() {}
bool CEKXBackdrop::CCursorServices::IsAnyCursorShown() { return true; }
