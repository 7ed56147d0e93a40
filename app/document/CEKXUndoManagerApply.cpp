// Undo and redo: a record is read back from the history and applied in one direction. Paint steps
// exchange the stored blocks with the layer's cells and write the exchanged cells back into the same
// record, so one record serves both directions; the property and stencil swaps do the same with the
// states they replace. Structural steps call the layer stack's operations with recording off.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "app/canvas/CCanvas.h"
#include "app/document/CEKXUndoManager.h"
#include "app/document/CUndoStencil.h"
#include "app/document/StreamBlockRecord.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CPaintCellNav.h"
#include "app/paint/CProjectInfo.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CRegion.h"
#include "framework/widgets/core/CWidget.h"

namespace {

// Size of a record's frame; each record carries this header at its start and again at its end, so
// it can be found walking either forward or backward.
constexpr int64_t kFrame = CEKXUndoManager::kHeaderBytes;
constexpr int64_t kBlockSide = 16;
// Each stored block is 8 bytes of column and row followed by the cell bytes of one 16 by 16
// square; the static_assert in ExchangeBlock checks that these sizes agree.
constexpr int64_t kBlockCellBytes = CEKXUndoManager::kBlockBytes - 8;
// Tag expected at the start of the chunk inside each stored stencil state; AddStoredStencil
// rejects a state without it.
constexpr uint32_t kStencilChunk = 0xFF003800;
// An id of this value means the record covers the whole stencil set, and a list of ids with their
// states follows.
constexpr uint32_t kEveryStencil = 0xFFFFFFFFu;
// Paint steps whose changed area is larger than this show a progress.
constexpr int64_t kProgressCells = 360000;
// Reads and writes go in pieces the stream's 32-bit counts can carry.
constexpr int64_t kIoPiece = int64_t(1) << 30;
// Paint steps are replayed this many blocks at a time (2.6 MB).
constexpr uint64_t kPieceBlocks = 1024;

// A decoded frame. For paint records, size counts blocks; for every other type, it counts payload
// bytes. Equality lets the two frames of a record be compared field by field.
struct RecordHeader {
    uint32_t type = 0;
    uint32_t value = 0;
    uint64_t size = 0;
    bool operator==(const RecordHeader&) const = default;
};

// Assembles four bytes as a little-endian 32-bit value, whatever the host byte order is.
uint32_t LoadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Reads the 16-byte frame layout from memory: type, then value, then the 64-bit size as low word
// and high word.
RecordHeader DecodeHeader(const uint8_t* p)
{
    RecordHeader h;
    h.type = LoadU32(p);
    h.value = LoadU32(p + 4);
    h.size = uint64_t(LoadU32(p + 8)) | uint64_t(LoadU32(p + 12)) << 32;
    return h;
}

// Inverse of DecodeHeader: writes the same little-endian 16-byte layout, so a decoded header can
// be edited and put back, as GrowRecord does.
void EncodeHeader(const RecordHeader& h, uint8_t* p)
{
    for (int32_t i = 0; i < 4; ++i) {
        p[i] = uint8_t(h.type >> (8 * i));
        p[4 + i] = uint8_t(h.value >> (8 * i));
    }
    for (int32_t i = 0; i < 8; ++i) p[8 + i] = uint8_t(h.size >> (8 * i));
}

// Reads the three frame fields through the stream's own readers and stops at the first failure,
// returning its code.
int32_t ReadHeader(gCStream& stream, RecordHeader* h)
{
    if (int32_t rc = stream.ReadUInt32(&h->type)) return rc;
    if (int32_t rc = stream.ReadUInt32(&h->value)) return rc;
    return stream.ReadUInt64(&h->size);
}

// The stream takes a 32-bit count, so a large transfer is split into pieces of at most 1 GiB. For
// example, 2.5 GiB goes as 1 GiB, 1 GiB, then 0.5 GiB. Zero bytes read nothing and succeed.
int32_t ReadAll(gCStream& stream, uint8_t* to, int64_t n)
{
    for (int64_t done = 0; done < n;) {
        const int64_t piece = std::min(n - done, kIoPiece);
        if (int32_t rc = stream.ReadBytes(to + done, uint32_t(piece))) return rc;
        done += piece;
    }
    return kResultSuccess;
}

// Write counterpart of ReadAll, using the same 1 GiB pieces and stopping at the first failing
// write.
int32_t WriteAll(gCStream& stream, const uint8_t* from, int64_t n)
{
    for (int64_t done = 0; done < n;) {
        const int64_t piece = std::min(n - done, kIoPiece);
        if (int32_t rc = stream.WriteBytes(from + done, uint32_t(piece))) return rc;
        done += piece;
    }
    return kResultSuccess;
}

// Clamps in 64 bits before narrowing, so a count read from the file cannot wrap when it becomes an
// int32_t.
int32_t Clamp(int64_t v, int64_t lo, int64_t hi) { return int32_t(v < lo ? lo : (v > hi ? hi : v)); }

} // namespace

// ---- Reading records ---------------------------------------------------------------------------

int64_t CEKXUndoManager::PayloadBytes(uint32_t type, uint64_t size)
{
    // Returns -1 for a size too large to double safely. The caller then gets a record length below
    // two frames, which fails the soundness check in ReadRecord.
    if (type != UndoPaintBlocks) return size > uint64_t(INT64_MAX / 2) ? -1 : int64_t(size);
    // For paint records, the size is a block count. For example, 3 blocks make a payload of 3 *
    // kBlockBytes. The bound keeps that product and the frames that are added later within
    // int64_t.
    return size > uint64_t(INT64_MAX / 2 / kBlockBytes) ? -1 : int64_t(size) * kBlockBytes;
}

// The buffer only grows; a request no larger than the current size is already met. A failed
// allocation leaves the old contents in place and reports kResultNoMemory.
int32_t CEKXUndoManager::ReserveBuffer(int64_t bytes)
{
    if (bytes < 0) return kResultBadParameter;
    if (int64_t(blockBuffer.size()) >= bytes) return kResultSuccess;
    try {
        blockBuffer.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    } catch (const std::length_error&) {
        return kResultNoMemory;
    }
    return kResultSuccess;
}

// The current file is cut at position. An undo first sets position to 0, emptying the file, while
// a redo cuts at the damaged record. All later temp files are deleted and dropped from the lists.
void CEKXUndoManager::DropDamagedRecord(int32_t direction)
{
    // Nothing beyond a damaged record can be trusted: the redo side goes in both directions, and an
    // undo also gives up what lies before it in this file.
    if (direction == kUndo) position = 0;
    if (currentFile >= 0 && currentFile < int32_t(fileEnds.size())) fileEnds[size_t(currentFile)] = position;
    for (size_t i = size_t(currentFile + 1); i < fileNames.size(); ++i)
        (void)gDeleteFile(gCString::FromUtf8(fileNames[i]));
    if (currentFile >= 0 && size_t(currentFile + 1) < fileNames.size()) {
        fileNames.resize(size_t(currentFile + 1));
        fileEnds.resize(size_t(currentFile + 1));
    }
}

// Locates the next record in the given direction and checks it. On success, blockBuffer holds its
// header, the file cursor sits at the start of its payload, and position has moved, except for a
// redo of a paint step. kResultHandled means there is nothing to apply.
int32_t CEKXUndoManager::ReadRecord(int32_t direction)
{
    RecordHeader header;
    if (direction == kUndo) {
        // An undo needs at least one whole record behind position, which is two frames. Otherwise
        // it steps back to the previous temp file, and with none left it reports that nothing can
        // be undone.
        while (position < 2 * kFrame) {
            if (currentFile <= 0) {
                position = 0;
                return kResultHandled;
            }
            if (OpenTempFile(currentFile - 1) != kResultSuccess) {
                position = 0;
                currentFile = 0;
                return kResultHandled;
            }
        }
        // Going backward, the header is read from the trailing frame just before position, and
        // recordStart is derived from the payload size it gives.
        if (historyFile.Seek(position - kFrame) != kResultSuccess || ReadHeader(historyFile, &header) != kResultSuccess) {
            position = 0;
            return kResultHandled;
        }
        const int64_t payload = PayloadBytes(header.type, header.size);
        recordLength = payload + 2 * kFrame;
        recordStart = position - recordLength;
    } else {
        // A redo needs a full frame before the current file's end. Otherwise it moves to the next
        // file and starts at 0; if there is none, position rests at the file's end.
        while (currentFile < 0 || currentFile >= int32_t(fileEnds.size()) ||
               fileEnds[size_t(currentFile)] < position + kFrame) {
            if (currentFile < 0 || currentFile >= int32_t(fileEnds.size())) return kResultHandled;
            if (currentFile + 1 >= int32_t(fileNames.size())) {
                position = fileEnds[size_t(currentFile)];
                return kResultHandled;
            }
            if (OpenTempFile(currentFile + 1) != kResultSuccess) {
                currentFile = int32_t(fileNames.size()) - 1;
                position = fileEnds[size_t(currentFile)];
                return kResultHandled;
            }
            position = 0;
        }
        if (historyFile.Seek(position) != kResultSuccess || ReadHeader(historyFile, &header) != kResultSuccess) {
            position = fileEnds[size_t(currentFile)];
            return kResultHandled;
        }
        const int64_t payload = PayloadBytes(header.type, header.size);
        recordLength = payload + 2 * kFrame;
        recordStart = position;
    }

    // A record must lie inside the valid part of its file and carry the same frame at both ends.
    const int64_t end = fileEnds[size_t(currentFile)];
    // Worked case: the file end is 500, and an undo at position 500 reads a 40-byte payload, so
    // recordLength is 40 + 2*kFrame. recordStart must be at least 0, and the record must end
    // within 500. A paint record must also hold at least one block.
    bool sound = recordLength >= 2 * kFrame && recordStart >= 0 && recordStart <= end - recordLength &&
                 (header.type != UndoPaintBlocks || header.size >= 1);
    if (sound) {
        RecordHeader other;
        // The frame not yet read is compared with the first one: the leading frame for an undo,
        // the trailing frame for a redo.
        const int64_t at = direction == kUndo ? recordStart : recordStart + recordLength - kFrame;
        sound = historyFile.Seek(at) == kResultSuccess && ReadHeader(historyFile, &other) == kResultSuccess &&
                other == header;
    }
    // A damaged record is dropped together with everything it would make unreachable. A redo also
    // parks position at the newly cut end.
    if (!sound) {
        if (direction == kUndo) {
            DropDamagedRecord(kUndo);
        } else {
            DropDamagedRecord(kRedo);
            position = fileEnds[size_t(currentFile)];
        }
        return kResultHandled;
    }

    // The buffer holds the header; a paint step's blocks are read and written back piece by piece, so
    // a record of any size is replayed in bounded memory.
    if (ReserveBuffer(kFrame) != kResultSuccess) return kResultNoMemory;
    EncodeHeader(header, blockBuffer.data());
    // Leaves the cursor at the payload for the type-specific appliers that read next.
    if (historyFile.Seek(recordStart + kFrame) != kResultSuccess) return kResultHandled;
    // A paint step moves on only once its exchanged cells are written back.
    if (direction == kUndo) position = recordStart;
    else if (header.type != UndoPaintBlocks) position = recordStart + recordLength;
    return kResultSuccess;
}

// After a redo, the file cursor is put back at the record boundary so that the next step starts
// from position.
int32_t CEKXUndoManager::SyncFilePosition() { return historyFile.Seek(position); }

// Payload bytes left between the file cursor and the trailing frame, never negative. Length fields
// read from the payload are checked against this value so that a bad length cannot read past the
// record.
int64_t CEKXUndoManager::RecordRemaining()
{
    const int64_t at = historyFile.GetPosition();
    if (at < 0) return 0;
    return std::max<int64_t>(0, recordStart + recordLength - kFrame - at);
}

// ---- Apply ---------------------------------------------------------------------------------------

int32_t CEKXUndoManager::Apply(int32_t direction)
{
    // stepApplied is raised only once a record has been read and is being applied. Early returns
    // leave it false.
    stepApplied = false;
    if (!canvas) return kResultSuccess;
    // Pending property changes are flushed before undo or redo is checked, since the flush may
    // itself add to the history.
    FlushPendingProperties();
    if ((direction == kUndo ? CanUndo() : CanRedo()) == 0) return kResultSuccess;
    CLayerManager& layers = canvas->GetLayers();
    if (layers.GetCount() == 0) return kResultSuccess;
    // The current layer index is clamped into range before any step runs, because the appliers and
    // RedrawRegion restore and use it.
    if (layers.currentIndex >= layers.GetCount()) layers.currentIndex = layers.GetCount() - 1;

    (void)SendToBackbone(kMsgUndoBegins, this, 0);
    CProjectInfo* record = nullptr;
    // The document record that resize steps update is asked of the backbone, with the manager's
    // own document as fallback.
    if (QueryBackbone(kMsgGetDocumentRecord, this, gMessageValue(&record)) != kMessageHandled || !record)
        record = document;
    replayDocument = record;

    // Failures in ReadRecord other than memory are reported as success: the step is simply
    // skipped, and the damage has already been dropped.
    if (int32_t rc = ReadRecord(direction)) return rc == kResultNoMemory ? rc : kResultSuccess;
    stepApplied = true;
    if (blockBuffer.size() < size_t(kFrame)) return kResultSuccess;
    const RecordHeader header = DecodeHeader(blockBuffer.data());
    const int64_t payload = recordLength - 2 * kFrame;

    int32_t rc = kResultSuccess;
    switch (header.type) {
    case UndoPaintBlocks:
        rc = ApplyPaintBlocks(header.value, direction);
        // A step that changed nothing (its layer is gone) or could not be written back tells no one.
        if (rc != kResultSuccess) return rc == kResultHandled ? kResultSuccess : rc;
        break;
    case UndoCanvasResize:
        rc = ApplyResize(direction);
        break;
    case UndoLayerProperties:
        rc = ApplyProperties(payload, direction);
        break;
    case UndoStencilsChanged:
    case UndoStencilsRemoved:
    case UndoStencilAdded:
    case UndoType18:
        rc = ApplyStencilRecord(header.type, header.value, payload, direction);
        break;
    default:
        // Types up to UndoType18 that are not matched above are structural; types above it are
        // ignored.
        if (header.type <= UndoType18) rc = ApplyLayerRecord(header.type, header.value, direction);
        break;
    }

    if (direction == kRedo) (void)SyncFilePosition();
    (void)SendToBackdrop(kMsgHistoryChanged, this, 0);
    if (canvas->view) canvas->view->Flush();
    return rc;
}

// ---- Paint steps ---------------------------------------------------------------------------------

gCRect CEKXUndoManager::ExchangeBlock(uint8_t* block, CPaintCellMap& cells)
{
    // The first 8 bytes of a stored block hold its column and row as signed 32-bit values; a block
    // outside the cell map changes nothing and returns an empty area.
    const int64_t column = int32_t(LoadU32(block));
    const int64_t row = int32_t(LoadU32(block + 4));
    const gCRect none{0, 0, 0, 0};
    if (column < 0 || row < 0 || column * kBlockSide >= cells.rect.right || row * kBlockSide >= cells.rect.bottom)
        return none;
    // The block covers 16 by 16 cells from column*16, row*16. For example, column 3 and row 2 give
    // the rectangle 48,32 to 64,48, which is then clipped to the map, so a block on the edge may
    // be narrower.
    const gCRect area = gCRect{int32_t(column * kBlockSide), int32_t(row * kBlockSide),
                               int32_t(column * kBlockSide + kBlockSide), int32_t(row * kBlockSide + kBlockSide)} &
                        cells.rect;
    CPaintCellNav nav(&cells, &area);
    if (nav.width <= 0 || nav.height <= 0) return none;
    // Stored rows are packed at the clipped width, so a clipped block uses only part of its 16-row
    // slot.
    const int64_t rowBytes = int64_t(nav.width) * CPaintCellMap::kCellBytes;
    uint8_t* stored = block + 8;
    for (int32_t y = 0; y < nav.height; ++y, stored += rowBytes) {
        // Blocks are aligned to 16 cells and tiles to 128, so a block row never leaves its tile.
        bool carries = false;
        // A row with any nonzero byte asks for a tile to be created for writing; an all-zero row
        // does not force one.
        for (int64_t i = 0; i < rowBytes && !carries; ++i) carries = stored[i] != 0;
        nav.SeekRow(y);
        CPaintCell* cells0 = nav.NextCellForWrite(carries);
        // No tile and nothing stored: both sides are empty already.
        if (!cells0) continue;
        // Swapping, rather than copying, leaves the layer's old cells in the block, so writing the
        // block back makes the record describe the opposite step.
        std::swap_ranges(stored, stored + rowBytes, reinterpret_cast<uint8_t*>(cells0));
    }
    static_assert(kBlockSide * kBlockSide * CPaintCellMap::kCellBytes == kBlockCellBytes);
    return area;
}

void CEKXUndoManager::SwapBlock(uint8_t* block, uint32_t layerIndex)
{
    // The layer is looked up again for every block, and a slot that is not a paint layer skips the
    // block.
    CLayer* layer = canvas ? CLayerManager::AsPaintLayer(canvas->GetLayers().GetLayer(int32_t(layerIndex))) : nullptr;
    if (!layer) return;
    const gCRect area = ExchangeBlock(block, *layer->GetCellMap());
    // Changed areas collect in the region that ApplyPaintBlocks later redraws; during a rollback
    // the region is detached, so nothing is collected.
    if (replayRegion && !gRectIsEmpty(area)) (void)replayRegion->AddRect(area);
}

int32_t CEKXUndoManager::SwapBlocks(uint32_t layerIndex, uint64_t count)
{
    // The buffer keeps the header in front and at most 1024 blocks of a piece after it, so memory
    // stays bounded for any record.
    const int64_t pieceBlocks = int64_t(std::min<uint64_t>(count, kPieceBlocks));
    if (int32_t rc = ReserveBuffer(kFrame + pieceBlocks * kBlockBytes)) return rc;
    uint8_t* piece = blockBuffer.data() + kFrame;
    const auto exchange = [&](int64_t n) {
        for (int64_t i = 0; i < n; ++i) SwapBlock(piece + i * kBlockBytes, layerIndex);
    };
    // File offset of a block within the record's payload.
    const auto at = [&](int64_t first) { return recordStart + kFrame + first * kBlockBytes; };
    // Each piece is exchanged and written back, so that the record then holds the replaced cells and
    // the same record takes the step back the other way.
    const auto pass = [&](int64_t first, int64_t n, bool* exchanged) -> int32_t {
        *exchanged = false;
        if (historyFile.Seek(at(first)) != kResultSuccess || ReadAll(historyFile, piece, n * kBlockBytes) != kResultSuccess)
            return kResultReadWriteFailed;
        exchange(n);
        *exchanged = true;
        if (historyFile.Seek(at(first)) != kResultSuccess || WriteAll(historyFile, piece, n * kBlockBytes) != kResultSuccess)
            return kResultReadWriteFailed;
        return kResultSuccess;
    };
    const int64_t total = int64_t(count);
    // With 2500 blocks, the pieces are 1024, 1024 and 452 blocks.
    for (int64_t first = 0; first < total; first += pieceBlocks) {
        const int64_t n = std::min(pieceBlocks, total - first);
        bool exchanged = false;
        if (pass(first, n, &exchanged) == kResultSuccess) continue;
        // A record that cannot hold the replaced cells could not reverse this apply: exchanging
        // again puts every piece done so far back as it was.
        CRegion* region = replayRegion;
        replayRegion = nullptr;
        if (exchanged) exchange(n);
        for (int64_t back = 0; back < first; back += pieceBlocks) (void)pass(back, pieceBlocks, &exchanged);
        replayRegion = region;
        return kResultReadWriteFailed;
    }
    return kResultSuccess;
}

int32_t CEKXUndoManager::ApplyPaintBlocks(uint32_t value, int32_t direction)
{
    CLayerManager& layers = canvas->GetLayers();
    // The layer index comes from the header value, capped at INT32_MAX and then clamped to the
    // layer stack.
    const int32_t index = layers.ClampIndex(int32_t(std::min<uint32_t>(value, INT32_MAX)));
    CLayer* layer = CLayerManager::AsPaintLayer(layers.GetLayer(index));
    const RecordHeader header = DecodeHeader(blockBuffer.data());
    // Stored blocks assume a layer with the canvas's dimensions; a missing paint layer, or one of
    // another size, leaves the step unapplied.
    const bool fits = layer && layer->GetCellMap() && layer->GetWidth() == canvas->GetCanvasWidth() &&
                      layer->GetHeight() == canvas->GetCanvasHeight();
    if (!fits) {
        // Nothing changes; a redo still moves past the step so that the history stays walkable.
        if (direction == kRedo) position = recordStart + recordLength;
        return kResultHandled;
    }
    // The region is local and reachable only through replayRegion while SwapBlocks runs; the
    // pointer is cleared before the region goes away.
    CRegion region;
    replayRegion = &region;
    const int32_t rc = SwapBlocks(uint32_t(index), header.size);
    replayRegion = nullptr;
    if (rc != kResultSuccess) return rc;
    // A redo moves past the record only now, after every piece has been written back, as
    // ReadRecord left it for paint steps.
    if (direction == kRedo) position = recordStart + recordLength;
    RedrawRegion(region, index);
    return kResultSuccess;
}

void CEKXUndoManager::RedrawRegion(CRegion& region, int32_t layerIndex)
{
    CLayerManager& layers = canvas->GetLayers();
    CLayerBase* layer = layers.GetLayer(layerIndex);
    const gCRect bounds = region.bounds;
    std::unique_ptr<gCProgress> progress;
    // The progress is created only for large areas. For example, bounds of 700 by 600 give 420000
    // cells, which is above 360000. It counts one step per rectangle plus one for the final
    // notification.
    if (int64_t(bounds.right - bounds.left) * int64_t(bounds.bottom - bounds.top) > kProgressCells)
        progress = std::make_unique<gCProgress>(region.Count() + 1, gCString(), 1);
    const gCRect whole{0, 0, layer ? layer->GetWidth() : 0, layer ? layer->GetHeight() : 0};
    for (int32_t i = 0; i < region.Count(); ++i) {
        const gCRect r = region.GetRect(i) & whole;
        if (gRectIsEmpty(r)) continue;
        canvas->ResetDirtyRows();
        // The dirty marking and RenderRect take inclusive corners, hence the right - 1 and bottom
        // - 1.
        canvas->MarkDirty(r.left, r.top, r.right - 1, r.bottom - 1);
        // The canvas renders the current layer's changed area; the restored layer is it for now.
        const int32_t before = layers.currentIndex;
        layers.currentIndex = layerIndex;
        (void)canvas->RenderRect(gCRect{r.left, r.top, r.right - 1, r.bottom - 1}, 0);
        // The previous current index is restored, clamped in case the stack changed during
        // rendering.
        layers.currentIndex = std::min(before, layers.GetCount() - 1);
        if (progress) (void)progress->Advance(1);
    }
    (void)canvas->SendToBackbone(kMsgLayerCellsRestored, canvas, layerIndex);
    if (progress) (void)progress->Advance(1);
}

// ---- Layer objects -------------------------------------------------------------------------------

int32_t CEKXUndoManager::ReadObject(CLayerBase* layer, gCStream* stream, gCProgress* progress)
{
    // An object is stored as a tag, a 64-bit length, and that many bytes for the layer to read.
    if (!layer || !stream) return kResultBadParameter;
    uint32_t tag = 0;
    uint64_t length = 0;
    if (int32_t rc = stream->ReadUInt32(&tag)) return rc;
    if (tag != kLayerObjectTag) return kResultReadWriteFailed;
    if (int32_t rc = stream->ReadUInt64(&length)) return rc;
    const int64_t start = stream->GetPosition();
    // When reading from the history, the length is bounded by what remains of the record;
    // otherwise it is bounded by the rest of the stream.
    const int64_t room = stream == &historyFile ? RecordRemaining() : stream->GetLength() - start;
    if (start < 0 || length > uint64_t(room)) return kResultReadWriteFailed;
    const int64_t end = start + int64_t(length);
    const int32_t rc = layer->Read(stream, length, progress);
    const bool inPlace = stream->GetPosition() == end;
    // Whatever the layer made of it, the next object starts after this one.
    if (!inPlace) (void)stream->Seek(end);
    if (rc != kResultSuccess) return rc;
    // A layer that read fewer or more bytes than stored is reported as a read failure, even though
    // the stream was moved to the object's end.
    return inPlace ? kResultSuccess : kResultReadWriteFailed;
}

// Steps over a stored object without reading it, with the length bounded by the rest of the
// record.
int32_t CEKXUndoManager::SkipObject(gCStream* stream)
{
    uint32_t tag = 0;
    uint64_t length = 0;
    if (int32_t rc = stream->ReadUInt32(&tag)) return rc;
    if (tag != kLayerObjectTag) return kResultReadWriteFailed;
    if (int32_t rc = stream->ReadUInt64(&length)) return rc;
    if (length > uint64_t(RecordRemaining())) return kResultReadWriteFailed;
    return stream->Seek(stream->GetPosition() + int64_t(length));
}

// Looks at the tag and the first chunk of the next object to choose the layer kind to create, then
// seeks back, so the object can still be read in full. An unrecognised object leaves the kind at
// -1.
int32_t CEKXUndoManager::PeekObjectKind(gCStream* stream, int32_t* kind)
{
    if (!kind) return kResultBadParameter;
    *kind = -1;
    if (!stream) return kResultBadParameter;
    const int64_t at = stream->GetPosition();
    uint32_t tag = 0;
    uint64_t length = 0;
    uint32_t chunk = 0;
    // Each read runs only if the one before succeeded, so rc holds the first failure and is
    // returned in preference to the seek's result.
    int32_t rc = stream->ReadUInt32(&tag);
    if (rc == kResultSuccess) rc = stream->ReadUInt64(&length);
    if (rc == kResultSuccess) rc = stream->ReadUInt32(&chunk);
    if (rc == kResultSuccess && tag == kLayerObjectTag) {
        if (chunk == kChunkLayerProperties || chunk == kChunkLayerPaintData) *kind = kLayerKindPaint;
        else if (chunk == kChunkMarkerProperties) *kind = kLayerKindGroupClosed;
    }
    const int32_t back = stream->Seek(at);
    return rc ? rc : back;
}

// Re-creates count layers from consecutive stored objects, starting at first. With sameIndex,
// every insertion uses the same index; otherwise the indexes run first, first+1, and so on. Stops
// early at an object whose kind is unknown.
int32_t CEKXUndoManager::InsertStoredObjects(int32_t first, int64_t count, bool sameIndex)
{
    CLayerManager& layers = canvas->GetLayers();
    gCProgress progress(100, gCString(), 1);
    for (int64_t n = 0; n < count; ++n) {
        int32_t kind = -1;
        if (PeekObjectKind(&historyFile, &kind) != kResultSuccess || kind < 0) break;
        const int32_t index = sameIndex ? first : int32_t(first + n);
        if (int32_t rc = layers.InsertLayer(index, kind)) return rc;
        (void)ReadObject(layers.GetLayer(std::min(index, layers.GetCount() - 1)), &historyFile, &progress);
        (void)progress.Advance(1);
    }
    // Group states are recomputed once, after all insertions, rather than for each layer.
    layers.UpdateGroupStates();
    return kResultSuccess;
}

// ---- Structural steps ----------------------------------------------------------------------------

int32_t CEKXUndoManager::ApplyLayerRecord(uint32_t type, uint32_t value, int32_t direction)
{
    CLayerManager& layers = canvas->GetLayers();
    // The header value is the layer index for most structural steps, capped at INT32_MAX.
    const int32_t at = int32_t(std::min<uint32_t>(value, INT32_MAX));
    const bool undo = direction == kUndo;
    // Run after deletions so that the selection lands on a paint layer.
    const auto selectPaintLayer = [&] { (void)layers.FindPaintLayer(layers.GetCurrentIndex()); };
    // Reads two int32 values, and is false if either read fails.
    const auto readPair = [&](int32_t pair[2]) {
        return historyFile.ReadInt32(&pair[0]) == kResultSuccess && historyFile.ReadInt32(&pair[1]) == kResultSuccess;
    };
    const auto hasLayers = [&] { return layers.GetCount() > 0; };
    const auto removeAdded = [&] {
        gCProgress progress(100, gCString(), 1);
        if (hasLayers()) layers.DeleteLayer(at);
        selectPaintLayer();
    };
    // Inserts a blank paint layer at the index, then fills it from the stored object if that
    // object holds a paint layer. kResultHandled means the stored object was unrecognised, and the
    // blank layer is kept.
    const auto insertStored = [&]() -> int32_t {
        if (int32_t rc = layers.InsertLayer(at, kLayerKindPaint)) return rc;
        int32_t kind = -1;
        if (PeekObjectKind(&historyFile, &kind) != kResultSuccess || kind < 0) return kResultHandled;
        gCProgress progress(100, gCString(), 1);
        if (kind == kLayerKindPaint)
            (void)ReadObject(layers.GetLayer(std::min(at, layers.GetCount() - 1)), &historyFile, &progress);
        return kResultSuccess;
    };
    int32_t pair[2] = {0, 0};
    bool notify = true;

    switch (type) {
    case UndoLayerAdded:
    case UndoGroupAdded: {
        // A group is added as its end marker with the start marker {index, kind} above it.
        const bool group = type == UndoGroupAdded;
        // The group's start-marker pair follows the frame, and it is read before either direction
        // so that the cursor stays consistent.
        if (group && !readPair(pair)) return kResultReadWriteFailed;
        if (undo) {
            if (hasLayers()) {
                if (group) layers.DeleteGroup(at);
                else layers.DeleteLayer(at);
            }
            selectPaintLayer();
            break;
        }
        // The current index is set just below the insertion point before the adds, with 0 for an
        // empty stack.
        layers.currentIndex = hasLayers() ? layers.ClampIndex(at - 1) : 0;
        if (!group) {
            if (int32_t rc = layers.AddLayer(1, 0, kLayerKindPaint, at)) return rc;
        } else {
            // The value is the start marker's index, and a new group's end marker lies just below it.
            if (int32_t rc = layers.AddLayer(0, 0, kLayerKindGroupEnd, at - 1)) return rc;
            // pair[1] supplies the layer kind used for the start marker.
            if (int32_t rc = layers.AddLayer(1, 0, pair[1], at)) return rc;
        }
        break;
    }
    case UndoLayerInserted:
    case UndoLayerRemoved:
        // A removal is undone as an insertion is redone, and the other way round.
        if (undo == (type == UndoLayerInserted)) {
            removeAdded();
        } else if (int32_t rc = insertStored()) {
            return rc == kResultHandled ? kResultSuccess : rc;
        }
        break;
    case UndoLayerMoved:
        if (!readPair(pair)) return kResultReadWriteFailed;
        // An undo moves the layer from the destination back to the source, so the two indexes
        // trade places.
        if (undo) std::swap(pair[0], pair[1]);
        // No redraw-all message is sent for a move.
        notify = false;
        if (int32_t rc = layers.MoveLayer(pair, 0)) return rc;
        break;
    case UndoLayersMerged:
        if (!readPair(pair)) return kResultReadWriteFailed;
        if (undo) {
            // A merge is undone by inserting a blank layer at the merged layer's index. Then the
            // stored receiver state and the stored merged state are read, in that order. The
            // second read happens only if the first succeeded.
            if (int32_t rc = layers.InsertLayer(pair[0], kLayerKindPaint)) return rc;
            CLayerBase* receiver = layers.GetLayer(pair[1]);
            CLayerBase* merged = layers.GetLayer(pair[0]);
            if (receiver && merged) {
                gCProgress progress(100, gCString(), 1);
                if (ReadObject(receiver, &historyFile, &progress) == kResultSuccess)
                    (void)ReadObject(merged, &historyFile, &progress);
            }
            layers.UpdateGroupStates();
        } else if (hasLayers()) {
            if (int32_t rc = layers.MergeRange(pair, 0)) return rc;
        }
        break;
    case UndoType6:
        if (!readPair(pair)) return kResultReadWriteFailed;
        if (undo) {
            if (hasLayers()) layers.DeleteLayer(pair[1]);
        } else {
            notify = false;
            (void)layers.Nop(pair[0], 0);
        }
        break;
    case UndoFlatten: {
        uint32_t count = 0;
        if (int32_t rc = historyFile.ReadUInt32(&count)) return rc;
        if (undo) {
            // Layer 0 holds the flattened result, which is replaced by the stored layers
            // re-created from index 0 upward.
            layers.DeleteLayer(0);
            if (int32_t rc = InsertStoredObjects(0, count, false)) return rc;
        } else if (layers.GetCount() >= 2) {
            if (int32_t rc = layers.FlattenAll(0)) return rc;
        }
        break;
    }
    case UndoGroupMerged: {
        uint32_t count = 0;
        if (!readPair(pair) || historyFile.ReadUInt32(&count) != kResultSuccess) return kResultReadWriteFailed;
        if (undo) {
            // Worked case: pair {7, 4} gives end 4 and span 4. The merged layer at 4 is deleted,
            // and at most min(count, 4) stored layers are re-inserted from 4 upward.
            const int32_t end = layers.ClampIndex(pair[1]);
            layers.DeleteLayer(end);
            const int64_t span = int64_t(pair[0]) - end + 1;
            if (int32_t rc = InsertStoredObjects(end, std::min<int64_t>(count, span), false)) return rc;
        } else if (hasLayers()) {
            if (int32_t rc = layers.MergeGroup(pair[0], 0)) return rc;
        }
        break;
    }
    case UndoGroupTransformed:
    case UndoAllTransformed: {
        // Six floats of transform, then a count of stored layer states; the count is clamped to
        // the current number of layers.
        float transform[6] = {};
        for (float& word : transform)
            if (int32_t rc = historyFile.ReadFloat(&word)) return rc;
        uint32_t stored = 0;
        if (int32_t rc = historyFile.ReadUInt32(&stored)) return rc;
        const int32_t count = Clamp(stored, 0, layers.GetCount());
        // Group records run from the start marker down, the others from layer 0 up.
        const int32_t first = type == UndoGroupTransformed ? at : 0;
        const int32_t step = type == UndoGroupTransformed ? -1 : 1;
        gCProgress progress(100, gCString(), 1);
        if (undo) {
            for (int32_t n = 0; n < count; ++n) {
                CLayerBase* layer = layers.GetLayer(first + step * n);
                // Missing layers have their stored object skipped so that later objects stay
                // aligned; only a failed skip ends the loop.
                const int32_t rc = layer ? ReadObject(layer, &historyFile, &progress) : SkipObject(&historyFile);
                if (!layer && rc != kResultSuccess) break;
            }
        } else {
            // A redo transforms count layers of a group, or every layer otherwise; slots that are
            // not paint layers are passed over.
            const int32_t total = type == UndoGroupTransformed ? count : layers.GetCount();
            for (int32_t n = 0; n < total; ++n)
                if (CLayer* layer = CLayerManager::AsPaintLayer(layers.GetLayer(first + step * n)))
                    (void)layer->Transform(transform, canvas->GetCanvasWidth(), canvas->GetCanvasHeight());
        }
        break;
    }
    case UndoGroupRemoved: {
        uint32_t count = 0;
        if (undo) {
            // Only an undo reads the pair and count; a redo deletes the group at the header's
            // index.
            if (!readPair(pair) || historyFile.ReadUInt32(&count) != kResultSuccess) return kResultReadWriteFailed;
            if (int32_t rc = InsertStoredObjects(pair[0], count, true)) return rc;
            selectPaintLayer();
        } else if (hasLayers()) {
            layers.DeleteGroup(at);
        }
        break;
    }
    default:
        return kResultSuccess;
    }
    if (notify) (void)SendToBackbone(kMsgRedrawAll, this, 1);
    return kResultSuccess;
}

int32_t CEKXUndoManager::ApplyResize(int32_t direction)
{
    CLayerManager& layers = canvas->GetLayers();
    int32_t width = 0;
    int32_t height = 0;
    CResizeRecord request;
    // The record holds the old width and height, followed by the resize request: width, height,
    // resolution, unit and reserved words. A failed read of any field stops the step.
    if (historyFile.ReadInt32(&width) || historyFile.ReadInt32(&height) || historyFile.ReadInt32(&request.width) ||
        historyFile.ReadInt32(&request.height) || historyFile.ReadFloat(&request.resolution) ||
        historyFile.ReadInt32(&request.unit))
        return kResultReadWriteFailed;
    for (int32_t& word : request.reserved)
        if (historyFile.ReadInt32(&word)) return kResultReadWriteFailed;
    CProjectInfo* record = replayDocument;

    // A redo resizes the canvas to the requested size, provided it has layers. The block mask and
    // the listeners then follow the document's size, or the request's size when there is no
    // document record.
    if (direction == kRedo) {
        if (layers.GetCount() > 0) {
            if (record) {
                record->width = request.width;
                record->height = request.height;
            }
            const int32_t size[2] = {request.width, request.height};
            if (int32_t rc = canvas->Resize(size, 0)) return rc;
        }
        (void)SetupBlockMask(record ? record->width : request.width, record ? record->height : request.height);
        (void)SendToBackdrop(kMsgNewPainting, this, gMessageValue(record));
        (void)SendToBackdrop(kMsgStencilChanged, this, 0);
        return kResultSuccess;
    }

    // An undo restores the old size, then each layer's stored state, then the stencil states
    // stored after the layers.
    uint32_t stored = 0;
    if (int32_t rc = historyFile.ReadUInt32(&stored)) return rc;
    const int32_t count = Clamp(stored, 0, layers.GetCount());
    gCProgress progress(100, gCString(), 1);
    // If the canvas cannot take the old size, no layer is resized or read, and every stored object
    // is skipped instead.
    const bool sized = canvas->SetSize(width, height) == kResultSuccess;
    // Every stored object is passed, read or not, so that the stencils after them are found.
    for (uint32_t i = 0; i < stored; ++i) {
        CLayerBase* layer = int32_t(i) < count && sized ? layers.GetLayer(int32_t(i)) : nullptr;
        if (layer && layer->SetSize(width, height) == kResultSuccess) {
            (void)ReadObject(layer, &historyFile, &progress);
        } else if (SkipObject(&historyFile) != kResultSuccess) {
            break;
        }
    }
    if (record) {
        record->width = width;
        record->height = height;
    }
    (void)SetupBlockMask(record ? record->width : width, record ? record->height : height);
    (void)SendToBackdrop(kMsgNewPainting, this, gMessageValue(record));
    (void)SendToBackbone(kMsgRedrawAll, this, 1);
    (void)layers.SetWorkingLayerSize(width, height);

    int32_t stencils = 0;
    if (historyFile.ReadInt32(&stencils) != kResultSuccess) return kResultSuccess;
    // Only as many stencils as the canvas currently has are restored; their states follow their
    // ids in the record.
    const int32_t n = std::min(stencils, StencilCount());
    // Screen updates are suspended for the stencil loop, and resume when the suspender goes out of
    // scope.
    gCUpdateSuspender suspended(canvas->GetRootBackdrop());
    for (int32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        if (historyFile.ReadUInt32(&id) != kResultSuccess) break;
        // Each restored stencil's replaced state goes into a scratch file that is local to this
        // pass.
        gCMemFile scratch;
        (void)scratch.WriteUInt32(id);
        RestoreStencil(id, &historyFile, &scratch);
    }
    return kResultSuccess;
}

// ---- Swapped states ------------------------------------------------------------------------------

int32_t CEKXUndoManager::AppendState(gCMemFile& scratch, const std::function<int32_t()>& write)
{
    // If writing fails, the scratch size and position go back to where they were before the call,
    // so no half-written state remains in the scratch file.
    const int64_t at = scratch.size;
    if (int32_t rc = WriteLengthPrefixed(&scratch, write)) {
        scratch.size = at;
        scratch.position = at;
        return rc;
    }
    return kResultSuccess;
}

// Copies a stored state unchanged into scratch, so a slot that could not be swapped still carries
// its state when the record is rewritten. The whole state is held in memory at once.
int32_t CEKXUndoManager::KeepStoredState(uint64_t length, gCMemFile& scratch)
{
    return AppendState(scratch, [&]() -> int32_t {
        std::vector<uint8_t> bytes;
        try {
            bytes.resize(size_t(length));
        } catch (const std::bad_alloc&) {
            return kResultNoMemory;
        }
        if (int32_t rc = ReadAll(historyFile, bytes.data(), int64_t(length))) return rc;
        return WriteAll(scratch, bytes.data(), int64_t(length));
    });
}

int32_t CEKXUndoManager::GrowRecord(int64_t grow, int32_t direction)
{
    // The records after this one in its file move up, then the record gets its new size at both ends.
    const int64_t end = fileEnds[size_t(currentFile)];
    const int64_t next = recordStart + recordLength;
    std::vector<uint8_t> piece;
    try {
        // The copy buffer is at most 1 MiB, or smaller when the tail is shorter; an empty tail
        // gives an empty buffer and no copying.
        piece.resize(size_t(std::min<int64_t>(std::max<int64_t>(end - next, 0), int64_t(1) << 20)));
    } catch (const std::bad_alloc&) {
        return kResultNoMemory;
    }
    // Copies run from the end of the file downward, so a shifted piece never overwrites bytes not
    // yet moved. Worked case: the record ends at 1000, the file ends at 5000, and grow is 40.
    // Bytes 1000 to 5000 are read and written at 1040.
    for (int64_t from = end; from > next;) {
        const int64_t n = std::min<int64_t>(from - next, int64_t(piece.size()));
        from -= n;
        if (historyFile.Seek(from) || ReadAll(historyFile, piece.data(), n) || historyFile.Seek(from + grow) ||
            WriteAll(historyFile, piece.data(), n))
            return kResultReadWriteFailed;
    }
    // The header in blockBuffer is updated by grow bytes; this matches the byte-counted sizes of
    // the state records that call this function.
    RecordHeader header = DecodeHeader(blockBuffer.data());
    header.size += uint64_t(grow);
    EncodeHeader(header, blockBuffer.data());
    // The trailing frame goes to the record's new end and the leading frame back to its start, so
    // both ends match again.
    if (historyFile.Seek(next + grow - kFrame) || WriteAll(historyFile, blockBuffer.data(), kFrame) ||
        historyFile.Seek(recordStart) || WriteAll(historyFile, blockBuffer.data(), kFrame))
        return kResultReadWriteFailed;
    fileEnds[size_t(currentFile)] = end + grow;
    recordLength += grow;
    // A redo's position had already been set past the record's old end, so it moves to the new
    // end.
    if (direction == kRedo) position = recordStart + recordLength;
    return kResultSuccess;
}

void CEKXUndoManager::WriteBackStates(int64_t start, int64_t room, gCMemFile& scratch, bool complete,
                                      int32_t direction)
{
    // Length-prefixed states need not fill the record: what is left after them is never read. States
    // that grew (a longer name) make the record longer.
    const int64_t grow = scratch.size - room;
    if (complete && (grow <= 0 || GrowRecord(grow, direction) == kResultSuccess) && historyFile.Seek(start) == kResultSuccess &&
        WriteAll(historyFile, scratch.block->data, scratch.size) == kResultSuccess)
        return;
    // The replaced states are lost, so the step cannot be taken back the other way: after an undo
    // nothing can be redone from here; after a redo the step and what follows are gone.
    if (direction == kRedo) position = recordStart;
    DropDamagedRecord(kRedo);
}

int32_t CEKXUndoManager::ApplyProperties(int64_t payload, int32_t direction)
{
    CLayerManager& layers = canvas->GetLayers();
    int32_t count = 0;
    int32_t index = 0;
    // A count of layers and an index; an index of -1 swaps the state of every layer up to count,
    // and any other index swaps one layer, clamped into range.
    if (historyFile.ReadInt32(&count) || historyFile.ReadInt32(&index)) return kResultReadWriteFailed;
    gCProgress progress(100, gCString(), 1);
    gCMemFile scratch;
    const int64_t start = historyFile.GetPosition();
    const int32_t n = std::min(count, layers.GetCount());

    // Each stored state is a 64-bit length followed by that many bytes. The layer's current short
    // form goes into scratch first, and then the stored state is read into the layer. A missing
    // layer keeps the stored bytes instead.
    const auto swapOne = [&](int32_t i) -> bool {
        uint64_t length = 0;
        if (historyFile.ReadUInt64(&length) != kResultSuccess || length > uint64_t(RecordRemaining())) return false;
        const int64_t stateStart = historyFile.GetPosition();
        CLayerBase* layer = layers.GetLayer(i);
        if (!layer || AppendState(scratch, [&] { return layer->WriteShort(&scratch); }) != kResultSuccess)
            return KeepStoredState(length, scratch) == kResultSuccess;
        (void)layer->Read(&historyFile, length, &progress);
        return historyFile.Seek(stateStart + int64_t(length)) == kResultSuccess;
    };
    bool complete = true;
    if (index == -1) {
        // The first slot that fails ends the loop, and complete then tells WriteBackStates not to
        // rewrite a partial set.
        for (int32_t i = 0; i < n && complete; ++i) complete = swapOne(i);
    } else if (n > 0) {
        complete = swapOne(Clamp(index, 0, n - 1));
    }
    WriteBackStates(start, payload - 8, scratch, complete, direction);
    layers.UpdateGroupStates();
    (void)SendToBackbone(kMsgRedrawAll, this, 1);
    return kResultSuccess;
}

// ---- Stencils ------------------------------------------------------------------------------------

CUndoStencil* CEKXUndoManager::FindStencil(uint32_t message, int32_t key)
{
    // The backdrop answers the query by message, either by id or by index; the stencil pointer is
    // whatever the answer leaves in the query.
    StencilQuery query;
    query.key = key;
    (void)QueryBackdrop(message, this, gMessageValue(&query));
    return query.stencil;
}

int32_t CEKXUndoManager::StencilCount()
{
    int32_t count = 0;
    (void)QueryBackdrop(kMsgStencilCount, this, gMessageValue(&count));
    // A negative answer counts as no stencils.
    return std::max(count, 0);
}

void CEKXUndoManager::RemoveStencil(uint32_t id)
{
    if (CUndoStencil* stencil = FindStencil(kMsgStencilWithId, int32_t(id))) stencil->RemoveFromParent(0);
}

// Restores a stencil from a length-prefixed state: a stencil chunk tag and chunk length within it,
// streamed to the backdrop, which adds the stencil.
int32_t CEKXUndoManager::AddStoredStencil(uint32_t id)
{
    uint64_t length = 0;
    if (int32_t rc = historyFile.ReadUInt64(&length)) return rc;
    if (length > uint64_t(RecordRemaining())) return kResultReadWriteFailed;
    const int64_t end = historyFile.GetPosition() + int64_t(length);
    uint32_t chunk = 0;
    uint64_t chunkLength = 0;
    // 12 is the chunk's 4-byte tag and 8-byte length, which come before its content within the
    // state.
    if (historyFile.ReadUInt32(&chunk) || chunk != kStencilChunk || historyFile.ReadUInt64(&chunkLength) ||
        chunkLength > length - 12)
        return kResultReadWriteFailed;
    // The count before the add is the index at which the new stencil is looked up, to give it back
    // its recorded id.
    const int32_t before = StencilCount();
    StreamBlockRecord block;
    block.stream = &historyFile;
    block.length = chunkLength;
    // Written by this history of a stencil the program made: it comes back whatever the canvas holds.
    block.fromHistory = 1;
    int32_t rc = SendToBackdrop(kMsgStencilBlock, this, gMessageValue(&block));
    // A stencil that the canvas left out is reported as kResultOutOfRange, so callers can tell the
    // user once.
    if (rc == kResultSuccess && block.leftOut) rc = kResultOutOfRange;
    if (rc == kResultSuccess)
        if (CUndoStencil* stencil = FindStencil(kMsgStencilAtIndex, before)) stencil->SetStencilId(id);
    (void)historyFile.Seek(end);
    return rc;
}

// Swaps one stencil's state with the stored one. Only the history file is accepted as the source,
// and length checks use what remains of the record.
void CEKXUndoManager::RestoreStencil(uint32_t id, gCStream* stream, gCMemFile* scratch)
{
    if (!stream || !scratch || stream != &historyFile) return;
    uint64_t length = 0;
    if (historyFile.ReadUInt64(&length) != kResultSuccess || length > uint64_t(RecordRemaining())) return;
    const int64_t end = historyFile.GetPosition() + int64_t(length);
    CUndoStencil* stencil = FindStencil(kMsgStencilWithId, int32_t(id));
    // A stencil that is gone keeps its stored state for the other direction.
    if (!stencil || AppendState(*scratch, [&] { return stencil->Write(scratch, 0); }) != kResultSuccess) {
        (void)KeepStoredState(length, *scratch);
        return;
    }
    // The stencil is hidden and listeners are told before the state is read, and told again
    // afterward.
    stencil->SetShown(0, 0);
    (void)SendToBackdrop(kMsgStencilChanged, this, gMessageValue(stencil));
    (void)stencil->Read(&historyFile, length);
    (void)historyFile.Seek(end);
    // A stencil that was already ready is shown again; one that was not is only marked ready.
    if (stencil->IsReady()) stencil->SetShown(1, 0);
    else stencil->SetReady(1);
    stencil->UpdateImage(0);
    if (stencil->IsShown()) stencil->StartAnimation();
    else stencil->HideShadow();
    (void)SendToBackdrop(kMsgStencilChanged, this, gMessageValue(stencil));
}

int32_t CEKXUndoManager::SwapStencils(int64_t payload, int32_t direction)
{
    int32_t n = 0;
    uint32_t id = 0;
    if (historyFile.ReadInt32(&n) || historyFile.ReadUInt32(&id)) return kResultReadWriteFailed;
    gCMemFile scratch;
    const int64_t start = historyFile.GetPosition();
    // For the whole set, each id is written into scratch before its state, matching the record's
    // layout of an id followed by a length-prefixed state.
    if (id == kEveryStencil) {
        const int32_t count = std::min(n, StencilCount());
        gCUpdateSuspender suspended(canvas->GetRootBackdrop());
        for (int32_t i = 0; i < count; ++i) {
            uint32_t each = 0;
            if (historyFile.ReadUInt32(&each) != kResultSuccess) break;
            (void)scratch.WriteUInt32(each);
            RestoreStencil(each, &historyFile, &scratch);
        }
    } else {
        RestoreStencil(id, &historyFile, &scratch);
    }
    // The states are always treated as complete here, since RestoreStencil keeps the stored bytes
    // for any stencil it cannot swap.
    WriteBackStates(start, payload - 8, scratch, true, direction);
    return kResultSuccess;
}

int32_t CEKXUndoManager::ApplyStencilRecord(uint32_t type, uint32_t value, int64_t payload, int32_t direction)
{
    const bool undo = direction == kUndo;
    if (type == UndoStencilsChanged) return SwapStencils(payload, direction);

    if (type == UndoType18) {
        uint32_t id = 0;
        if (int32_t rc = historyFile.ReadUInt32(&id)) return rc;
        if (undo) {
            RemoveStencil(id);
        } else {
            StencilCreateRecord create;
            // The header value is passed to the backbone as the stencil's number, and the created
            // stencil gets back its recorded id.
            create.number = int32_t(value);
            (void)SendToBackbone(kMsgCreateStencil, this, gMessageValue(&create));
            if (create.stencil) create.stencil->SetStencilId(id);
        }
        return kResultSuccess;
    }

    int32_t n = 0;
    uint32_t id = 0;
    if (historyFile.ReadInt32(&n) || historyFile.ReadUInt32(&id)) return kResultReadWriteFailed;
    // A stencil the canvas cannot take any more is left out, told once for the step.
    const auto bringBack = [this](uint32_t each) {
        const int32_t rc = AddStoredStencil(each);
        if (rc == kResultOutOfRange) gTellStencilsLeftOut();
        return rc;
    };
    if (type == UndoStencilAdded) {
        if (undo) RemoveStencil(id);
        else (void)bringBack(id);
        return kResultSuccess;
    }

    // Stencils removed: undo brings the stored ones back, redo removes them again.
    if (id != kEveryStencil) {
        if (undo) (void)bringBack(id);
        else RemoveStencil(id);
        return kResultSuccess;
    }
    if (undo) {
        // Only into an empty stencil set, so that ids stay unique.
        if (StencilCount() != 0) return kResultSuccess;
        gCUpdateSuspender suspended(canvas->GetRootBackdrop());
        bool leftOut = false;
        // Stops at the first read failure or failed add; left-out stencils do not stop the loop
        // and are reported once at the end.
        for (int32_t i = 0; i < n; ++i) {
            uint32_t each = 0;
            if (historyFile.ReadUInt32(&each) != kResultSuccess) break;
            const int32_t rc = AddStoredStencil(each);
            if (rc == kResultOutOfRange) leftOut = true;
            else if (rc != kResultSuccess) break;
        }
        if (leftOut) gTellStencilsLeftOut();
        return kResultSuccess;
    }
    // A redo of a full removal walks the id and state pairs, skipping each state, and removes
    // stencils by id, for as many as the canvas holds.
    const int32_t count = std::min(n, StencilCount());
    for (int32_t i = 0; i < count; ++i) {
        uint32_t each = 0;
        uint64_t length = 0;
        if (historyFile.ReadUInt32(&each) || historyFile.ReadUInt64(&length) || length > uint64_t(RecordRemaining()))
            break;
        if (historyFile.Seek(historyFile.GetPosition() + int64_t(length)) != kResultSuccess) break;
        RemoveStencil(each);
    }
    return kResultSuccess;
}
