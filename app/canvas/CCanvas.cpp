// Construction, size, dirty rows, the zoom ladder and the undo hooks. (MODEL owns this file.)
#include "app/canvas/CCanvas.h"

#include "app/canvas/CTZ3Renderer.h"
#include "framework/core/gResult.h"

float gPressureBias = 0.5f;
int32_t gWheelScrolls = 0;

float gBiasCurve(float d, float b) { return d; }
uint32_t gLerpRGB24(uint32_t a, uint32_t b, uint32_t t) { return (a + ((b - a + 1) * t >> 8)) & 0xFFFFFFu; }
float PaperStrengthCurve(float x) { return x < 0.25f ? 2.0f * x + 0.5f : (x - 0.25f) / 0.75f * 3.0f + 1.0f; }

CCanvas::CCanvas() {}
CCanvas::~CCanvas() {}
int32_t CCanvas::Init() { return kResultSuccess; }
CTZ3Renderer* CCanvas::GetRenderer() { return host ? host->GetRenderer() : nullptr; }
void CCanvas::SelectLayer(int32_t index) { layers.SelectLayer(index); }
int32_t CCanvas::SetSize(int32_t w, int32_t h) { return kResultSuccess; }
int32_t CCanvas::Resize(const int32_t* size, int32_t recordUndo) { return kResultSuccess; }
int32_t CCanvas::InitialiseFromInfo(CProjectInfo* record) { return kResultSuccess; }
void CCanvas::ResetDirtyRows() {}
void CCanvas::ExtendDirtyColumns(int32_t x0, int32_t x1) {}
void CCanvas::MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {}
int32_t CCanvas::ZoomStep(int32_t in) { return kResultSuccess; }
void CCanvas::BeginPaintUndo() {}
void CCanvas::CommitPaintUndo() {}
void CCanvas::SaveUndoBlocks(int32_t which, const gCRect& rect) {}
void CCanvas::BeginPaintUndo(int32_t layerIndex) {}
void CCanvas::SaveUndoBlocks(CPaintCellMap* cells, const gCRect* rect) {}
void CCanvas::SaveUndoBlocks(const CStrokeContext* context, const gCRect* rect) {}
gCRect* CCanvas::GetViewRect(gCRect* out) const { return out; }
int32_t* CCanvas::GetTracingParams(int32_t* out) const { return out; }
CLayerUndoRecorder* CCanvas::GetLayerUndo() { return host ? host->GetLayerUndo() : nullptr; }
CCanvasDirtyRows* CCanvas::GetDirtyRows() { return &dirtyRecord; }
COutlineShader* CCanvas::GetOutlineShader() { return GetRenderer(); }
