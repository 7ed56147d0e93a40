#include "app/document/CEKXUndoManager.h"

#include "app/canvas/CCanvasHost.h"
#include "framework/imaging/CImage8.h"

CEKXUndoManager::CEKXUndoManager() = default;
CEKXUndoManager::~CEKXUndoManager() = default;

int32_t CEKXUndoManager::Initialise(int32_t width, int32_t height, CCanvas* owner)
{
    canvas = owner;
    return SetupBlockMask(width, height);
}
int32_t CEKXUndoManager::SetupBlockMask(int32_t width, int32_t height) { (void)width; (void)height; return 0; }
void CEKXUndoManager::Clear() {}
int32_t CEKXUndoManager::CanUndo() const { return 0; }
int32_t CEKXUndoManager::CanRedo() const { return 0; }
void CEKXUndoManager::SetRecordHeader(uint32_t type, uint32_t value) { (void)type; (void)value; }
void CEKXUndoManager::MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source) { (void)rect; (void)source; }
void CEKXUndoManager::FlushBlock() {}
gCStream* CEKXUndoManager::BeginRecord(uint32_t type, uint32_t value) { (void)type; (void)value; return nullptr; }
int32_t CEKXUndoManager::CommitRecord() { return 0; }
int32_t CEKXUndoManager::RecordLayerAdded(int32_t index, int32_t kind) { (void)index; (void)kind; return 0; }
int32_t CEKXUndoManager::WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress) { (void)index; (void)layer; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType4(int32_t pair[2]) { (void)pair; return 0; }
int32_t CEKXUndoManager::WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress) { (void)pair; (void)first; (void)second; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType7(const CLayerList& layers, gCProgress* progress) { (void)layers; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress) { (void)pair; (void)layers; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType12(int32_t index, const CLayerList& layers) { (void)index; (void)layers; return 0; }
int32_t CEKXUndoManager::HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers) { (void)index; (void)layers; return 0; }
int32_t CEKXUndoManager::WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress) { (void)a; (void)b; (void)layers; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType2(CLayerBase* layer, int32_t index) { (void)layer; (void)index; return 0; }
int32_t CEKXUndoManager::WriteUndoType6(int32_t pair[2]) { (void)pair; return 0; }
int32_t CEKXUndoManager::WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6], gCProgress* progress) { (void)layers; (void)start; (void)transform; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress) { (void)layers; (void)transform; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoType18(CUndoStencil* stencil, int32_t number) { (void)stencil; (void)number; return 0; }
int32_t CEKXUndoManager::WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress) { (void)layers; (void)request; (void)progress; return 0; }
int32_t CEKXUndoManager::WriteUndoStencils(CUndoStencil* stencil, int32_t withMask) { (void)stencil; (void)withMask; return 0; }
int32_t CEKXUndoManager::WriteUndoType17(CUndoStencil* stencil) { (void)stencil; return 0; }
void CEKXUndoManager::FlushPendingProperties() {}
int32_t CEKXUndoManager::OpenTempFile(int32_t index) { (void)index; return 0; }
void CEKXUndoManager::PrepareForRecord() {}
void CEKXUndoManager::SaveBlock(int32_t column, int32_t row, const CStrokeContext* source) { (void)column; (void)row; (void)source; }
int32_t CEKXUndoManager::WriteObject(CLayerBase* layer, gCStream* stream, gCProgress* progress) { (void)layer; (void)stream; (void)progress; return 0; }
