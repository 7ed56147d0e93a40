#include "app/document/CEKXBackbone.h"

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"

CEKXBackbone::CEKXBackbone() = default;
CEKXBackbone::~CEKXBackbone() = default;

int32_t CEKXBackbone::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    return Forward(message, sender, value, isCommand);
}

int32_t CEKXBackbone::Forward(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    (void)message;
    (void)sender;
    (void)value;
    (void)isCommand;
    return 0;
}

int32_t CEKXBackbone::Initialise() { return 0; }
gCTablet* CEKXBackbone::GetTabletInput() { return nullptr; }
void CEKXBackbone::GetColour(uint32_t* out) { *out = colour; }
void CEKXBackbone::SetColour(uint32_t newColour, float value)
{
    colour = newColour;
    colourValue = value;
}
void CEKXBackbone::SetRecordHeader(uint32_t type, uint32_t value) { undoManager.SetRecordHeader(type, value); }
void CEKXBackbone::FlushBlock() { undoManager.FlushBlock(); }
void CEKXBackbone::MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source) { undoManager.MarkBlocksInRect(rect, source); }
int32_t CEKXBackbone::RecordLayerAdded(int32_t index, int32_t kind) { return undoManager.RecordLayerAdded(index, kind); }
int32_t CEKXBackbone::WriteUndoType2(CLayerBase* layer, int32_t index) { return undoManager.WriteUndoType2(layer, index); }
int32_t CEKXBackbone::WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress) { return undoManager.WriteUndoType3(index, layer, progress); }
int32_t CEKXBackbone::WriteUndoType4(int32_t pair[2]) { return undoManager.WriteUndoType4(pair); }
int32_t CEKXBackbone::WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress) { return undoManager.WriteUndoType5(pair, first, second, progress); }
int32_t CEKXBackbone::WriteUndoType6(int32_t pair[2]) { return undoManager.WriteUndoType6(pair); }
int32_t CEKXBackbone::WriteUndoType7(const CLayerList& layers, gCProgress* progress) { return undoManager.WriteUndoType7(layers, progress); }
int32_t CEKXBackbone::WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress) { return undoManager.WriteUndoType9(pair, layers, progress); }
int32_t CEKXBackbone::WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6], gCProgress* progress) { return undoManager.WriteUndoType10(layers, start, transform, progress); }
int32_t CEKXBackbone::WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress) { return undoManager.WriteUndoType14(a, b, layers, progress); }
int32_t CEKXBackbone::WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress) { return undoManager.WriteUndoType8(layers, request, progress); }
int32_t CEKXBackbone::WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress) { return undoManager.WriteUndoType11(layers, transform, progress); }
int32_t CEKXBackbone::WriteUndoType12(int32_t index, const CLayerList& layers) { return undoManager.WriteUndoType12(index, layers); }
int32_t CEKXBackbone::HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers) { return undoManager.HoldLayerPropertiesUndo(index, layers); }
CToolBase* CEKXBackbone::CreateTool(int32_t toolId) { (void)toolId; return nullptr; }
int32_t CEKXBackbone::SelectStandardRenderer() { return 0; }
int32_t CEKXBackbone::NewPainting(CProjectInfo* record) { (void)record; return 0; }
int32_t CEKXBackbone::ResizeCanvas(const CResizeRecord* record) { (void)record; return 0; }
int32_t CEKXBackbone::ExchangeLayerPaper(gCCmdTarget* sender, int64_t value, int32_t isCommand) { (void)sender; (void)value; (void)isCommand; return 0; }
int32_t CEKXBackbone::SelectTool(int32_t toolId) { (void)toolId; return 0; }
