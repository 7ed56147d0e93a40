#pragma once
// The message catalogue: every application message id, with what its 64-bit value (target road) or
// its two arguments (application-wide road) carry and what the receiver answers. Senders and
// receivers use these names, never the bare numbers. Where a sender and a receiver disagree about a
// message, the receiver's description here holds and the sender adapts.
//
// Families, by the high bits of the id:
//   0xFF0000xx  program commands, mostly to the document target (SendToBackbone / QueryBackbone)
//   0xFF0010xx  notifications and queries among panes, backdrop and document
//   0xFF0F00xx  network events
//   0xF1xxxxxx  application-wide notifications (gCCmdTarget::OnCommand, gSendCommand)
//
// Adding a message: put it in its family's block in id order, name it after what it does (kMsg +
// verb or subject), and say in its comment who receives it, whether it is a command or a query,
// what the value carries and what the answer means. On the target road the answers are 0 handled,
// 2 not mine, anything else a result code; on the application-wide road 0 means not consumed and
// any other answer stops the walk. A pointer in a value travels whole (gMessageValue /
// gMessagePointer in gCCmdTarget.h); a message that needs a pointer and a number takes a pointer
// to a small record.
#include <cstdint>

// ---- 0xFF0000xx: program commands ------------------------------------------------------------
// Document target, command: the document controller makes its canvas, tools and renderer and
// starts networking (the main window's interface builder sends it once). Value: 0. Answer: 0 or the
// failing step's code.
constexpr uint32_t kMsgInitialiseBackbone = 0xFF000001;

// Document target, command. Value: pointer to the document record naming the file (and the
// painting's name) to write. Answer: 0 when the painting was saved, else the writer's result code.
constexpr uint32_t kMsgSaveDocument = 0xFF000003;
// Document target, command. Value: pointer to a document record naming the file to open (and the
// painting's name). Answer: 0 when the painting was read, else the reader's result code (17 for a
// file that is not a painting file).
constexpr uint32_t kMsgOpenDocument = 0xFF000004;
// Document target, query. Value: CProjectInfo** that receives the controller's own document record.
// As a command nothing happens. Answer: 0.
constexpr uint32_t kMsgGetDocumentRecord = 0xFF000005;
// Document target, command: export the painting as a picture file. Value: gCFPath* of the target, or
// null to ask for one. Answer: 0 (also when the user cancels) or a result code.
constexpr uint32_t kMsgExportImage = 0xFF000006;
// Document target, command: undo (0xFF000007) or redo (0xFF000008) one step. Value: 0. Answer: 0 or
// a result code.
constexpr uint32_t kMsgUndo = 0xFF000007;
constexpr uint32_t kMsgRedo = 0xFF000008;
// Document target, command: print the painting. Value: 0 (any other value prints nothing). Answer: 0
// or a result code.
constexpr uint32_t kMsgPrint = 0xFF000009;

// Document target, command: the document was changed (marks it modified). Value: 0. Answer: 0.
constexpr uint32_t kMsgMarkModified = 0xFF00000D;

// Document target. Value: pointer to an int32. Query: the int receives 1 when the document has unsaved
// changes, else 0. Command: the document's modified flag becomes the int. Answer: 0.
constexpr uint32_t kMsgDocumentModified = 0xFF00000E;
// Document target. Value: pointer to an int32. Command: the current tool's auto-clean flag becomes
// the int; query: the int receives it. Answer: 0.
constexpr uint32_t kMsgAutoClean = 0xFF000012;
// Document target, command: clean the brush (the current tool takes fresh paint of the current
// colour). Value: 0. Answer: the tool's answer, 0 without a tool.
constexpr uint32_t kMsgCleanBrush = 0xFF000013;
// Document target, query. Value: uint32* that receives the current colour. Answer: 0.
constexpr uint32_t kMsgGetColour = 0xFF000014;

// Document target, command: the ink path reported a pen-down. Value: 0. Answer: the result of the
// pen-down handling (a value other than 0 when the pen sample had no pressure).
constexpr uint32_t kMsgInkPenDown = 0xFF000017;

// User-interface target, command, posted through the message loop (gPostToBackdrop) once the save
// prompt was answered: the close requests and files handed in while it was up run now, after the
// answer's own handling has returned. Value: 0. Answer: 0, or the first failure no flow reported.
constexpr uint32_t kMsgRunWaitingRequests = 0xFF00001B;

// User-interface target, command: offer to save before an action that would discard the document.
// Value: the code of the pending action, run again once the save prompt is answered. Answer: 0 when
// the prompt took over, else the code of the failing step.
constexpr uint32_t kMsgSaveFirst = 0xFF00001C;
// User-interface target, command: the save prompt's answers to its asker: save, then the pending
// action; discard (the modified flag is cleared), then the pending action; cancel, the action is
// dropped. Value: the value the prompt was shown with. Answer: 0.
constexpr uint32_t kMsgSaveAnswerSave = 0xFF00001D;
constexpr uint32_t kMsgSaveAnswerDiscard = 0xFF00001E;
constexpr uint32_t kMsgSaveAnswerCancel = 0xFF00001F;

// ---- Panes ----
// A pane, command: the backdrop was resized. Value: gCPoint* holding the backdrop's width and
// height as they were before the resize. Sent by the backdrop to every pane of its list; the pane
// hands it to its layout hook unless its own handler answers otherwise. Answer: 0, 2 not mine, or
// the pane's code.
constexpr uint32_t kMsgPaneLayout = 0xFF00103E;

// User-interface target, command: play interface sound number value (0 to 4) when interface sounds
// are on. Answer: 0.
constexpr uint32_t kMsgPlayInterfaceSound = 0xFF000021;

// Document target (answered by the layer stack), command: replaces the cells of the current paint
// layer by an image. Value: CImage*. Answer: 0, 6 when the current entry is a group marker, 5 when
// the image cannot be locked, else the code of the cell operation.
constexpr uint32_t kMsgImportImageIntoLayer = 0xFF000037;

// ---- 0xFF0010xx: notifications and queries -----------------------------------------------------

// Layer messages. The layer panels, the canvas and the layers send them to the document target,
// which hands what it does not handle to the canvas, which hands it to its layer stack
// (CLayerManager::OnMessage), so the stack answers them for the whole program. Records named below
// are declared in app/paint/CLayerManager.h (and CLayerBase.h / CLayer.h); a record pointer may be
// null, which the receiver ignores. An index is clamped into the list, never refused.

// Document target, any form: a full redraw of the canvas and of the layer panel after a change.
// Value: 1 after a structural change, 0 after a change of cells or properties. The layer stack
// clears gLayerAppearanceChanged on it. Answer: 0.
constexpr uint32_t kMsgRedrawAll = 0xFF001001;
// Layer stack, any form. Value: int32* that receives the number of entries. Answer: 0.
constexpr uint32_t kMsgGetLayerCount = 0xFF001002;
// Layer stack, any form. Value: LayerCountQuery* whose count is filled. Answer: 0.
constexpr uint32_t kMsgCountLayers = 0xFF001003;
// Layer stack. Value: int32*. Command: the index becomes the current layer (0xFF00108A first, then
// 0xFF001005 to the user-interface target unless it was current already). Query: the int receives
// the stored current index (not clamped). Answer: 0.
constexpr uint32_t kMsgCurrentLayer = 0xFF001004;
// User-interface target, command, sent by the layer stack after the current layer changed. Value:
// the new current index. The layer panel refreshes its list. Answer: 0.
constexpr uint32_t kMsgCurrentLayerChanged = 0xFF001005;
// A paint layer. Value: CCanvasInfo*. Command: the layer takes the paper of the record; query: the
// record receives the layer's paper. Answer: 0 or a result code.
constexpr uint32_t kMsgExchangePaper = 0xFF001006;
// User-interface target, command, sent by the document controller when it creates its canvas: the
// canvas cursor manager works on that canvas from now on. Value: CCursorCanvas* (app/tools/cursor),
// or null for none. Answer: 0.
constexpr uint32_t kMsgCanvasCreated = 0xFF001007;
// Layer stack, any form: dries (0xFF001008) or wets (0xFF001009) the cells of the paint layer at
// index value, or of every paint layer for value -1. Answer: the first non-zero code of the layers.
constexpr uint32_t kMsgDryLayer = 0xFF001008;
constexpr uint32_t kMsgWetLayer = 0xFF001009;
// Layer stack, query. Value: LayerTextureQuery* (index, negative for the current layer); its texture
// receives the paint layer's grain image (left alone for a group marker). Answer: 0.
constexpr uint32_t kMsgGetPaperTexture = 0xFF00100A;
// Layer stack, query. Value: LayerGroupStateQuery* whose state receives the entry's group state.
// Answer: 0.
constexpr uint32_t kMsgGetLayerGroupState = 0xFF00100B;
// Layer stack. Value: LayerValueRecord* (float). Query: value = the entry's opacity. Command: sets the
// opacity (properties undo record first). Answer: 0 or the redraw's code.
constexpr uint32_t kMsgLayerOpacity = 0xFF00100C;
// Layer stack. Value: LayerValueRecord* (float). Query: value = 1.0 when the entry is visible, else
// 0.0. Command: shows (value not 0.0) or hides the entry; exactly -1.0 hides every other entry, or
// shows them again when all of them are hidden (held visibility undo record). Answer: 0 or the
// redraw's code.
constexpr uint32_t kMsgLayerVisibility = 0xFF00100D;
// Layer stack, command from the layer panel. Value 0: adds a paint layer above the current one and
// makes it current (undo recorded, document marked modified); value 2: the panel's scroll echo,
// nothing happens. Answer: 0, or the code of the failed insertion (the panel shows it).
constexpr uint32_t kMsgAddLayer = 0xFF00100E;
// Layer stack, any form: the user deletes the entry at index value (a group start marker deletes its
// group). Nothing happens when no other paint layer would remain. Answer: 0 or a result code.
constexpr uint32_t kMsgDeleteLayer = 0xFF00100F;
// Layer stack, any form: clears the cells of the paint layer at index value (paint undo step).
// Answer: 0, 6 for a group marker.
constexpr uint32_t kMsgClearLayer = 0xFF001010;
// Layer stack, command from the layer panel. Value: int32* to the pair {L, L - 1}: merges the paint
// layer L down into L - 1 (undo recorded once the merge succeeded). Answer: 0, 1 for a run that
// cannot be merged, 6 when either entry is not a paint layer, 5 without memory.
constexpr uint32_t kMsgMergeLayerDown = 0xFF001011;
// Layer stack, command from the layer panel. Value: int32* to the pair {from, to}: moves an entry, or
// a whole group when from names its start marker, so that it ends at index to. Answer: 0, 6 for a
// destination outside the list or an end marker.
constexpr uint32_t kMsgMoveLayer = 0xFF001012;
// Layer stack, command from the layer panel. Value: int32* to the pair {L, L + 1}: moves entry L
// (or its group) one place up. Answer as kMsgMoveLayer.
constexpr uint32_t kMsgMoveLayerUp = 0xFF001013;
// Layer stack, command from the layer panel: flattens every entry into one paint layer. Value: 0.
// Answer: 0 or the merge's code.
constexpr uint32_t kMsgFlattenLayers = 0xFF001014;
// Layer stack, command from the layer panel: merges the group whose start marker is at index value
// into one paint layer. Answer: 0 or the merge's code.
constexpr uint32_t kMsgMergeGroup = 0xFF001015;
// Layer stack. Value: LayerValueRecord* (int32). Query: value = the text id of the entry's blend
// mode (3000000210 + mode, 3000000369 for pass-through). Command: value is the chosen menu item's
// text id, which sets that mode (properties undo record first). Answer: 0, 6 for an id that names no
// mode or a mode the entry cannot take.
constexpr uint32_t kMsgLayerBlendMode = 0xFF001019;
// Layer stack. Value: LayerValueRecord* (int32). Query: value = the text id of the entry's relief
// combine setting (3000000371 + setting). Command: value is the chosen text id, which sets the
// setting (properties undo record first). Answer: 0, 6 for an id that names no setting.
constexpr uint32_t kMsgLayerReliefCombine = 0xFF00101A;
// Layer stack. Value: LayerNameRecord*. Query: the record's string receives the entry's name.
// Command: renames the entry (properties undo record first). Answer: 0.
constexpr uint32_t kMsgLayerName = 0xFF00101B;
// Layer stack, any form: copy the layer at index value to the clipboard (Ctrl+C) / paste (Ctrl+V;
// value 0). Hooks that do nothing. Answer: 0.
constexpr uint32_t kMsgCopyLayer = 0xFF00101C;
constexpr uint32_t kMsgPasteLayer = 0xFF00101D;
// Document controller, command from the layer transform panel as it closes. Value 1: the renderer's
// transform record is applied to its target layers (recorded for undo); value 0: it is dropped. In
// both cases the record returns to identity and the view is drawn again. Answer: 0 or the code of
// the apply.
constexpr uint32_t kMsgEndLayerTransform = 0xFF00101F;
// Layer stack. Value: LayerValueRecord* (int32), for a group start marker only. Command: value 1
// opens the group in the layer list, any other value closes it. Query: value = 1 open, 2 closed.
// Answer: 0.
constexpr uint32_t kMsgLayerGroupOpen = 0xFF001020;
// Layer stack, any form. Value: int32* that receives 1 when the clipboard offers a layer or an
// image, else 0. Answer: 0.
constexpr uint32_t kMsgLayerClipboardAvailable = 0xFF001021;
// Layer stack, any form. Value: LayerValueRecord* (int32); value = 1 when removing the entry would
// leave a paint layer, else 0. Answer: 0.
constexpr uint32_t kMsgHasOtherPaintLayer = 0xFF001022;
// Layer stack, command: opens every closed group that encloses the entry at index value. Answer: 0.
constexpr uint32_t kMsgRevealLayer = 0xFF001023;
// Document target (answered by the layer stack), any form: a paint layer hands an unpooled grain
// image to the stack's texture pool. Value: gCResourceObject*. Answer: 0.
constexpr uint32_t kMsgAdoptPaperTexture = 0xFF001024;
// Layer stack, any form. Value: TexturePoolQuery*; pooled = 1 when the image is in the texture pool,
// else 0. Answer: 0.
constexpr uint32_t kMsgIsTexturePooled = 0xFF001025;
// Layer stack. Value: ThumbnailSize*. Command: every paint layer's thumbnail takes the size, which
// also applies to layers sized later. Query: the record receives the size in force. Answer: 0 or a
// resize's code.
constexpr uint32_t kMsgLayerThumbnailSize = 0xFF001033;
// Layer stack, any form. Value: LayerThumbnailUpdate* (layer index -1: the current layer); renders
// what changed of the layer's thumbnail into the record's widget. Answer: 0 or a result code.
constexpr uint32_t kMsgUpdateLayerThumbnail = 0xFF001034;
// Layer stack, any form. Value: LayerThumbnailQuery*; its thumbnail receives the paint layer's
// thumbnail image, or null. Answer: 0.
constexpr uint32_t kMsgGetLayerThumbnail = 0xFF001035;
// User-interface target, query: which cursor to show over a view. Value: CCursorQuery* {view, cursor
// id} (app/tools/cursor); the id arrives as -1 and a handler that cares about the view writes its
// choice (-1 no canvas cursor, -2 the drawn tool outline, 0 hidden, else a stock cursor index).
// Every handler sees the query in turn, so a later one may refine an earlier answer. Answer: 0.
constexpr uint32_t kMsgQueryCursor = 0xFF00103F;
// User-interface target. Value: pointer to an int32. Command: the canvas shows a stock pointer
// instead of the drawn tool outline when the int is 1 (0xFF001040), or uses the alternate stock
// pointer (0xFF001041). Query: the int receives the flag. Answer: 0.
constexpr uint32_t kMsgPlainPointer = 0xFF001040;
constexpr uint32_t kMsgAlternatePointer = 0xFF001041;
// Document or user-interface target. Value: pointer to an int32 (may be null: nothing happens).
// Command: the Tablet PC ink flag becomes the int (1 when a tablet object exists and ink is in use).
// Query: the int receives the flag. Answer: 0.
constexpr uint32_t kMsgTabletInk = 0xFF001055;

// User-interface target, command, sent before the layer list or a layer's cells change: the stencil
// manager merges pending working-layer paint into the current layer first. Value: 0. Answer: 0.
constexpr uint32_t kMsgCommitStencilWork = 0xFF00108A;

// ---- The document controller ---------------------------------------------------------------------
// Document target unless said otherwise. Pointers travel whole; "int32*" and the like point to the
// value that a command reads and a query writes. Records named here are declared in app/document.
// Document target: save the swatch list as a swatch file to (0xFF001057) or load it from (0xFF001058)
// an open stream. Value: gCStream*. Answer: 0 or a result code.
constexpr uint32_t kMsgSaveSwatchFile = 0xFF001057;
constexpr uint32_t kMsgLoadSwatchFile = 0xFF001058;
// Value: CSwatchInfo*. Command: stores the record's colour and name at its index (-1 appends and
// writes the new index back). Query: the record receives the swatch at its index. Answer: 0.
constexpr uint32_t kMsgSwatch = 0xFF001059;
// Query. Value: int32* that receives the number of swatch entries (0xFF00105A) or of used swatches
// (0xFF00105B). Answer: 0.
constexpr uint32_t kMsgSwatchCount = 0xFF00105A;
constexpr uint32_t kMsgUsedSwatchCount = 0xFF00105B;
// Command: removes the swatch at index value, or every swatch for -1. Answer: 0.
constexpr uint32_t kMsgRemoveSwatch = 0xFF00105C;
// User-interface target, command: the swatch list was replaced; the swatch panel rebuilds. Answer: 0.
constexpr uint32_t kMsgSwatchesChanged = 0xFF00105D;
// Command: resize the canvas and every layer. Value: CResizeRecord* {width, height, resolution,
// unit}. Answer: 0 or the resize's code (the painting stays as it was).
constexpr uint32_t kMsgResizeCanvas = 0xFF00105E;
// Value: float*. Command: the document resolution becomes the float, clamped to 10..6000 dots per
// inch (marks the document modified). Query: the float receives it. Answer: 0.
constexpr uint32_t kMsgResolution = 0xFF00105F;
// Value: int32*. Command: the document unit becomes the int (a CDocumentUnit; marks the document
// modified). Query: the int receives it. Answer: 0.
constexpr uint32_t kMsgUnit = 0xFF001060;
// Query. Value: int32* that receives 1 when an undo (0xFF001061) or a redo (0xFF001062) step exists.
constexpr uint32_t kMsgCanUndo = 0xFF001061;
constexpr uint32_t kMsgCanRedo = 0xFF001062;
// User-interface target, command: the undo history changed (a step was recorded, undone or redone);
// the menu bar refreshes its undo and redo buttons. Value: 0. Answer: 0.
constexpr uint32_t kMsgHistoryChanged = 0xFF001063;
// Document target, command, sent when an undo or redo put back cells of the layer at index value: its
// thumbnail follows. Answer: 0.
constexpr uint32_t kMsgLayerCellsRestored = 0xFF001064;
// Command, sent at the start of every undo or redo. Value: 0. Answer: 0.
constexpr uint32_t kMsgUndoBegins = 0xFF001065;
// Command: record the stencils' state for undo before they change (0xFF001066), before they are
// removed (0xFF001067, with their masks), after one was added (0xFF001068). Value: CUndoStencil*, or
// null for every stencil (not for 0xFF001068). Answer: 0.
constexpr uint32_t kMsgRecordStencils = 0xFF001066;
constexpr uint32_t kMsgRecordStencilsRemoved = 0xFF001067;
constexpr uint32_t kMsgRecordStencilAdded = 0xFF001068;
// Command: record a numbered stencil step; the sender is the CUndoStencil, the value the number.
constexpr uint32_t kMsgRecordStencilNumbered = 0xFF001069;
// Command: start an update check (0xFF00106A), cancel a running one (0xFF00106E), download the update
// (0xFF001070), run the downloaded update's command (0xFF001071; value non-zero: quit afterwards).
// Answer: 0 or the update client's code.
constexpr uint32_t kMsgCheckForUpdate = 0xFF00106A;
constexpr uint32_t kMsgCancelUpdateCheck = 0xFF00106E;
constexpr uint32_t kMsgStartUpdateDownload = 0xFF001070;
constexpr uint32_t kMsgRunUpdateCommand = 0xFF001071;
// User-interface target, command: the save prompt's answer (save or don't save) to the pending run
// of the update (save-first code 4) came; the backdrop sends it to itself, so to its panes, then
// quits. Value: 0. Answer: 0.
constexpr uint32_t kMsgRunUpdateAfterSave = 0xFF001072;
// User-interface target, command: the document's name, file or modified state changed; the window
// title is refreshed. Value: 0. Answer: 0.
constexpr uint32_t kMsgRefreshTitle = 0xFF001076;
// User-interface target, command passed on by the document target: the stencil manager added a
// stencil. Value: StencilAddedNotice* {index, stencil} (app/ui/stencils/StencilRecords.h). Answer: 0.
constexpr uint32_t kMsgStencilAdded = 0xFF001078;
// User-interface target, command: the stencil manager adds a ruler at a random place when it lists
// no stencil. Value: 0. Answer: 0.
constexpr uint32_t kMsgAddDefaultRuler = 0xFF001079;
// User-interface target. Value: StencilModeRecord* {stencil or null for all, mode}. Command: the
// stencil (or every one) takes the mode, recorded for undo first; query: the mode receives the
// stencil's. Answer: 0 or a result code.
constexpr uint32_t kMsgStencilMode = 0xFF00107B;
// User-interface target, command: the stencil's pivot goes back to its centre (undo record first
// when it moves). Value: the stencil widget. Answer: 0.
constexpr uint32_t kMsgResetStencilPivot = 0xFF00108B;
// User-interface target. Value: CFrisketWidget::RotationRecord* {stencil, turns}. Command: the stencil turns
// to the turns wrapped into [0, 1), recorded for undo first when that changes it; query: the turns
// receive the stencil's rotation. Answer: 0 or a result code.
constexpr uint32_t kMsgStencilRotation = 0xFF00108C;
// User-interface target, command: every stencil is taken off the canvas view (a painting is opened
// or made). Value: 0. Answer: 0.
constexpr uint32_t kMsgRemoveStencilsFromView = 0xFF00107D;
// Document target, command: make a stencil for a recorded numbered step. Value: StencilCreateRecord*
// {number, 0, out CUndoStencil*}. Answer: 0.
constexpr uint32_t kMsgCreateStencil = 0xFF00107F;
// User-interface target, queries answered by the stencil manager. 0xFF001084: int32* receives the
// number of stencils. 0xFF001085 / 0xFF001086: StencilQuery* {key, out CUndoStencil*} receives the
// stencil at index key / with id key, or null. Answer: 0.
constexpr uint32_t kMsgStencilCount = 0xFF001084;
constexpr uint32_t kMsgStencilAtIndex = 0xFF001085;
constexpr uint32_t kMsgStencilWithId = 0xFF001086;
// User-interface target, command: a stencil changed or the canvas size changed (value: the
// CUndoStencil*, or null). Answer: 0.
constexpr uint32_t kMsgStencilChanged = 0xFF001087;
// Command passed on to the user-interface target: the stencil manager makes a stencil from the
// stencil block at the stream's position and appends it. Value: StreamBlockRecord* {gCStream*,
// uint64 length}. Answer: 0 or a result code.
constexpr uint32_t kMsgStencilBlock = 0xFF001089;
// User-interface target, query. Value: int32* that receives the number of entries of a list the
// backdrop keeps (a painting save sizes its progress with it). Answer: 0.
constexpr uint32_t kMsgBackdropListCount = 0xFF00108D;
// User-interface target, command: a new painting was made (or opened). Value: 0. Answer: 0.
constexpr uint32_t kMsgNewDocument = 0xFF00108E;
// Command passed on to the user-interface target, which skips it: an interface block of a painting
// file. Value: StreamBlockRecord*. Answer: 0.
constexpr uint32_t kMsgInterfaceBlock = 0xFF001090;
// Command: adds a painting to the front of the recent-paintings list (0xFF001093) or removes it
// (0xFF001094). Value: gCString* path (null: nothing). Answer: 0.
constexpr uint32_t kMsgAddRecentPainting = 0xFF001093;
constexpr uint32_t kMsgRemoveRecentPainting = 0xFF001094;
// Query. Value: int32* that receives the number of recent paintings. Answer: 0.
constexpr uint32_t kMsgRecentCount = 0xFF001095;
// Query. Value: RecentEntryRecord* {index, path}; the path receives the entry, or "". Answer: 0.
constexpr uint32_t kMsgRecentEntry = 0xFF001096;
// Value: int32*. Query: the int receives the list's maximum length. Command: the maximum becomes the
// int clamped to 0..100 and the list is shortened to it. Answer: 0.
constexpr uint32_t kMsgRecentMaximum = 0xFF001097;
// Command: empties the recent-paintings list. Answer: 0.
constexpr uint32_t kMsgClearRecent = 0xFF001098;

// ---- The canvas and its view ---------------------------------------------------------------------
// Document target unless said otherwise; the document controller hands what it does not handle
// itself to the canvas. Value: the payload named; pointers travel whole. Answer: 0 or a result code.
constexpr uint32_t kMsgNewPainting = 0xFF000002;      // CProjectInfo*: the canvas becomes a new painting
constexpr uint32_t kMsgStrokeSample = 0xFF00000F;     // user-interface target: gCPenSample* of each stroke sample
constexpr uint32_t kMsgStrokeBegins = 0xFF000010;     // user-interface target: a non-zero answer cancels the stroke
constexpr uint32_t kMsgStrokeEnded = 0xFF000011;      // value -1: a stroke ended
constexpr uint32_t kMsgCanvasClick = 0xFF000018;      // user-interface target: right click without a drag
constexpr uint32_t kMsgZoomOut = 0xFF000023;          // one step down the zoom ladder
constexpr uint32_t kMsgZoomIn = 0xFF000024;           // one step up the zoom ladder
constexpr uint32_t kMsgPressureBias = 0xFF000025;     // float*: command sets (clamped 0.01..0.99), query answers
constexpr uint32_t kMsgPressureAmount = 0xFF000026;   // float*: the current tool's pressure amount
constexpr uint32_t kMsgLoadTracingImage = 0xFF000029; // gCFPath*: load the tracing image
constexpr uint32_t kMsgSetTracingImage = 0xFF00002A;  // CImage*: the new tracing image (the canvas takes it)
constexpr uint32_t kMsgShowTracing = 0xFF00002B;      // command: 0 hide, 1 show, 2 toggle; query: int32* shown
constexpr uint32_t kMsgTracingPickColour = 0xFF00002C; // int32*: pen-down picks the tracing colour
constexpr uint32_t kMsgGetTracingImage = 0xFF00002D;  // query: CImage** receives the tracing image
constexpr uint32_t kMsgClearTracingImage = 0xFF00002E;
constexpr uint32_t kMsgTracingFit = 0xFF00002F;       // int32*: layout 0 stretch .. 4 tiled
constexpr uint32_t kMsgTracingOpacity = 0xFF000030;   // float*
constexpr uint32_t kMsgTracingScale = 0xFF000031;     // float*
constexpr uint32_t kMsgTracingExtra = 0xFF000032;     // float*
constexpr uint32_t kMsgTracingOffset = 0xFF000033;    // int32[2]*
constexpr uint32_t kMsgToolSelected = 0xFF000034;     // the controller's current tool becomes the canvas's
constexpr uint32_t kMsgToolCleared = 0xFF000035;
constexpr uint32_t kMsgGetToolId = 0xFF000036;      // query: int32* receives the current tool's id, 0 without one
constexpr uint32_t kMsgApplyTracingToLayer = 0xFF000038; // paints the tracing image into the current layer
constexpr uint32_t kMsgRenderLayerInto = 0xFF001016;  // CanvasLayerRecord*: a new image of one layer
constexpr uint32_t kMsgLayerTransform = 0xFF001017;   // float*: the layer stack's transform message
constexpr uint32_t kMsgApplyLayerTransform = 0xFF001018; // float*: apply a transform record to the layers
constexpr uint32_t kMsgScaleCanvasImage = 0xFF001037; // CImage*: the canvas image scaled into it
constexpr uint32_t kMsgRefreshHover = 0xFF001047;     // the tool outline follows the cursor again
constexpr uint32_t kMsgZoom = 0xFF001048;             // float*: command sets the zoom, query answers it
constexpr uint32_t kMsgRotation = 0xFF001049;         // float*: turns
constexpr uint32_t kMsgViewToCanvas = 0xFF00104A;     // gCFPoint*: root point converted in place
constexpr uint32_t kMsgFlipX = 0xFF00104B;            // int32*
constexpr uint32_t kMsgFlipY = 0xFF00104C;            // int32*
constexpr uint32_t kMsgHalfTurn = 0xFF00104D;
constexpr uint32_t kMsgFitToView = 0xFF00104E;
constexpr uint32_t kMsgGetToolList = 0xFF00104F;      // query: CToolList** receives the controller's tool list
constexpr uint32_t kMsgResetTool = 0xFF001052;        // the current tool takes its default settings
constexpr uint32_t kMsgUsesCustomHead = 0xFF001053;   // query: int32* receives whether the tool paints with its own head
constexpr uint32_t kMsgPenPositionSource = 0xFF001054; // int32*: gPenPositionFromCursor (command sets, query reads)
constexpr uint32_t kMsgColourValue = 0xFF001056;      // float*: the value kept with the colour (the sampler sets it)
constexpr uint32_t kMsgViewChange = 0xFF00107A;       // value 0: an interactive view change begins, 1: ends
// User-interface target, command, sent by the canvas before it changes its size. Value:
// CanvasResizeNotice* (app/canvas/CCanvasHost.h) {new width, new height, 0, 0, scale flag, offset x,
// offset y}; the stencil manager keeps the stencils in place with it. Answer: 0.
constexpr uint32_t kMsgCanvasResizing = 0xFF00107E;
constexpr uint32_t kMsgPaintLayerHidden = 0xFF001099; // user-interface target: the layer to paint on is hidden
constexpr uint32_t kMsgWheelScrolls = 0xFF00109A;     // int32*: the wheel-scroll preference
constexpr uint32_t kMsgCanvasPlacement = 0xFF003023;  // int32[2]*: top-left of the canvas in the view
constexpr uint32_t kMsgColourChanged = 0xF1000002;    // value: the new current colour

// ---- 0xFF0F00xx: network events ----------------------------------------------------------------

// Sent by the update client to the document target, which passes them on to the user interface.
constexpr uint32_t kMsgUpdateReply = 0xFF0F0000;          // the check's results arrived
constexpr uint32_t kMsgUpdateFailed = 0xFF0F0001;         // the request failed or timed out
constexpr uint32_t kMsgUpdateSessionFinished = 0xFF0F0014; // the session ended; the next poll deletes it
constexpr uint32_t kMsgUpdateNews = 0xFF0F0015;           // the reply carried news

// ---- 0xF1xxxxxx: application-wide notifications --------------------------------------------------

// Progress of a long operation. Argument a: the gCProgress* (its title, mode and fraction can be
// read). Argument b: 0, except for the update. Answer: 0 to go on; any other value refuses the
// operation, which then stops (an answer to the update is only handed back to the operation).
constexpr uint32_t kMsgProgressBegin = 0xF1000300;  // a progress report was created
constexpr uint32_t kMsgProgressShow = 0xF1000301;   // the operation has lasted long enough to show
constexpr uint32_t kMsgProgressUpdate = 0xF1000302; // b: the fraction done x 0xFFFFFF, 0 to 0xFFFFFF
constexpr uint32_t kMsgProgressEnd = 0xF1000303;    // the report ends; the answer changes nothing

// ---- Controls ------------------------------------------------------------------------------------
// Between a control (app/ui/panes, CTZ2Control) and its owner pane. The control sends them to the
// owner's OnMessage as commands with itself as the sender; the pane tells its controls apart by
// their ids. Points are in the control widget's coordinates.

// Check box to owner: the box was clicked. Value: the state the user asks for, 1 (tick it) or 0.
// The owner sets the mark itself. Answer: 0.
constexpr uint32_t kMsgCheckBoxClicked = 0xFF001026;
// Left button pressed on the control's widget. Value: gCPoint* the press point. Answer 2 vetoes the
// press (no capture, no release message); else 0.
constexpr uint32_t kMsgControlPressed = 0xFF001027;
// Left button released over the widget (a click). Value: gCPoint* the release point. Answer: 0 or a
// result code.
constexpr uint32_t kMsgControlReleased = 0xFF001028;
// Right button pressed on a push button that takes right clicks. Value: gCPoint*. Answer 2 vetoes.
constexpr uint32_t kMsgControlRightPressed = 0xFF001029;
// Right button released over the push button. Value: gCPoint*. Answer: 0.
constexpr uint32_t kMsgControlRightReleased = 0xFF00102A;
// The pointer came over the control's widget (hover starts). Value: 0. Answer: 0.
constexpr uint32_t kMsgControlHoverBegin = 0xFF00102B;
// The pointer left a push button's widget. Value: 0. Answer: 0.
constexpr uint32_t kMsgControlHoverEnd = 0xFF00102C;
// Value control (toggle, dial, radial selector) to owner, command: the user changed the value.
// Value: float* the new value. Answer: 0.
constexpr uint32_t kMsgControlValueChanged = 0xFF00102D;
// Owner to value control. Value: float*. Command: the control takes the value; query: the control
// writes its value there. Answer: 0.
constexpr uint32_t kMsgControlValue = 0xFF00102E;


// ---- Prompts and menus ---------------------------------------------------------------------------

// Popup manager to a menu's owner, command, when the popup closes; also a popup menu to its
// manager when a leaf item is chosen. Sender: the CTZ2PopupMenu holding the chosen item (null when
// the popup closed without a choice); value: the chosen item's id, a 64-bit text id such as
// 3000000289 (-1 without a choice). Answer: the owner's code, handed to whoever ended the popup.
constexpr uint32_t kMsgPopupItemChosen = 0xFF00102F;
// Popup menu to its manager, command: close the submenus open above this menu. Sender: the menu;
// value: the row that opened the submenu. Answer: 0 or a result code.
constexpr uint32_t kMsgCloseSubmenusAbove = 0xFF001030;
// To the menu bar, command: carry out a menu item as if it had been chosen. Sender: unused; value:
// CMenuCommand* {list id, item id}. Answer: the command's code.
constexpr uint32_t kMsgExecuteMenuCommand = 0xFF001031;
// String prompt to asker, command, when the user confirms. Sender: the prompt; value: gCString* the
// entered text, valid during the call. Answer: 0.
constexpr uint32_t kMsgPromptTextEntered = 0xFF001042;
// Numeric entry to asker, command: the value was confirmed (or changed, when live). Sender: the
// entry; value: float* the value, valid during the call. Answer: 0.
constexpr uint32_t kMsgNumericEntryValue = 0xFF001043;

// ---- Main window backdrop ----------------------------------------------------------------------
// User-interface target, command: open the manual (help menu, F1). Answer: 0.
constexpr uint32_t kMsgOpenManual = 0xFF000020;
// User-interface target, command: open the support page / the help document. Answer: 0.
constexpr uint32_t kMsgOpenSupportPage = 0xFF001073;
constexpr uint32_t kMsgOpenHelpDocument = 0xFF001074;
// User-interface target. Command: value int32* restore flag; 0 hides every listed pane, non-zero
// brings back the ones hidden so. Query: int32* receives 1 while panes are hidden so, else 0.
constexpr uint32_t kMsgHideOrRestorePanes = 0xFF00103D;
// Document target, command: the current tool's settings changed (the tool panels refresh). Answer: 0.
constexpr uint32_t kMsgToolSettingsChanged = 0xFF001038;
// Command: the stencil manager removes a stencil, or every stencil for a null value, with an undo
// record (the document counts as changed when there was one). Value: the stencil widget or null.
// Answer: 0.
constexpr uint32_t kMsgRemoveAllStencils = 0xFF00107C;

// ---- Layer panel -------------------------------------------------------------------------------
// User-interface target, command from the layer panel: the panel was shown (value 1) or is hiding
// (0). Nothing acts on it. Answer: 0.
constexpr uint32_t kMsgLayerPanelShown = 0xFF00103C;
// User-interface target, command: the preview image of the layer at index value is ready; the layer
// panel scales it into that layer's thumbnail (value negative: every layer). Answer: 0 or a code.
constexpr uint32_t kMsgLayerPreviewReady = 0xFF001046;
// Value of kMsgAddLayer that adds nothing: its echo scrolls the layer panel to the current layer.
constexpr int64_t kAddLayerScrollEcho = 2;
// ---- Floating colour well ------------------------------------------------------------------------
// Floating colour well to its owner, command: the colour chosen or previewed. Sender: the well;
// value: the 32-bit colour (alpha in the top byte), zero-extended. The well passes the same message
// on to its owner when it receives it. Answer: 0.
constexpr uint32_t kMsgFloatingColourChosen = 0xFF001044;

// ---- Grain picker --------------------------------------------------------------------------------
// Grain picker to its owner, command, when the user chose a grain. Sender: the picker; value:
// const gCString* the grain's name (an image resource name), valid during the call: the owner copies
// it. No message is sent when the picker closes without a choice. Answer: 0.
constexpr uint32_t kMsgGrainChosen = 0xFF001045;
