/*
 * Keeps the painting's undo history as records in a chain of temporary files. A paint step is
 * gathered in memory as 16 x 16 cell blocks behind a header and goes to the file at its end; any
 * other step is a typed record written straight to the history file. Every record is a header
 * (type, value, 64-bit payload size), the payload and a copy of the header as trailer. position
 * and currentFile mark where the next record goes. A file past RollOverBytes is followed by a new
 * one, and KeepWithinLimit deletes the oldest files. A failed record drops the whole history
 * through RecordFailed.
 */
#include "app/document/CEKXUndoManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/canvas/CCanvasHost.h"
#include "app/document/CUndoStencil.h"
#include "app/document/gDocumentText.h"
#include "app/paint/CPaintCell.h"
#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CStrokeContext.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gFileSystem.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/platform/TempFiles.h"
#include "framework/platform/WorkingFiles.h"
#include "framework/shell/CAppBase.h"

namespace {

// Cells per side of a saved block; the >> 4 and + 15 in the block arithmetic below rely on it
// being 16.
constexpr int32_t kBlockSide = 16;
// A block in the buffer is an i32 column, an i32 row, then the cells; SaveBlock clears exactly
// this many cell bytes.
constexpr int32_t kBlockCellBytes = CEKXUndoManager::kBlockBytes - 8; // after i32 column, i32 row
// Written after the count in WriteStencilStates when the record holds every stencil rather than a
// single one.
constexpr uint32_t kAllStencils = 0xFFFFFFFFu;
// Files of a small history are at least this big, so that a step or two fit in one.
constexpr int64_t kMinRollOver = int64_t(64) << 10;

// Little endian: 0x01020304 is stored as the bytes 04 03 02 01, whatever the machine's own order.
void PutU32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

void PutU64(uint8_t* at, uint64_t v)
{
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at[i]) << (8 * i);
    return v;
}

uint64_t GetU64(const uint8_t* at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(at[i]) << (8 * i);
    return v;
}

// The header layout shared by paint steps and typed records: the type at offset 0, the value at 4
// and the payload size at 8, which CommitRecord and WritePaintStep later patch in place.
void PutHeader(uint8_t* at, uint32_t type, uint32_t value, uint64_t size)
{
    PutU32(at, type);
    PutU32(at + 4, value);
    PutU64(at + 8, size);
}

// Limits an index to 0..count-1, so with count 5, 7 becomes 4 and -1 becomes 0; callers return
// early on an empty list, where the result would be -1.
int32_t ClampTo(int32_t v, int32_t count) { return v < 0 ? 0 : (v > count - 1 ? count - 1 : v); }

// Moves a stored cell toward the working layer's cell at the same place by the stencil mask byte m,
// so that the record holds what the layer shows once the working layer is committed through the mask.
void BlendTowardWorking(CPaintCell& s, const CPaintCell& w, int32_t m)
{
    // A zero mask byte leaves the stored cell as it is, and 255 takes the working cell whole.
    if (m == 0) return;
    if (m == 255) {
        s = w;
        return;
    }
    // With both alphas present, the four channels are blended two at a time in 16-bit lanes (the
    // 0x00FF00FF masks), each moved m/256 of the way toward the working value.
    const uint32_t sa = s.colour >> 24;
    const uint32_t wa = w.colour >> 24;
    if (sa && wa) {
        const uint32_t um = uint32_t(m);
        const uint32_t sLow = s.colour & 0x00FF00FFu;
        const uint32_t wLow = w.colour & 0x00FF00FFu;
        const uint32_t sHigh = (s.colour >> 8) & 0x00FF00FFu;
        const uint32_t wHigh = (w.colour >> 8) & 0x00FF00FFu;
        const uint32_t low = ((((wLow - sLow) * um) >> 8) + sLow) & 0x00FF00FFu;
        const uint32_t high = ((((wHigh - sHigh) * um) >> 8) + sHigh) & 0x00FF00FFu;
        s.colour = low | (high << 8);
    } else if (sa) {
        s.colour = (s.colour & 0x00FFFFFFu) | ((sa * uint32_t(256 - m) / 256) << 24);
    } else if (wa) {
        s.colour = (w.colour & 0x00FFFFFFu) | ((wa * uint32_t(m) / 256) << 24);
    }
    // Moves by (m + 1) / 256 of the difference: thickness 10 toward 110 with m 127 becomes 10 +
    // (100 * 128 >> 8) = 60.
    const auto toward = [m](int32_t from, int32_t to) { return from + (((to - from) * (m + 1)) >> 8); };
    s.thickness = uint16_t(toward(s.thickness, w.thickness));
    s.shine = uint8_t(toward(s.shine, w.shine));
    s.colourValue = uint8_t(toward(s.colourValue, w.colourValue));
}

// Copies up to n cells of the navigator's current row into out; cells of absent tiles are empty.
void ReadRowCells(CPaintCellNav& nav, CPaintCell* out, int32_t n)
{
    // NextSpan returns a null span for an absent tile, which becomes zeroed cells. If the
    // navigator stops early, the rest of the row is zeroed after the loop, so out is always fully
    // written.
    while (n > 0) {
        int32_t got = 0;
        const CPaintCell* span = nav.NextSpan(n, &got);
        if (got <= 0) break;
        if (span) std::memcpy(static_cast<void*>(out), span, size_t(got) * sizeof(CPaintCell));
        else std::memset(static_cast<void*>(out), 0, size_t(got) * sizeof(CPaintCell));
        out += got;
        n -= got;
    }
    if (n > 0) std::memset(static_cast<void*>(out), 0, size_t(n) * sizeof(CPaintCell));
}

} // namespace

CEKXUndoManager::CEKXUndoManager() = default;

CEKXUndoManager::~CEKXUndoManager()
{
    // No notification here: the program's targets may already be gone at its end.
    DropHistory();
}

// Clear runs first, so a new size starts from an empty history and the menu is told before the
// block mask is rebuilt.
int32_t CEKXUndoManager::Initialise(int32_t width, int32_t height, CCanvas* owner)
{
    canvas = owner;
    Clear();
    return SetupBlockMask(width, height);
}

// One mask byte per 16 x 16 block marks the blocks already saved in the current paint step. A
// width of 100 gives (100 + 15) >> 4 = 7 columns, and the arithmetic is done in 64 bits so sizes
// near the int32 limit do not wrap. A non-positive size leaves no mask, which MarkBlocksInRect
// treats as nothing to save.
int32_t CEKXUndoManager::SetupBlockMask(int32_t width, int32_t height)
{
    blockMask.reset();
    blockColumns = blockRows = 0;
    if (width <= 0 || height <= 0) return kResultSuccess;
    const int32_t columns = int32_t((int64_t(width) + 15) >> 4);
    const int32_t rows = int32_t((int64_t(height) + 15) >> 4);
    std::unique_ptr<CImage8> mask(new CImage8);
    if (!mask || mask->Allocate(columns, rows) != kResultSuccess) return kResultNoMemory;
    mask->Clear();
    blockMask = std::move(mask);
    blockColumns = columns;
    blockRows = rows;
    // The paint buffer starts small and grows with the stroke (MakeBlockRoom).
    const size_t initial = size_t(kInitialBufferBlocks) * kBlockBytes + 2 * kHeaderBytes;
    // The buffer only grows here; one kept from an earlier size stays as large as it was.
    if (blockBuffer.size() < initial) {
        try {
            blockBuffer.resize(initial);
        } catch (const std::bad_alloc&) {
            return kResultNoMemory;
        }
    }
    return kResultSuccess;
}

// Deletes every file of the chain and resets all counters. currentFile -1 means no file is open,
// and pendingIndex -2 means no layer property change is held back.
void CEKXUndoManager::DropHistory()
{
    (void)historyFile.Close();
    for (const std::string& name : fileNames)
        if (!name.empty()) (void)gDeleteFile(gCString::FromUtf8(name));
    fileNames.clear();
    fileEnds.clear();
    bufferFill = 0;
    spilledBytes = 0;
    position = 0;
    currentFile = -1;
    recordOpen = false;
    pendingIndex = -2;
    pendingSnapshot.Reset();
}

void CEKXUndoManager::Clear()
{
    DropHistory();
    // The mask is kept for the document's size (Initialise sizes it again), but nothing is saved.
    if (blockMask && blockMask->pixels) blockMask->Clear();
    (void)SendToBackdrop(kMsgHistoryChanged, this, 0);
}

// There is something to undo when records lie before position in this file, when an earlier file
// exists, or when a held property change would become a record.
int32_t CEKXUndoManager::CanUndo() const
{
    return (position > 0 || currentFile > 0 || pendingIndex != -2) ? 1 : 0;
}

int32_t CEKXUndoManager::CanRedo() const
{
    // While a property change is held back nothing can be redone: flushing it as a record
    // truncates the redo files.
    if (currentFile < 0 || pendingIndex != -2) return 0;
    const int32_t count = int32_t(fileNames.size());
    // A later file, or records after position in this file (undone steps still on disk), can be
    // redone.
    if (currentFile < count - 1) return 1;
    return (size_t(currentFile) < fileEnds.size() && position < fileEnds[size_t(currentFile)]) ? 1 : 0;
}

// The file chain.

int32_t CEKXUndoManager::OpenTempFile(int32_t index)
{
    (void)historyFile.Close();
    // Position is 0 on any failure; PrepareForRecord restores its own value when the open fails.
    position = 0;
    if (index < 0) return kResultBadParameter;
    // An index past the known files creates a new, uniquely named file; fileNames and fileEnds
    // grow together and stay the same length.
    if (size_t(index) >= fileNames.size()) {
        // The user's cache folder, never a temporary folder that may live in memory; without a cache
        // or home folder the private temporary folder keeps undo working.
        std::string folder = tempFolder.empty() ? platform::WorkingFiles::RunFolder("history") : tempFolder;
        std::string path;
        if (platform::TempFiles::CreateUnique(folder, "TZU", ".tmp", &path) != kResultSuccess)
            return kResultGenericFailure;
        fileNames.resize(size_t(index) + 1);
        fileEnds.resize(size_t(index) + 1, 0);
        fileNames[size_t(index)] = path;
        fileEnds[size_t(index)] = 0;
    }
    const gCFRef ref(gCString::FromUtf8(fileNames[size_t(index)]));
    if (int32_t rc = historyFile.OpenOrCreate(&ref, gCFile::kAccessReadWrite)) return rc;
    currentFile = index;
    // Writing continues at the file's recorded end, not at the end of the bytes on disk.
    position = fileEnds[size_t(index)];
    return kResultSuccess;
}

void CEKXUndoManager::PrepareForRecord()
{
    // Recording discards what could have been redone in later files.
    const size_t keep = size_t(currentFile + 1);
    // Files after the current one hold only undone steps, which a new record makes unreachable.
    for (size_t i = keep; i < fileNames.size(); ++i)
        if (!fileNames[i].empty()) (void)gDeleteFile(gCString::FromUtf8(fileNames[i]));
    if (fileNames.size() > keep) fileNames.resize(keep);
    if (fileEnds.size() > keep) fileEnds.resize(keep);

    openResult = kResultSuccess;
    // The current file keeps taking records while position has not passed the roll-over size, so
    // one record may carry a file past that size; the record after it starts a new file.
    if (historyFile.IsOpen() && position <= RollOverBytes()) return;
    (void)historyFile.Close();
    const int64_t kept = position;
    // What could have been redone in this file goes too: an undo from the next file must not step
    // back onto a step that was undone.
    if (currentFile >= 0 && size_t(currentFile) < fileEnds.size()) fileEnds[size_t(currentFile)] = position;
    openResult = OpenTempFile(currentFile + 1);
    // Without a new file the position stays; the record that needed the file fails, and its caller
    // ends the history.
    if (openResult != kResultSuccess) position = kept;
}

// sizeLimit / 8, but at least 64 KiB and at most kFileRollOver: a 256 KiB limit gives 32 KiB,
// which is raised to 64 KiB.
int64_t CEKXUndoManager::RollOverBytes() const
{
    return std::min(kFileRollOver, std::max(kMinRollOver, sizeLimit / 8));
}

// Counts each file's recorded end, not its size on disk, so undone bytes in the current file are
// not counted.
int64_t CEKXUndoManager::TotalBytes() const
{
    int64_t total = 0;
    for (size_t i = 0; i < fileEnds.size() && i < fileNames.size(); ++i) total += fileEnds[i];
    return total;
}

void CEKXUndoManager::KeepWithinLimit()
{
    // Whole files go, oldest first; the current one always stays. Undo then stops at the start of
    // the oldest file kept, and the menu learns so from the notification that follows every record.
    while (currentFile > 0 && TotalBytes() > sizeLimit) {
        // The erase keeps the vectors matched, and currentFile drops by one so it still names the
        // same file.
        if (!fileNames.front().empty()) (void)gDeleteFile(gCString::FromUtf8(fileNames.front()));
        fileNames.erase(fileNames.begin());
        fileEnds.erase(fileEnds.begin());
        --currentFile;
    }
}

void CEKXUndoManager::RecordFailed(int32_t code)
{
    DropHistory();
    if (blockMask && blockMask->pixels) blockMask->Clear();
    (void)SendToBackdrop(kMsgHistoryChanged, this, 0);
    // The message is shown once per failure run; undoOffTold goes back to false only after a later
    // record succeeds.
    if (undoOffTold) return;
    undoOffTold = true;
    const gCString text = gDocumentText(
        kTextUndoOff, u"The undo history could not be written; the disk may be full. Undo is off until space is "
                      u"freed, and the steps before cannot be undone.");
    // A failure without a code is reported as an unwritten record.
    if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(code ? code : kResultNotWritten, text);
}

// Typed records.

gCStream* CEKXUndoManager::BeginRecord(uint32_t type, uint32_t value)
{
    // The held property change is written before this record so that it lands earlier in the
    // history.
    recordOpen = false;
    if (pendingIndex != -2) FlushPendingProperties();
    PrepareForRecord();
    // Null when no file could be opened; openResult keeps the reason for CommitRecord.
    if (!historyFile.IsOpen()) return nullptr;
    PutHeader(typedHeader, type, value, 0);
    // The file may have been read elsewhere since the last write. The record starts exactly at
    // position and overwrites any undone steps there.
    if ((openResult = historyFile.Seek(position)) != kResultSuccess) return nullptr;
    if ((openResult = historyFile.WriteBytes(typedHeader, kHeaderBytes)) != kResultSuccess) return nullptr;
    bufferFill = 0;
    recordOpen = true;
    // The caller's payload goes straight into the history file after the header.
    return &historyFile;
}

// For a record at P with an N-byte payload, N is written at P + 8, the header with N follows the
// payload as trailer, and position becomes the end of that trailer. The trailer lets the history
// be walked backwards from position.
int32_t CEKXUndoManager::CommitRecord()
{
    if (!recordOpen || !historyFile.IsOpen()) {
        recordOpen = false;
        return openResult ? openResult : kResultNotWritten;
    }
    recordOpen = false;
    const int64_t end = historyFile.GetPosition();
    // The stream position is behind the header only when something moved it back; that record
    // cannot be closed.
    if (end < position + kHeaderBytes) return kResultReadWriteFailed;
    const uint64_t size = uint64_t(end - position - kHeaderBytes);
    PutU64(typedHeader + 8, size);
    if (int32_t rc = historyFile.Seek(position + 8)) return rc;
    if (int32_t rc = historyFile.WriteUInt64(size)) return rc;
    if (int32_t rc = historyFile.Seek(end)) return rc;
    if (int32_t rc = historyFile.WriteBytes(typedHeader, kHeaderBytes)) return rc;
    position = end + kHeaderBytes;
    fileEnds[size_t(currentFile)] = position;
    bufferFill = 0;
    undoOffTold = false;
    KeepWithinLimit();
    (void)SendToBackdrop(kMsgHistoryChanged, this, 0);
    return kResultSuccess;
}

void CEKXUndoManager::AbandonRecord()
{
    recordOpen = false;
    bufferFill = 0;
}

// When BeginRecord fails the payload is skipped and CommitRecord reports the stored reason, so
// every failure, including a failing payload, ends in RecordFailed.
int32_t CEKXUndoManager::WriteTypedRecord(uint32_t type, uint32_t value, const std::function<int32_t(gCStream&)>& payload)
{
    gCStream* stream = BeginRecord(type, value);
    int32_t rc = stream ? payload(*stream) : kResultSuccess;
    if (rc)
        AbandonRecord();
    else
        rc = CommitRecord();
    if (rc) RecordFailed(rc);
    return rc;
}

// Reserves an 8-byte length, writes the body and fills in its size: a body written from 200 to 328
// gets the length 328 - 200 - 8 = 120. The stream is left at the end.
int32_t CEKXUndoManager::WriteLengthPrefixed(gCStream* stream, const std::function<int32_t()>& body)
{
    const int64_t start = stream->GetPosition();
    if (start < 0) return kResultReadWriteFailed;
    if (int32_t rc = stream->WriteUInt64(0)) return rc;
    if (int32_t rc = body()) return rc;
    const int64_t end = stream->GetPosition();
    if (end < start + 8) return kResultReadWriteFailed;
    if (int32_t rc = stream->Seek(start)) return rc;
    if (int32_t rc = stream->WriteUInt64(uint64_t(end - start - 8))) return rc;
    return stream->Seek(end);
}

// Each layer object is a tag, then its length-prefixed data.
int32_t CEKXUndoManager::WriteObject(CLayerBase* layer, gCStream* stream, gCProgress* progress)
{
    if (!layer || !stream) return kResultBadParameter;
    if (int32_t rc = stream->WriteUInt32(kLayerObjectTag)) return rc;
    return WriteLengthPrefixed(stream, [&]() -> int32_t { return layer->Write(stream, 1, progress); });
}

// Paint steps.

void CEKXUndoManager::SetRecordHeader(uint32_t type, uint32_t value)
{
    if (pendingIndex != -2) FlushPendingProperties();
    if (blockBuffer.size() < size_t(2 * kHeaderBytes)) {
        try {
            blockBuffer.resize(size_t(kInitialBufferBlocks) * kBlockBytes + 2 * kHeaderBytes);
        } catch (const std::bad_alloc&) {
            bufferFill = 0;
            stepLost = true;
            return;
        }
    }
    PutHeader(blockBuffer.data(), type, value, 0);
    bufferFill = kHeaderBytes;
    spilledBytes = 0;
    stepLost = false;
}

// A block is saved only the first time the step touches it, so the record holds the cells as they
// were before the step. A rect from 20 to 50 covers columns 20 >> 4 = 1 to (50 + 15) >> 4 = 4
// (exclusive), pixels 16 to 63. The mask is cleared in EndPaintStep.
void CEKXUndoManager::MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source)
{
    if (!blockMask || !blockMask->pixels) return;
    CImNav8 mask(blockMask.get(), nullptr);
    if (!mask.pixels) return;
    const int32_t left = std::max(rect.left, 0) >> 4;
    const int32_t top = std::max(rect.top, 0) >> 4;
    const int32_t right = int32_t(std::min<int64_t>(blockColumns, (int64_t(rect.right) + 15) >> 4));
    const int32_t bottom = int32_t(std::min<int64_t>(blockRows, (int64_t(rect.bottom) + 15) >> 4));
    for (int32_t row = top; row < bottom; ++row) {
        uint8_t* marks = mask.Row(row);
        for (int32_t column = left; column < right; ++column) {
            if (marks[column]) continue;
            SaveBlock(column, row, source);
            marks[column] = 1;
        }
    }
}

// Room is needed for one more block and for the trailer WritePaintStep adds.
bool CEKXUndoManager::MakeBlockRoom()
{
    int64_t need = bufferFill + kBlockBytes + kHeaderBytes; // the block and the trailer
    if (need <= int64_t(blockBuffer.size())) return true;
    // Past the spill limit, blocks already gathered go to the file first so the buffer need not
    // grow; this only happens when at least one block follows the header.
    if (need > spillLimit && bufferFill > kHeaderBytes && SpillPaintStep() == kResultSuccess) {
        need = bufferFill + kBlockBytes + kHeaderBytes;
        if (need <= int64_t(blockBuffer.size())) return true;
    }
    // Doubling, but not far past the spill limit while spilling works.
    const int64_t doubled = std::min<int64_t>(int64_t(blockBuffer.size()) * 2, std::max<int64_t>(spillLimit, need));
    const int64_t wanted = std::max<int64_t>(need, doubled);
    try {
        blockBuffer.resize(size_t(wanted));
    } catch (const std::bad_alloc&) {
        try {
            blockBuffer.resize(size_t(need));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return true;
}

int32_t CEKXUndoManager::SpillPaintStep()
{
    // The header travels with the first part; later parts are blocks only.
    const int64_t from = spilledBytes ? kHeaderBytes : 0;
    // Only the first part may start a new file, so every part of a step lands in the same file.
    if (!spilledBytes) {
        PrepareForRecord();
        if (!historyFile.IsOpen()) return openResult ? openResult : kResultNotWritten;
    }
    if (int32_t rc = historyFile.Seek(position + spilledBytes)) return rc;
    if (int32_t rc = historyFile.WriteBlock(blockBuffer.data() + from, uint32_t(bufferFill - from))) return rc;
    spilledBytes += bufferFill - from;
    // The buffer keeps only its header; the next blocks follow the bytes already spilled.
    bufferFill = kHeaderBytes;
    return kResultSuccess;
}

void CEKXUndoManager::SaveBlock(int32_t column, int32_t row, const CStrokeContext* source)
{
    if (!source || !source->cells || !source->cells->map) return;
    // Without a header no step has begun, and the block is dropped.
    if (bufferFill < kHeaderBytes) return;
    if (!MakeBlockRoom()) {
        stepLost = true;
        return;
    }

    uint8_t* block = blockBuffer.data() + bufferFill;
    PutU32(block, uint32_t(column));
    PutU32(block + 4, uint32_t(row));
    // The cells are packed with the clipped width as their stride, so a block at the layer's edge
    // holds fewer than 16 x 16 cells followed by zeroes.
    CPaintCell* cells = reinterpret_cast<CPaintCell*>(block + 8);
    std::memset(block + 8, 0, size_t(kBlockCellBytes));

    const gCRect area{column * kBlockSide, row * kBlockSide, column * kBlockSide + kBlockSide, row * kBlockSide + kBlockSide};
    // Only the part of the block inside the layer's cell area is read; the rest stays empty.
    const gCRect clip = source->cells->rect & area;
    const int32_t w = clip.right - clip.left;
    const int32_t h = clip.bottom - clip.top;
    if (w > 0 && h > 0) {
        CPaintCellNav nav(source->cells->map, &clip);
        for (int32_t y = 0; y < h; ++y) {
            nav.SeekRow(y);
            ReadRowCells(nav, cells + size_t(y) * size_t(w), w);
        }
        // When a working layer and its mask exist, the saved cells are moved toward what
        // committing the working layer through the mask would show.
        if (source->workingCells && source->workingCells->map && source->mask && source->mask->pixels) {
            CPaintCellNav working(source->workingCells->map, &clip);
            const CImNav8& mask = *source->mask;
            CPaintCell workRow[kBlockSide];
            for (int32_t y = 0; y < h; ++y) {
                const int32_t cy = clip.top + y;
                // Cells outside the working layer are empty there.
                std::memset(static_cast<void*>(workRow), 0, sizeof workRow);
                // The row within the working layer; rows outside it leave workRow empty.
                const int32_t wy = cy - working.rect.top;
                if (wy >= 0 && wy < working.height && working.width > 0) {
                    const int32_t wx = std::max(clip.left - working.rect.left, 0);
                    const int32_t n = std::min(w, working.width - wx);
                    if (n > 0) {
                        working.Seek(wx, wy);
                        // Where the working layer's data starts within the clipped row: if it
                        // starts to the right of the clip, its cells are placed that many slots
                        // in.
                        ReadRowCells(working, workRow + (working.rect.left + wx - clip.left), n);
                    }
                }
                // Cells outside the mask's clip get mask 0 and keep their stored value.
                const bool rowInMask = cy >= mask.clip.top && cy < mask.clip.bottom;
                const uint8_t* maskRow = rowInMask ? mask.Row(cy - mask.clip.top) : nullptr;
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t cx = clip.left + x;
                    const int32_t m = (maskRow && cx >= mask.clip.left && cx < mask.clip.right) ? maskRow[cx - mask.clip.left] : 0;
                    BlendTowardWorking(cells[size_t(y) * size_t(w) + size_t(x)], workRow[x], m);
                }
            }
        }
    }
    // The block count in the header at offset 8 grows with every block saved.
    PutU64(blockBuffer.data() + 8, GetU64(blockBuffer.data() + 8) + 1);
    bufferFill += kBlockBytes;
}

// Appends the header as trailer and writes the buffer: from the header when nothing was spilled,
// otherwise only the blocks after the spilled part.
int32_t CEKXUndoManager::WritePaintStep()
{
    if (bufferFill < kHeaderBytes) return kResultNotWritten;
    uint8_t* header = blockBuffer.data();
    // After spilling, the header is already on disk at position.
    const int64_t from = spilledBytes ? kHeaderBytes : 0;
    if (!spilledBytes) PrepareForRecord();
    if (!historyFile.IsOpen()) return openResult ? openResult : kResultNotWritten;
    std::memcpy(header + bufferFill, header, size_t(kHeaderBytes)); // the trailer
    const int64_t end = bufferFill + kHeaderBytes;
    if (int32_t rc = historyFile.Seek(position + spilledBytes)) return rc;
    if (int32_t rc = historyFile.WriteBlock(header + from, uint32_t(end - from))) return rc;
    const int64_t after = historyFile.GetPosition();
    if (spilledBytes) {
        // The header went out with the first part, before the count was final.
        if (int32_t rc = historyFile.Seek(position + 8)) return rc;
        if (int32_t rc = historyFile.WriteBytes(header + 8, 8)) return rc;
        if (int32_t rc = historyFile.Seek(after)) return rc;
    }
    // The step counts as written only now, after every part has reached the file.
    position = after;
    fileEnds[size_t(currentFile)] = position;
    bufferFill = 0;
    spilledBytes = 0;
    return kResultSuccess;
}

int32_t CEKXUndoManager::EndPaintStep()
{
    // A step that lost a block would restore only part of what it changed: it counts as not written.
    const bool begun = bufferFill >= kHeaderBytes;
    // A step that has not begun and lost nothing reports kResultNotWritten, which is not treated
    // as a failure.
    const int32_t rc = stepLost ? kResultNoMemory : WritePaintStep();
    const bool failed = rc != kResultSuccess && (begun || stepLost);
    bufferFill = 0;
    spilledBytes = 0;
    stepLost = false;
    // The marks are cleared after every outcome, so the next step saves blocks afresh.
    if (blockMask && blockMask->pixels) blockMask->Clear();
    if (failed) {
        RecordFailed(rc);
        return rc;
    }
    if (rc == kResultSuccess) {
        undoOffTold = false;
        KeepWithinLimit();
    }
    (void)SendToBackdrop(kMsgHistoryChanged, this, 0);
    return rc;
}

// Only a block step with no blocks is skipped; other headers, such as the layer-added step, are
// written even with a count of 0.
void CEKXUndoManager::FlushBlock()
{
    // An empty stroke leaves no step and sends nothing.
    if (bufferFill >= kHeaderBytes && GetU32(blockBuffer.data()) == UndoPaintBlocks && GetU64(blockBuffer.data() + 8) == 0)
        return;
    (void)EndPaintStep();
}

// The layer stack's records.

int32_t CEKXUndoManager::RecordLayerAdded(int32_t index, int32_t kind)
{
    // A paint layer's addition is a paint step without blocks; group markers get a typed record,
    // and other kinds record nothing.
    if (kind == kLayerKindPaint) {
        SetRecordHeader(UndoLayerAdded, uint32_t(index));
        return EndPaintStep();
    }
    if (kind != kLayerKindGroupOpen && kind != kLayerKindGroupClosed) return kResultSuccess;
    return WriteTypedRecord(UndoGroupAdded, uint32_t(index), [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteInt32(index)) return rc;
        return s.WriteInt32(kind);
    });
}

int32_t CEKXUndoManager::WriteUndoType2(CLayerBase* layer, int32_t index)
{
    if (!layer) return kResultBadParameter;
    gCProgress progress(100, gCString(), 1);
    return WriteTypedRecord(UndoLayerInserted, uint32_t(index), [&](gCStream& s) -> int32_t { return WriteObject(layer, &s, &progress); });
}

int32_t CEKXUndoManager::WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress)
{
    if (!layer) return kResultBadParameter;
    return WriteTypedRecord(UndoLayerRemoved, uint32_t(index), [&](gCStream& s) -> int32_t { return WriteObject(layer, &s, progress); });
}

int32_t CEKXUndoManager::WriteUndoType4(int32_t pair[2])
{
    if (!pair) return kResultBadParameter;
    return WriteTypedRecord(UndoLayerMoved, uint32_t(pair[0]), [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteInt32(pair[0])) return rc;
        return s.WriteInt32(pair[1]);
    });
}

int32_t CEKXUndoManager::WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress)
{
    if (!pair || !first || !second) return kResultBadParameter;
    return WriteTypedRecord(UndoLayersMerged, uint32_t(pair[0]), [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteInt32(pair[0])) return rc;
        if (int32_t rc = s.WriteInt32(pair[1])) return rc;
        if (int32_t rc = WriteObject(first, &s, progress)) return rc;
        return WriteObject(second, &s, progress);
    });
}

int32_t CEKXUndoManager::WriteUndoType6(int32_t pair[2])
{
    if (!pair) return kResultBadParameter;
    return WriteTypedRecord(UndoType6, uint32_t(pair[0]), [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteInt32(pair[0])) return rc;
        return s.WriteInt32(pair[1]);
    });
}

namespace {

// The layer objects of layers[from..to] in that order (from may be above or below to).
template <class WriteOne> int32_t WriteObjectRun(const CLayerList& layers, int32_t from, int32_t to, WriteOne&& writeOne)
{
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t i = from;; i += step) {
        if (int32_t rc = writeOne(layers[i])) return rc;
        if (i == to) return kResultSuccess;
    }
}

} // namespace

int32_t CEKXUndoManager::WriteUndoType7(const CLayerList& layers, gCProgress* progress)
{
    const int32_t count = layers.Count();
    if (count == 0) return kResultSuccess;
    // The record holds the layer count, then every layer from index 0 upward.
    return WriteTypedRecord(UndoFlatten, 0, [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteUInt32(uint32_t(count))) return rc;
        return WriteObjectRun(layers, 0, count - 1, [&](CLayerBase* l) -> int32_t { return WriteObject(l, &s, progress); });
    });
}

int32_t CEKXUndoManager::WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress)
{
    const int32_t count = layers.Count();
    if (count == 0 || !layers[0]) return kResultSuccess;
    return WriteTypedRecord(UndoCanvasResize, 0, [&](gCStream& s) -> int32_t {
        // The size before the resize comes from the first layer, and the requested settings follow
        // it.
        if (int32_t rc = s.WriteInt32(layers[0]->GetWidth())) return rc;
        if (int32_t rc = s.WriteInt32(layers[0]->GetHeight())) return rc;
        if (int32_t rc = s.WriteInt32(request.width)) return rc;
        if (int32_t rc = s.WriteInt32(request.height)) return rc;
        if (int32_t rc = s.WriteFloat(request.resolution)) return rc;
        if (int32_t rc = s.WriteInt32(request.unit)) return rc;
        for (int32_t r : request.reserved)
            if (int32_t rc = s.WriteInt32(r)) return rc;
        if (int32_t rc = s.WriteUInt32(uint32_t(count))) return rc;
        if (int32_t rc = WriteObjectRun(layers, 0, count - 1, [&](CLayerBase* l) -> int32_t { return WriteObject(l, &s, progress); }))
            return rc;
        // The stencils as they are: i32 n, then per stencil its id and its block (no mask).
        const std::vector<CUndoStencil*> found = CurrentStencils();
        if (int32_t rc = s.WriteInt32(int32_t(found.size()))) return rc;
        for (CUndoStencil* stencil : found) {
            if (int32_t rc = s.WriteUInt32(stencil->GetStencilId())) return rc;
            if (int32_t rc = WriteLengthPrefixed(&s, [&]() -> int32_t { return stencil->Write(&s, 0); })) return rc;
        }
        return kResultSuccess;
    });
}

int32_t CEKXUndoManager::WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress)
{
    const int32_t count = layers.Count();
    if (!pair) return kResultBadParameter;
    if (count == 0) return kResultSuccess;
    // start is the higher index and end the lower, both clamped: the pair {2, 6} with 5 layers
    // gives start 4, end 2, a count of 3 written from 2 up to 4.
    const int32_t start = ClampTo(std::max(pair[0], pair[1]), count);
    const int32_t end = ClampTo(std::min(pair[0], pair[1]), count);
    return WriteTypedRecord(UndoGroupMerged, uint32_t(start), [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteInt32(start)) return rc;
        if (int32_t rc = s.WriteInt32(end)) return rc;
        if (int32_t rc = s.WriteUInt32(uint32_t(start - end + 1))) return rc;
        return WriteObjectRun(layers, end, start, [&](CLayerBase* l) -> int32_t { return WriteObject(l, &s, progress); });
    });
}

int32_t CEKXUndoManager::WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6], gCProgress* progress)
{
    const int32_t count = layers.Count();
    if (count == 0 || !transform) return kResultSuccess;
    start = ClampTo(start, count);
    const CLayerBase* marker = layers[start];
    if (!marker || (marker->GetKind() != kLayerKindGroupOpen && marker->GetKind() != kLayerKindGroupClosed))
        return kResultSuccess;
    int32_t end = -1;
    // The group's end lies below its opening marker and names the opening's index; without one no
    // record is written.
    for (int32_t i = start - 1; i >= 0; --i) {
        if (!layers[i]) break;
        if (layers[i]->GetKind() == kLayerKindGroupEnd && layers[i]->GetGroupStart() == start) {
            end = i;
            break;
        }
    }
    if (end < 0) return kResultSuccess;
    return WriteTypedRecord(UndoGroupTransformed, uint32_t(start), [&](gCStream& s) -> int32_t {
        for (int32_t i = 0; i < 6; ++i)
            if (int32_t rc = s.WriteFloat(transform[i])) return rc;
        if (int32_t rc = s.WriteUInt32(uint32_t(start - end + 1))) return rc;
        return WriteObjectRun(layers, start, end, [&](CLayerBase* l) -> int32_t { return WriteObject(l, &s, progress); });
    });
}

int32_t CEKXUndoManager::WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress)
{
    const int32_t count = layers.Count();
    if (count == 0 || !transform) return kResultSuccess;
    return WriteTypedRecord(UndoAllTransformed, 0, [&](gCStream& s) -> int32_t {
        for (int32_t i = 0; i < 6; ++i)
            if (int32_t rc = s.WriteFloat(transform[i])) return rc;
        if (int32_t rc = s.WriteUInt32(uint32_t(count))) return rc;
        return WriteObjectRun(layers, 0, count - 1, [&](CLayerBase* l) -> int32_t { return WriteObject(l, &s, progress); });
    });
}

// The count, the index, then the short form of one layer or, with index -1, of every layer, each
// length-prefixed.
int32_t CEKXUndoManager::WriteLayerProperties(gCStream* stream, int32_t index, const CLayerList& layers)
{
    const int32_t count = layers.Count();
    if (int32_t rc = stream->WriteInt32(count)) return rc;
    if (int32_t rc = stream->WriteInt32(index)) return rc;
    const auto writeShort = [stream](CLayerBase* layer) -> int32_t {
        if (!layer) return kResultBadParameter;
        return WriteLengthPrefixed(stream, [&]() -> int32_t { return layer->WriteShort(stream); });
    };
    if (index == -1) return WriteObjectRun(layers, 0, count - 1, writeShort);
    return writeShort(layers[ClampTo(index, count)]);
}

int32_t CEKXUndoManager::WriteUndoType12(int32_t index, const CLayerList& layers)
{
    if (layers.Count() == 0) return kResultSuccess;
    return WriteTypedRecord(UndoLayerProperties, 0, [&](gCStream& s) -> int32_t { return WriteLayerProperties(&s, index, layers); });
}

// A property toggle is kept in memory as a snapshot and becomes a record only when another record
// follows or a different layer is toggled.
int32_t CEKXUndoManager::HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers)
{
    if (layers.Count() == 0) return kResultSuccess;
    // The same index twice in a row cancels the held change, with no record at all.
    if (index == pendingIndex) {
        // The second toggle reverses the first: neither needs a step.
        pendingIndex = -2;
        pendingSnapshot.Reset();
        (void)SendToBackdrop(kMsgHistoryChanged, this, 0);
        return kResultSuccess;
    }
    if (pendingIndex != -2) FlushPendingProperties();
    pendingSnapshot.Reset();
    if (int32_t rc = WriteLayerProperties(&pendingSnapshot, index, layers)) {
        pendingSnapshot.Reset();
        return rc;
    }
    pendingIndex = index;
    return kResultSuccess;
}

void CEKXUndoManager::FlushPendingProperties()
{
    if (pendingIndex != -2) {
        // pendingIndex is cleared before writing because WriteTypedRecord calls BeginRecord, which
        // would otherwise flush this same snapshot again.
        pendingIndex = -2;
        const int64_t size = pendingSnapshot.size;
        const uint8_t* bytes = pendingSnapshot.block ? pendingSnapshot.block->data : nullptr;
        (void)WriteTypedRecord(UndoLayerProperties, 0, [&](gCStream& s) -> int32_t {
            // An empty snapshot has no block, and the record then fails as a memory shortage.
            return bytes ? s.WriteBytes(bytes, uint32_t(size)) : kResultNoMemory;
        });
    }
    pendingSnapshot.Reset();
}

int32_t CEKXUndoManager::WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress)
{
    const int32_t count = layers.Count();
    if (count == 0) return kResultSuccess;
    // The count comes after the kind of the layer at start, and the objects run from start down to
    // end.
    const int32_t start = ClampTo(std::max(a, b), count);
    const int32_t end = ClampTo(std::min(a, b), count);
    if (!layers[start]) return kResultBadParameter;
    return WriteTypedRecord(UndoGroupRemoved, uint32_t(start), [&](gCStream& s) -> int32_t {
        if (int32_t rc = s.WriteInt32(end)) return rc;
        if (int32_t rc = s.WriteInt32(layers[start]->GetKind())) return rc;
        if (int32_t rc = s.WriteUInt32(uint32_t(start - end + 1))) return rc;
        return WriteObjectRun(layers, start, end, [&](CLayerBase* l) -> int32_t { return WriteObject(l, &s, progress); });
    });
}

// Stencil records.

std::vector<CUndoStencil*> CEKXUndoManager::CurrentStencils()
{
    // A query that is not answered leaves the count at 0, so no stencil is written.
    int32_t count = 0;
    (void)QueryBackdrop(kMsgStencilCount, this, gMessageValue(&count));
    std::vector<CUndoStencil*> found;
    for (int32_t i = 0; i < count; ++i) {
        StencilQuery query{i, nullptr};
        (void)QueryBackdrop(kMsgStencilAtIndex, this, gMessageValue(&query));
        // Indices with no stencil are skipped, so the list may hold fewer than count entries.
        if (query.stencil) found.push_back(query.stencil);
    }
    return found;
}

int32_t CEKXUndoManager::WriteStencilStates(gCStream* stream, CUndoStencil* stencil, int32_t withMask)
{
    const auto writeBlock = [stream, withMask](CUndoStencil* one) -> int32_t {
        return WriteLengthPrefixed(stream, [&]() -> int32_t { return one->Write(stream, withMask); });
    };
    // A single stencil is written as the count 1, its id and its block. For all stencils the count
    // is followed by the all-stencils marker, then an id and block for each.
    if (stencil) {
        if (int32_t rc = stream->WriteInt32(1)) return rc;
        if (int32_t rc = stream->WriteUInt32(stencil->GetStencilId())) return rc;
        return writeBlock(stencil);
    }
    const std::vector<CUndoStencil*> found = CurrentStencils();
    if (int32_t rc = stream->WriteInt32(int32_t(found.size()))) return rc;
    if (int32_t rc = stream->WriteUInt32(kAllStencils)) return rc;
    for (CUndoStencil* one : found) {
        if (int32_t rc = stream->WriteUInt32(one->GetStencilId())) return rc;
        if (int32_t rc = writeBlock(one)) return rc;
    }
    return kResultSuccess;
}

int32_t CEKXUndoManager::WriteUndoStencils(CUndoStencil* stencil, int32_t withMask)
{
    // withMask selects the record type and whether the stencils' masks are written.
    const uint32_t type = withMask ? UndoStencilsRemoved : UndoStencilsChanged;
    return WriteTypedRecord(type, 0, [&](gCStream& s) -> int32_t { return WriteStencilStates(&s, stencil, withMask ? 1 : 0); });
}

int32_t CEKXUndoManager::WriteUndoType17(CUndoStencil* stencil)
{
    if (!stencil) return kResultSuccess;
    return WriteTypedRecord(UndoStencilAdded, 0, [&](gCStream& s) -> int32_t { return WriteStencilStates(&s, stencil, 1); });
}

int32_t CEKXUndoManager::WriteUndoType18(CUndoStencil* stencil, int32_t number)
{
    if (!stencil) return kResultSuccess;
    return WriteTypedRecord(UndoType18, uint32_t(number), [&](gCStream& s) -> int32_t { return s.WriteUInt32(stencil->GetStencilId()); });
}
