#include "app/ui/paper/CTZ2PaperPane.h"

// Placeholders until the shared paper pane is built; every operation answers 0.
CTZ2PaperPane::~CTZ2PaperPane() = default;
int32_t CTZ2PaperPane::LoadPaperList() { return 0; }
int32_t CTZ2PaperPane::BuildPaperCells() { return 0; }
int32_t CTZ2PaperPane::DeletePaper(int32_t) { return 0; }
int32_t CTZ2PaperPane::ClearPaperList() { return 0; }
int32_t CTZ2PaperPane::ShowPaperInControls(int32_t) { return 0; }
int32_t CTZ2PaperPane::OnDialChanged(CTZ2Control*, float) { return 0; }
int32_t CTZ2PaperPane::SetPaperColour(uint32_t, int32_t) { return 0; }
int32_t CTZ2PaperPane::SetGrainName(const gCString&, int32_t) { return 0; }
int32_t CTZ2PaperPane::DrawGrainSwatch(int32_t) { return 0; }
int32_t CTZ2PaperPane::RefreshPreview(int32_t) { return 0; }
int32_t CTZ2PaperPane::OnControlPress(CTZ2Control*) { return 0; }
int32_t CTZ2PaperPane::ShowPaperPage(int32_t) { return 0; }
int32_t CTZ2PaperPane::TurnPaperPage(int32_t, int32_t) { return 0; }
int32_t CTZ2PaperPane::UpdatePageButtons(int32_t) { return 0; }
int32_t CTZ2PaperPane::ChooseListedPaper(CTZ2Control*) { return 0; }
int32_t CTZ2PaperPane::SavePaperAs() { return 0; }
int32_t CTZ2PaperPane::OnPaperControlClick(CTZ2Control*, int32_t* handled)
{
    if (handled != nullptr) *handled = 0;
    return 0;
}
int32_t CTZ2PaperPane::OnControlRightClick(CTZ2Control*) { return 0; }
int32_t CTZ2PaperPane::OnPaperMenuItem(int32_t, int64_t) { return 0; }
int32_t CTZ2PaperPane::DrawPanel(CWidget*) { return 0; }
int32_t CTZ2PaperPane::BuildPaperSettingControls() { return 0; }
int32_t CTZ2PaperPane::BuildPaperListButtons() { return 0; }
int32_t CTZ2PaperPane::SetUpConfirmBar() { return 0; }
int32_t CTZ2PaperPane::MakePreviewCanvases() { return 0; }
int32_t CTZ2PaperPane::DrawFrostedBackground() { return 0; }
int32_t CTZ2PaperPane::ResetHighlights() { return 0; }
int32_t CTZ2PaperPane::OnConfirmBarPress(int64_t, CWidget*, CWidget**, const gCPoint*) { return 0; }
int32_t CTZ2PaperPane::OnConfirmBarHeartbeat(int64_t, CWidget*) { return 0; }
int32_t gDrawFrostedImage(const CImage*, CImage*) { return 0; }
