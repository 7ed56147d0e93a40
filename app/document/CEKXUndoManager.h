#pragma once
// CEKXUndoManager: the painting's undo history. Every step is a record in a chain of private
// temporary files, so the depth of the history is bounded by the disk, not by memory. A paint stroke
// is recorded as the old contents of the 16 x 16 cell blocks it touched; every other change of the
// document (layers added, removed, moved, merged, flattened, their properties, the canvas size, the
// stencils) as a typed record with what it takes to reverse it. Records are framed by a header and a
// matching trailer, so the history can be walked both ways.
//
// Record framing (little-endian; the files are private to one run, so sizes are 64-bit):
//   u32 type, u32 value, u64 size | payload | u32 type, u32 value, u64 size
// size counts cell blocks for paint records (each kBlockBytes) and payload bytes for the others.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/paint/CLayerUndoRecorder.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCRect.h"

class CCanvas;
class CImage8;
class CLayerBase;
class CPaintCellMap;
class CRegion;
class CProjectInfo;
class CUndoStencil;
class gCProgress;
class gCStream;
struct CResizeRecord;
struct CStrokeContext;

// The record types.
enum UndoRecordType : uint32_t {
    UndoPaintBlocks = 0,
    UndoLayerAdded = 1,
    UndoLayerInserted = 2,
    UndoLayerRemoved = 3,
    UndoLayerMoved = 4,
    UndoLayersMerged = 5,
    UndoType6 = 6,
    UndoFlatten = 7,
    UndoCanvasResize = 8,
    UndoGroupMerged = 9,
    UndoGroupTransformed = 10,
    UndoAllTransformed = 11,
    UndoLayerProperties = 12,
    UndoGroupAdded = 13,
    UndoGroupRemoved = 14,
    UndoStencilsChanged = 15,
    UndoStencilsRemoved = 16,
    UndoStencilAdded = 17,
    UndoType18 = 18,
};

// The undo or redo direction of Apply.
enum UndoDirection : int32_t {
    kRedo = 0,
    kUndo = 1,
};

class CEKXUndoManager : public gCCmdTarget, public CLayerUndoRecorder {
public:
    static constexpr int32_t kHeaderBytes = 16;        // u32 type, u32 value, u64 size
    static constexpr int32_t kBlockBytes = 2568;       // i32 column, i32 row, 256 cells of 10 bytes
    static constexpr int64_t kFileRollOver = 20971520; // a record beyond this position starts a new file
    static constexpr uint32_t kLayerObjectTag = 19;
    // The history's total size unless a setting says otherwise; the oldest steps go first beyond it.
    static constexpr int64_t kDefaultSizeLimit = int64_t(2) << 30;

    CEKXUndoManager();
    ~CEKXUndoManager() override;
    CEKXUndoManager(const CEKXUndoManager&) = delete;
    CEKXUndoManager& operator=(const CEKXUndoManager&) = delete;

    // A new document: stores the canvas, clears the history and sizes the block mask.
    [[nodiscard]] virtual int32_t Initialise(int32_t width, int32_t height, CCanvas* canvas);
    [[nodiscard]] virtual int32_t SetupBlockMask(int32_t width, int32_t height);
    // Deletes every history file and forgets the history.
    virtual void Clear();
    virtual int32_t CanUndo() const;
    virtual int32_t CanRedo() const;

    // Paint steps: header at pen-down, blocks before cells change, flush at pen-up.
    virtual void SetRecordHeader(uint32_t type, uint32_t value);
    virtual void MarkBlocksInRect(const gCRect& rect, const CStrokeContext* source);
    virtual void FlushBlock();

    // Typed records: BeginRecord answers the history stream positioned after the header (null when no
    // file can be written); the caller writes the payload and calls CommitRecord in every case.
    virtual gCStream* BeginRecord(uint32_t type, uint32_t value);
    [[nodiscard]] virtual int32_t CommitRecord();

    // The layer stack's records (CLayerUndoRecorder).
    [[nodiscard]] int32_t RecordLayerAdded(int32_t index, int32_t kind) override;
    [[nodiscard]] int32_t WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress) override;
    [[nodiscard]] int32_t WriteUndoType4(int32_t pair[2]) override;
    [[nodiscard]] int32_t WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress) override;
    [[nodiscard]] int32_t WriteUndoType7(const CLayerList& layers, gCProgress* progress) override;
    [[nodiscard]] int32_t WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress) override;
    [[nodiscard]] int32_t WriteUndoType12(int32_t index, const CLayerList& layers) override;
    [[nodiscard]] int32_t HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers) override;
    [[nodiscard]] int32_t WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress) override;
    // A layer pasted from the clipboard, at its index.
    [[nodiscard]] int32_t WriteUndoType2(CLayerBase* layer, int32_t index) override;
    // Nothing in the program writes this record; it is complete for the history's sake.
    [[nodiscard]] virtual int32_t WriteUndoType6(int32_t pair[2]);
    // A layer transform applied to a group (10, from its start marker) or to every layer (11).
    [[nodiscard]] int32_t WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6], gCProgress* progress) override;
    [[nodiscard]] int32_t WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress) override;
    // A stencil given its number.
    [[nodiscard]] virtual int32_t WriteUndoType18(CUndoStencil* stencil, int32_t number);
    // A canvas resize about to happen.
    [[nodiscard]] virtual int32_t WriteUndoType8(const CLayerList& layers, const CResizeRecord& request, gCProgress* progress);
    // Stencils before they change (withMask 0) or are removed (withMask 1); null: every stencil.
    [[nodiscard]] virtual int32_t WriteUndoStencils(CUndoStencil* stencil, int32_t withMask);
    [[nodiscard]] virtual int32_t WriteUndoType17(CUndoStencil* stencil);
    virtual void FlushPendingProperties();

    // Undo (kUndo) or redo (kRedo) one step.
    [[nodiscard]] virtual int32_t Apply(int32_t direction);
    // Whether the last Apply found a step and applied it (false when there was nothing to apply).
    bool StepApplied() const { return stepApplied; }

    // The most bytes the history files may hold together (at least one file's worth is kept).
    void SetSizeLimit(int64_t bytes) { sizeLimit = bytes > 0 ? bytes : kDefaultSizeLimit; }
    int64_t GetSizeLimit() const { return sizeLimit; }

    // Where the history stands; a resize that fails compares marks to roll back only its own record.
    struct HistoryMark {
        int32_t file = -1;
        int64_t position = 0;
        bool operator==(const HistoryMark&) const = default;
    };
    HistoryMark Mark() const { return HistoryMark{currentFile, position}; }

    // The document record whose size a resize step restores (the backbone's).
    void SetDocument(CProjectInfo* record) { document = record; }

    // The folder the history files go to (a private folder made on first use); tests point it
    // elsewhere.
    void SetTempFolder(const std::string& folder) { tempFolder = folder; }
    // The full paths of the history files, by index.
    const std::vector<std::string>& GetFileNames() const { return fileNames; }
    // The history's bytes in all its files.
    int64_t TotalBytes() const;

protected:
    // The file chain.
    [[nodiscard]] virtual int32_t OpenTempFile(int32_t index);
    virtual void PrepareForRecord();
    // One cell block of the painted layer at the buffer's fill.
    virtual void SaveBlock(int32_t column, int32_t row, const CStrokeContext* source);
    // u32 tag 19, u64 length, the layer's chunks.
    [[nodiscard]] virtual int32_t WriteObject(CLayerBase* layer, gCStream* stream, gCProgress* progress);
    // Replay (the other direction of each record).
    [[nodiscard]] virtual int32_t ReadRecord(int32_t direction);
    [[nodiscard]] virtual int32_t SwapBlocks(uint32_t layerIndex, uint64_t count);
    virtual void SwapBlock(uint8_t* block, uint32_t layerIndex);
    [[nodiscard]] virtual int32_t SyncFilePosition();
    [[nodiscard]] virtual int32_t ReadObject(CLayerBase* layer, gCStream* stream, gCProgress* progress);
    [[nodiscard]] virtual int32_t PeekObjectKind(gCStream* stream, int32_t* kind);
    virtual void RestoreStencil(uint32_t id, gCStream* stream, gCMemFile* scratch);

    // ---- Replay steps (CEKXUndoManagerApply.cpp) ----
public:
    // Exchanges the cells a stored block holds (i32 column, i32 row, packed cells) with the cells of
    // the map under it; the stored block then holds the replaced cells. Answers the block's rectangle
    // on the map (empty when it lies outside).
    static gCRect ExchangeBlock(uint8_t* block, CPaintCellMap& cells);

protected:
    // The payload bytes of a record with this header's type and size; -1 when it cannot be that big.
    static int64_t PayloadBytes(uint32_t type, uint64_t size);
    // The block buffer holds at least bytes; 5 when it cannot grow.
    [[nodiscard]] int32_t ReserveBuffer(int64_t bytes);
    // Nothing from the position on can be redone (the file's end moves there and later files go); an
    // undo (a damaged record behind the position) also empties the current file.
    void DropDamagedRecord(int32_t direction);
    [[nodiscard]] int32_t ApplyPaintBlocks(uint32_t value, int32_t direction);
    // Renders each rectangle the paint step changed, with the restored layer as the current one.
    void RedrawRegion(CRegion& region, int32_t layerIndex);
    [[nodiscard]] int32_t ApplyLayerRecord(uint32_t type, uint32_t value, int32_t direction);
    [[nodiscard]] int32_t ApplyResize(int32_t direction);
    [[nodiscard]] int32_t ApplyProperties(int64_t payload, int32_t direction);
    [[nodiscard]] int32_t ApplyStencilRecord(uint32_t type, uint32_t value, int64_t payload, int32_t direction);
    // Replaces stencils' states by the stored ones and writes the replaced states back over them.
    [[nodiscard]] int32_t SwapStencils(int64_t payload, int32_t direction);
    // Appends the stencil block at the history position as a new stencil with the id.
    [[nodiscard]] int32_t AddStoredStencil(uint32_t id);
    // Puts count stored layer objects back into the stack: each at first + its number, or every one
    // at first (each later one pushes the earlier ones up). Stops at an object of unknown kind.
    [[nodiscard]] int32_t InsertStoredObjects(int32_t first, int64_t count, bool sameIndex);
    // The history file's bytes left in the record being applied.
    int64_t RecordRemaining();
    // Skips a stored layer object.
    [[nodiscard]] int32_t SkipObject(gCStream* stream);
    // Writes the replaced states over the stored ones (the record grows when they are longer); when
    // they are incomplete or that fails, the other direction can no longer be offered.
    void WriteBackStates(int64_t start, int64_t room, gCMemFile& scratch, bool complete, int32_t direction);
    // Lengthens the record being applied by grow payload bytes, moving the later records of its file.
    [[nodiscard]] int32_t GrowRecord(int64_t grow, int32_t direction);
    // A state behind its u64 length appended to the scratch stream; on failure the stream is as it was.
    [[nodiscard]] static int32_t AppendState(gCMemFile& scratch, const std::function<int32_t()>& write);
    // A stored state (u64 length, then the bytes) copied unchanged to the scratch stream.
    [[nodiscard]] int32_t KeepStoredState(uint64_t length, gCMemFile& scratch);
    CUndoStencil* FindStencil(uint32_t message, int32_t key);
    int32_t StencilCount();
    void RemoveStencil(uint32_t id);

    CRegion* replayRegion = nullptr;     // the rectangles a paint step changed (during the step only)
    CProjectInfo* replayDocument = nullptr;
    int64_t recordStart = 0;             // where the record being applied begins
    int64_t recordLength = 0;            // its length with header and trailer

    std::unique_ptr<CImage8> blockMask;  // one byte per block: saved during the current paint step
    std::vector<uint8_t> blockBuffer;    // the paint record being built; also the replay buffer
    int64_t bufferFill = 0;
    int32_t currentFile = -1;
    int64_t position = 0;                // where the next record begins in the current file
    gCFile historyFile;
    std::vector<std::string> fileNames;
    std::vector<int64_t> fileEnds;
    CCanvas* canvas = nullptr;
    CProjectInfo* document = nullptr;
    gCMemFile pendingSnapshot;
    int32_t pendingIndex = -2;           // -2 none, -1 all layers, else the one layer's index
    std::string tempFolder;
    int32_t blockColumns = 0;
    int32_t blockRows = 0;

    // Recording. A paint step grows its buffer on demand; once the buffer would pass spillLimit the
    // blocks gathered so far go to the history file at the record's place, so a large stroke never
    // needs its whole record in memory and no block is dropped for want of room.
    static constexpr int64_t kDefaultSpillBytes = int64_t(4) << 20;
    static constexpr int32_t kInitialBufferBlocks = 64;
    int64_t spillLimit = kDefaultSpillBytes;
    int64_t spilledBytes = 0;              // bytes of the open paint step already in the file at position
    uint8_t typedHeader[kHeaderBytes] = {}; // header of the typed record begun last
    bool recordOpen = false;               // BeginRecord wrote a header that CommitRecord may complete
    int32_t openResult = 0;                // why the last record found no file to go to

    int64_t sizeLimit = kDefaultSizeLimit;
    bool stepApplied = false;              // the last Apply applied a step
    bool stepLost = false;                 // the open paint step lost a block (no memory for it)
    bool undoOffTold = false;              // the user knows the history could not be written

    // A record past this position in its file goes to a new file: small limits need small files, so
    // that whole files can be dropped.
    int64_t RollOverBytes() const;
    // Drops the oldest files of the chain while the history is larger than its limit.
    void KeepWithinLimit();
    // A step could not be recorded: what is older must never be applied over the unrecorded change,
    // so the history goes, and the user is told once (until a step is recorded again).
    void RecordFailed(int32_t code);
    // Writes the paint step in the buffer (with what was spilled) as one record: 0 or a code.
    [[nodiscard]] int32_t WritePaintStep();
    // Writes the paint step, then clears the block mask and notifies: the write's result.
    [[nodiscard]] int32_t EndPaintStep();
    // Moves the buffered blocks of the open paint step to the file: 0 or a code (nothing moved).
    [[nodiscard]] int32_t SpillPaintStep();
    // Room for one more block and the trailer: spills or grows the buffer; false when neither works.
    [[nodiscard]] bool MakeBlockRoom();
    // BeginRecord, payload, CommitRecord; a failed payload leaves no record. 0 or the first code.
    [[nodiscard]] int32_t WriteTypedRecord(uint32_t type, uint32_t value, const std::function<int32_t(gCStream&)>& payload);
    // Forgets the record begun last; its bytes lie beyond the valid end and are overwritten later.
    void AbandonRecord();
    // u64 length, then what body writes (the length of that).
    [[nodiscard]] static int32_t WriteLengthPrefixed(gCStream* stream, const std::function<int32_t()>& body);
    // i32 count, i32 index, then each chosen layer's short record behind its u64 length.
    [[nodiscard]] static int32_t WriteLayerProperties(gCStream* stream, int32_t index, const CLayerList& layers);
    // n, id, and per stencil (id) and its block behind its u64 length.
    [[nodiscard]] int32_t WriteStencilStates(gCStream* stream, CUndoStencil* stencil, int32_t withMask);
    // The stencils on the canvas, asked of the user-interface target.
    std::vector<CUndoStencil*> CurrentStencils();
    // Closes and deletes every history file and forgets the history, without notification.
    void DropHistory();
};
