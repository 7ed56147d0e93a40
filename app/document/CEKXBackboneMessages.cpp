// The backbone's message handler: its own share of each program command and document query, then the
// forwarding chain (canvas, renderer, current tool and, for commands, the user interface).
#include <algorithm>
#include <new>

#include "app/canvas/CCanvas.h"
#include "app/canvas/CTZ3Renderer.h"
#include "app/document/CEKXBackbone.h"
#include "app/document/CUndoStencil.h"
#include "app/document/gDocumentText.h"
#include "app/document/gImageExport.h"
#include "app/document/gPaintingFile.h"
#include "app/document/gSwatchFile.h"
#include "app/paint/CLayerBase.h"
#include "app/paint/CPaintCellMapBudget.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "framework/core/gCAutoRestore.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/gCTablet.h"

namespace {

constexpr int32_t kMaxPaintingSide = 32000;
constexpr float kMinResolution = 10.0f;
constexpr float kMaxResolution = 6000.0f;
constexpr float kMaxPrintResolution = 3000.0f;

float ClampResolution(float resolution) { return std::clamp(resolution, kMinResolution, kMaxResolution); }

// A command stores the value the pointer carries into field; a query writes field through it.
template <class T, class F>
void Exchange(int64_t value, int32_t isCommand, F& field)
{
    if (T* p = gMessagePointer<T>(value)) {
        if (isCommand)
            field = F(*p);
        else
            *p = T(field);
    }
}

// A query's answer written through the pointer the value carries.
template <class T>
void Answer(int64_t value, const T& answer)
{
    if (T* p = gMessagePointer<T>(value)) *p = answer;
}

// A target's "not my message" is no failure: the chain goes on.
int32_t ChainResult(int32_t rc) { return rc == kMessageNotMine ? kResultSuccess : rc; }

// The painter's actions whose senders drop the answer: their failures are the backbone's to tell.
bool IsUnreportedAction(uint32_t message)
{
    switch (message) {
    case kMsgMergeLayerDown:
    case kMsgFlattenLayers:
    case kMsgMergeGroup:
    case kMsgPasteLayer:
    case kMsgEndLayerTransform: return true;
    default: return false;
    }
}

} // namespace

int32_t CEKXBackbone::HandleMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    const int32_t command = isCommand != kMessageQuery;
    CToolBase* tool = currentTool;
    auto markModified = [this] { (void)SendToBackbone(kMsgMarkModified, this, 0); };

    switch (message) {
    case kMsgColourChanged:
        colour = uint32_t(value);
        break;
    case kMsgInitialiseBackbone:
        if (int32_t rc = Initialise()) return rc;
        break;
    case kMsgNewPainting: {
        if (int32_t rc = NewPainting(gMessagePointer<CProjectInfo>(value))) return rc;
        // The canvas builds the painting, and loading its tracing image marks the document changed:
        // a new painting starts unchanged all the same.
        const int32_t rc = Forward(message, sender, value, isCommand);
        if (document.modified) SettleDocument();
        return rc;
    }
    case kMsgSaveDocument:
    case kMsgOpenDocument: {
        const auto* request = gMessagePointer<CProjectInfo>(value);
        documentReadFrom = gCString();
        bool tooLarge = false;
        const int32_t rc =
            message == kMsgSaveDocument ? SavePaintingFile(this, request) : OpenDocument(request, &tooLarge);
        if (rc && message == kMsgOpenDocument && !documentReadFrom.IsEmpty())
            return KeepPartlyReadPainting(rc, tooLarge);
        if (rc) return rc;
        SettleDocument();
        break;
    }
    case kMsgGetDocumentRecord:
        if (command) return kResultSuccess;
        Answer<CProjectInfo*>(value, &document);
        break;
    case kMsgExportImage:
        if (canvas) {
            if (int32_t rc = ExportImageFile(canvas.get(), gMessagePointer<gCFPath>(value))) return rc;
        }
        break;
    case kMsgUndo:
    case kMsgRedo: {
        const int32_t rc = undoManager.Apply(message == kMsgUndo ? kUndo : kRedo);
        // With nothing to apply the painting is as it was.
        if (undoManager.StepApplied()) (void)HandleMessage(kMsgMarkModified, this, 0, kMessageCommand);
        if (rc) return rc;
        break;
    }
    case kMsgPrint:
        if (value == 0 && canvas && canvas->image) {
            if (int32_t rc = canvas->FinishPendingRender()) return rc;
            printManager.resolution = std::clamp(document.resolution, kMinResolution, kMaxPrintResolution);
            if (int32_t rc = printManager.Print(document.name, canvas->image, 1)) return rc;
        }
        break;
    case kMsgMarkModified:
        if (command) document.modified = 1;
        return kResultSuccess;
    case kMsgDocumentModified:
        Exchange<int32_t>(value, isCommand, document.modified);
        return kResultSuccess;
    case kMsgStrokeEnded:
        // A tool that cleans itself takes fresh paint after every stroke.
        if (tool && tool->GetAutoClean()) (void)tool->OnMessage(kMsgColourChanged, this, colour, kMessageCommand);
        markModified();
        break;
    case kMsgAutoClean:
        if (int32_t* p = gMessagePointer<int32_t>(value); p && tool) {
            if (command)
                tool->SetAutoClean(*p);
            else
                *p = tool->GetAutoClean();
        }
        break;
    case kMsgCleanBrush:
        if (tool) return tool->OnMessage(kMsgColourChanged, this, colour, kMessageCommand);
        break;
    case kMsgGetColour:
        if (!command) Answer<uint32_t>(value, colour);
        break;
    case kMsgPressureBias:
        if (float* p = gMessagePointer<float>(value)) {
            if (command)
                gPressureBias = gClampPressureBias(*p);
            else
                *p = gPressureBias;
        }
        break;
    case kMsgPressureAmount:
        if (float* p = gMessagePointer<float>(value); p && tool) {
            if (command)
                tool->SetPressureAmount(*p);
            else
                *p = tool->GetPressureAmount();
        }
        break;
    case kMsgSetTracingImage:
    case kMsgTracingFit:
        if (command) markModified();
        break;
    case kMsgToolSelected:
        // An id without a tool ends here, after the error message.
        if (SelectTool(int32_t(value))) return kResultSuccess;
        break;
    case kMsgToolCleared:
        currentTool = nullptr;
        break;
    case kMsgGetToolId:
        if (!command) Answer<int32_t>(value, tool ? tool->GetToolId() : 0);
        break;
    case kMsgExchangePaper:
        return ExchangeLayerPaper(sender, value, isCommand);
    case kMsgEndLayerTransform:
        if (command) return EndLayerTransform(value != 0 ? 1 : 0);
        break;
    case kMsgGetToolList:
        if (command) return kResultSuccess;
        Answer<CToolList*>(value, &toolList);
        break;
    case kMsgResetTool:
        if (tool) (void)tool->OnMessage(kMsgToolResetDefaults, this, 0, kMessageCommand);
        break;
    case kMsgUsesCustomHead:
        if (command) return kResultSuccess;
        Answer<int32_t>(value, tool ? tool->UsesCustomHead() : 0);
        break;
    case kMsgPenPositionSource:
        Exchange<int32_t>(value, isCommand, gPenUseCursorPosition);
        break;
    case kMsgColourValue:
        Exchange<float>(value, isCommand, colourValue);
        break;
    case kMsgSaveSwatchFile:
        return SaveSwatchFile(swatches, gMessagePointer<gCStream>(value));
    case kMsgLoadSwatchFile:
        if (int32_t rc = LoadSwatchFile(swatches, gMessagePointer<gCStream>(value))) return rc;
        return ChainResult(SendToBackdrop(kMsgSwatchesChanged, this, 0));
    case kMsgSwatch:
        if (auto* info = gMessagePointer<CSwatchInfo>(value)) {
            if (command)
                (void)SetSwatch(info);
            else
                (void)GetSwatch(info);
        }
        break;
    case kMsgSwatchCount:
        Answer<int32_t>(value, SwatchCount());
        break;
    case kMsgUsedSwatchCount:
        Answer<int32_t>(value, UsedSwatchCount());
        break;
    case kMsgRemoveSwatch:
        RemoveSwatches(int32_t(value));
        markModified();
        break;
    case kMsgResizeCanvas:
        if (int32_t rc = ResizeCanvas(gMessagePointer<CResizeRecord>(value))) return rc;
        break;
    case kMsgResolution:
        if (float* p = gMessagePointer<float>(value)) {
            if (command) {
                markModified();
                document.resolution = ClampResolution(*p);
            } else {
                *p = document.resolution;
            }
        }
        break;
    case kMsgUnit:
        if (int32_t* p = gMessagePointer<int32_t>(value)) {
            if (command) {
                markModified();
                document.unit = *p;
            } else {
                *p = document.unit;
            }
        }
        break;
    case kMsgCanUndo:
        Answer<int32_t>(value, undoManager.CanUndo());
        break;
    case kMsgCanRedo:
        Answer<int32_t>(value, undoManager.CanRedo());
        break;
    case kMsgRecordStencils:
    case kMsgRecordStencilsRemoved:
        (void)undoManager.WriteUndoStencils(gMessagePointer<CUndoStencil>(value), message == kMsgRecordStencilsRemoved);
        break;
    case kMsgRecordStencilAdded:
        (void)undoManager.WriteUndoType17(gMessagePointer<CUndoStencil>(value));
        break;
    case kMsgRecordStencilNumbered:
        (void)undoManager.WriteUndoType18(dynamic_cast<CUndoStencil*>(sender), int32_t(value));
        break;
    case kMsgCheckForUpdate:
        if (int32_t rc = BuildUpdateQuery()) return rc;
        break;
    case kMsgCancelUpdateCheck:
        if (int32_t rc = CancelUpdateCheck()) return rc;
        break;
    case kMsgStartUpdateDownload:
        if (int32_t rc = StartUpdateDownload()) return rc;
        break;
    case kMsgRunUpdateCommand:
        if (int32_t rc = updateClient.RunCommand(int32_t(value))) return rc;
        break;
    case kMsgAddRecentPainting:
        if (const auto* path = gMessagePointer<gCString>(value)) AddRecentPainting(path);
        break;
    case kMsgRemoveRecentPainting:
        if (const auto* path = gMessagePointer<gCString>(value)) RemoveRecentPainting(path);
        break;
    case kMsgRecentCount:
        Answer<int32_t>(value, RecentCount());
        break;
    case kMsgRecentEntry:
        if (auto* entry = gMessagePointer<RecentEntryRecord>(value)) entry->path = GetRecentPainting(entry->index);
        break;
    case kMsgRecentMaximum:
        if (int32_t* p = gMessagePointer<int32_t>(value)) {
            if (command)
                SetRecentMaximum(*p);
            else
                *p = GetRecentMaximum();
        }
        break;
    case kMsgClearRecent:
        ClearRecentPaintings();
        break;
    case kMsgUpdateReply:
    case kMsgUpdateFailed:
        if (networkPolling) *networkPolling = 0;
        break;
    case kMsgUpdateSessionFinished:
        if (int32_t rc = updateClient.MarkSessionFinished()) return rc;
        break;
    default:
        break;
    }
    return Forward(message, sender, value, isCommand);
}

int32_t CEKXBackbone::Forward(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    if (CAppBase* app = CAppBase::Get(); app && app->IsQuitting()) return kResultSuccess;
    gCCmdTarget* chain[] = {canvas.get(), renderer.get(), currentTool};
    for (gCCmdTarget* target : chain) {
        if (!target) continue;
        if (int32_t rc = ChainResult(target->OnMessage(message, sender, value, isCommand))) return rc;
    }
    if (isCommand == kMessageQuery) return kResultSuccess;
    return ChainResult(SendToBackdrop(message, sender, value));
}

int32_t CEKXBackbone::EndLayerTransform(int32_t apply)
{
    CTZ3Renderer* shown = renderer.get();
    if (!shown) return kResultSuccess;
    float record[6];
    shown->GetLayerRecord(record);
    const int32_t target = shown->transformTarget;
    // The preview goes first, so that every redraw from here on shows the layers themselves.
    shown->ResetTransform();
    int32_t rc = kResultSuccess;
    if (apply && canvas) rc = canvas->layers.ApplyTransform(record, target);
    (void)SendToBackbone(kMsgRedrawAll, this, 1);
    return rc;
}

void CEKXBackbone::TakeOverResolutionAndUnit(float resolution, int32_t unit)
{
    if (resolution != document.resolution) {
        (void)SendToBackbone(kMsgResolution, this, gMessageValue(&resolution));
        document.resolution = resolution;
    }
    if (unit != document.unit) {
        (void)SendToBackbone(kMsgUnit, this, gMessageValue(&unit));
        document.unit = unit;
    }
}

int32_t CEKXBackbone::NewPainting(CProjectInfo* record)
{
    if (!record) return kResultBadParameter;
    if (renderer) renderer->reliefOn = 1;
    // No lower limit here: the canvas refuses a size it cannot take and reports it.
    record->width = std::min(record->width, kMaxPaintingSide);
    record->height = std::min(record->height, kMaxPaintingSide);
    record->resolution = ClampResolution(record->resolution);

    document.width = record->width;
    document.height = record->height;
    document.name = record->name;
    document.file = record->file;
    TakeOverResolutionAndUnit(record->resolution, record->unit);

    if (int32_t rc = undoManager.Initialise(document.width, document.height, canvas.get())) return rc;
    (void)HandleMessage(kMsgCleanBrush, this, 0, kMessageCommand);
    (void)SendToBackdrop(kMsgNewDocument, this, 0);
    SettleDocument();
    return kResultSuccess;
}

int32_t CEKXBackbone::OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    // The messages a command sends on its way come back here; they are part of that command.
    if (messageDepth > 0) return HandleMessage(message, sender, value, isCommand);
    messageDepth = 1;
    const gCAutoRestore<int32_t> depth(messageDepth, 0);
    int32_t rc = kResultSuccess;
    try {
        rc = HandleMessage(message, sender, value, isCommand);
    } catch (const std::bad_alloc&) {
        return FailOutOfMemory(message);
    }
    // The layer panel and the menus do not report what these actions answer: one that had no memory
    // is told here.
    if (rc == kResultNoMemory && isCommand != kMessageQuery && IsUnreportedAction(message))
        return FailOutOfMemory(message);
    return rc;
}

int32_t CEKXBackbone::OpenDocument(const CProjectInfo* request, bool* tooLarge)
{
    // A small file can hold gigabytes of cells: the read's tiles are held to what the machine has
    // free, and a read that would pass it stops there, before the memory is gone.
    const CPaintCellMapBudget cells;
    int32_t rc = OpenPaintingFile(this, request);
    *tooLarge = cells.Exceeded();
    // A refused tile always ends its plane with a failure; a read that still said 0 lost cells.
    if (*tooLarge && rc == kResultSuccess) rc = kResultNoMemory;
    return rc;
}

int32_t CEKXBackbone::FailOutOfMemory(uint32_t message)
{
    try {
        if (message == kMsgOpenDocument && !documentReadFrom.IsEmpty()) {
            // The read had begun to replace the painting: it ends as a damaged read does.
            (void)gEndPaintingRead(this, false, gCFRef(documentReadFrom), kResultNoMemory);
            return KeepPartlyReadPainting(kResultNoMemory);
        }
        ShowErrorMessage(kResultNoMemory, gDocumentText(kTextActionOutOfMemory, u"Not enough memory to perform action."));
    } catch (const std::bad_alloc&) {
        // Not even the message could be built: the command ends untold rather than the program.
    }
    return kResultHandled;
}

int32_t CEKXBackbone::KeepPartlyReadPainting(int32_t code, bool tooLarge)
{
    // Bound to no file, a save asks for a name: the damaged file is never overwritten with the part.
    // Nor does the painting keep the file's name, which the title would show: it is named as a new one.
    document.file = gCFRef();
    document.name = gDocumentText(kTextNewPaintingName, u"Untitled");
    SettleDocument();
    gCString detail = tooLarge ? gDocumentText(kTextPaintingTooLarge, u"This painting is too large for the memory of "
                                                                      u"this machine: its paint would need more "
                                                                      u"memory than there is free.")
                               : gDocumentText(kTextReadInPart, u"This painting file could not be read whole:", 0);
    (void)detail.Append(gCString(u"\n"));
    (void)detail.Append(documentReadFrom);
    (void)detail.Append(gCString(u"\n"));
    (void)detail.Append(gDocumentText(
        kTextReadInPart, u"What could be read is shown, tied to no file: saving it asks for a name.", 1));
    documentReadFrom = gCString();
    ShowErrorMessage(code, detail);
    return kResultHandled;
}

void CEKXBackbone::SettleDocument()
{
    int32_t notModified = 0;
    (void)HandleMessage(kMsgDocumentModified, this, gMessageValue(&notModified), kMessageCommand);
    (void)SendToBackdrop(kMsgRefreshTitle, this, 0);
}

int32_t CEKXBackbone::FailResize(int32_t code, const CEKXUndoManager::HistoryMark& before)
{
    ShowErrorMessage(code, gDocumentText(kTextResizeFailed, u"The canvas could not be resized."));
    // Only a record this resize wrote is rolled back; an earlier step of the painter stays.
    if (!(undoManager.Mark() == before)) (void)UndoLastStep();
    (void)SendToBackdrop(kMsgNewPainting, this, gMessageValue(&document));
    (void)SendToBackdrop(kMsgViewChange, this, 1);
    return code;
}

int32_t CEKXBackbone::ResizeCanvas(const CResizeRecord* record)
{
    if (!canvas) return kResultSuccess;
    if (!record) return kResultBadParameter;
    (void)SendToBackdrop(kMsgCommitStencilWork, nullptr, 0);
    const CEKXUndoManager::HistoryMark before = undoManager.Mark();
    const int32_t size[2] = {record->width, record->height};
    if (int32_t rc = canvas->Resize(size, 1)) return FailResize(rc, before);

    document.width = record->width;
    document.height = record->height;
    TakeOverResolutionAndUnit(ClampResolution(record->resolution), record->unit);
    if (int32_t rc = undoManager.SetupBlockMask(document.width, document.height)) return FailResize(rc, before);

    (void)SendToBackdrop(kMsgNewPainting, this, gMessageValue(&document));
    (void)SendToBackdrop(kMsgStencilChanged, nullptr, 0);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    return kResultSuccess;
}

int32_t CEKXBackbone::ExchangeLayerPaper(gCCmdTarget* sender, int64_t value, int32_t isCommand)
{
    if (!canvas) return kResultSuccess;
    CLayerManager& layers = canvas->GetLayers();
    const int64_t index = value < 0 ? int64_t(canvas->GetCurrentLayerIndex()) : value;
    if (index < 0 || index >= int64_t(layers.GetCount())) return kResultSuccess;
    CLayerBase* layer = layers.GetLayer(int32_t(index));
    if (!layer) return kResultSuccess;
    // The senders carry the paper record in the sender argument; the layer takes it as the value.
    const int64_t paper = gMessageValue(sender);
    if (isCommand != kMessageQuery) {
        // The layer whose paper changes becomes the one the user works on.
        canvas->SelectLayer(int32_t(index));
        canvas->RecordLayerProperties(int32_t(index));
    }
    return layer->OnMessage(kMsgExchangePaper, this, paper, isCommand);
}
