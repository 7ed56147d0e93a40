#include "app/document/CEKXUndoManager.h"

int32_t CEKXUndoManager::Apply(int32_t direction) { (void)direction; return 0; }
int32_t CEKXUndoManager::ReadRecord(int32_t direction) { (void)direction; return 0; }
int32_t CEKXUndoManager::SwapBlocks(uint32_t layerIndex, uint64_t count) { (void)layerIndex; (void)count; return 0; }
void CEKXUndoManager::SwapBlock(uint8_t* block, uint32_t layerIndex) { (void)block; (void)layerIndex; }
int32_t CEKXUndoManager::SyncFilePosition() { return 0; }
int32_t CEKXUndoManager::ReadObject(CLayerBase* layer, gCStream* stream, gCProgress* progress) { (void)layer; (void)stream; (void)progress; return 0; }
int32_t CEKXUndoManager::PeekObjectKind(gCStream* stream, int32_t* kind) { (void)stream; (void)kind; return 0; }
void CEKXUndoManager::RestoreStencil(uint32_t id, gCStream* stream, gCMemFile* scratch) { (void)id; (void)stream; (void)scratch; }
