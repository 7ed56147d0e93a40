#include "app/ui/backdrop/CEKXBackdrop.h"

int32_t CEKXBackdrop::HideOrRestorePanes(int32_t, int32_t, int32_t) { return 0; }
int32_t CEKXBackdrop::ToggleHiddenInterface(int32_t) { return 0; }
int32_t CEKXBackdrop::BeginHiddenInterface(int32_t) { return 0; }
int32_t CEKXBackdrop::EndHiddenInterface(int32_t) { return 0; }
int32_t CEKXBackdrop::AddHiddenPane(CTZ2Pane*) { return 0; }
int32_t CEKXBackdrop::AutoHideWidgetsAt(int32_t, int32_t) { return 0; }
int32_t CEKXBackdrop::RestoreAutoHiddenWidgets() { return 0; }
int32_t CEKXBackdrop::ShowHiddenLayerNotice() { return 0; }
int32_t CEKXBackdrop::NoticeFadeHeartbeat(CWidget*) { return 0; }
int32_t CEKXBackdrop::ToggleFullScreen() { return 0; }
int32_t CEKXBackdrop::ShowFloatingColour(CWidget*, int32_t, CTZ2Pane*) { return 0; }
int32_t CEKXBackdrop::CreateUpdatePane() { return 0; }
int32_t CEKXBackdrop::ShowUpdatePane() { return 0; }
int32_t CEKXBackdrop::ShowLayerInfo(int32_t, CTZ2Pane*, int32_t, int32_t) { return 0; }
int32_t CEKXBackdrop::ShowLayerInfoList(int32_t, CTZ2Pane*, int32_t, int32_t) { return 0; }
int32_t CEKXBackdrop::ShowLayerTransformPanel(int32_t) { return 0; }
int32_t CEKXBackdrop::ShowFrisketPicker() { return 0; }
int32_t CEKXBackdrop::ShowAbout() { return 0; }
