// Copy and paste of a whole paint layer through the clipboard, in the program's own layer format.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CLayerUndoRecorder.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"

namespace {

// The block: a magic word and a version, then the layer's record as painting files hold it.
constexpr uint32_t kLayerBlockMagic = 0x434C5A54; // "TZLC"
constexpr uint32_t kLayerBlockVersion = 1;
constexpr size_t kLayerBlockHeaderBytes = 8;
// Another copy of the program may hand over anything: more than this is refused unread.
constexpr size_t kLayerBlockMaxBytes = size_t(1) << 30;
// Clipboard format ids of the system: TIFF and version-5 bitmaps.
constexpr uint32_t kClipboardTiff = 6;
constexpr uint32_t kClipboardDibV5 = 17;

} // namespace

int32_t CLayerManager::CopyToClipboard(int32_t index)
{
    if (!owner || layers.Count() == 0) return kResultSuccess;
    CLayer* layer = AsPaintLayer(layers[ClampIndex(index)]);
    if (!layer) return kResultBadParameter; // a group marker carries no cells to copy
    const uint32_t format = owner->GetLayerClipboardFormat();
    if (format == 0) return kResultCreateFailed;

    gCMemFile stream;
    if (int32_t rc = stream.WriteUInt32(kLayerBlockMagic)) return rc;
    if (int32_t rc = stream.WriteUInt32(kLayerBlockVersion)) return rc;
    if (int32_t rc = layer->Write(&stream, 1, nullptr)) return rc;
    if (!stream.block || !stream.block->data || stream.size <= 0) return kResultNoMemory;
    const uint8_t* bytes = stream.block->data;
    std::vector<uint8_t> block(bytes, bytes + stream.size);
    return owner->SetClipboardBlock(format, std::move(block));
}

int32_t CLayerManager::IsClipboardLayerAvailable() const
{
    if (!owner) return 0;
    const uint32_t format = owner->GetLayerClipboardFormat();
    if (format != 0 && owner->IsClipboardFormatAvailable(format)) return 1;
    return HasClipboardImage() ? 1 : 0;
}

bool CLayerManager::HasClipboardImage() const
{
    return owner &&
           (owner->IsClipboardFormatAvailable(kClipboardTiff) || owner->IsClipboardFormatAvailable(kClipboardDibV5));
}

int32_t CLayerManager::PasteFromClipboard()
{
    if (!owner) return kResultSuccess;
    const uint32_t format = owner->GetLayerClipboardFormat();
    if (format != 0 && owner->IsClipboardFormatAvailable(format)) return PasteLayerBlock(format);
    if (HasClipboardImage()) return PasteImage();
    return kResultSuccess;
}

int32_t CLayerManager::PasteLayerBlock(uint32_t format)
{
    std::vector<uint8_t> block;
    if (int32_t rc = owner->GetClipboardBlock(format, &block)) return rc == kResultHandled ? kResultSuccess : rc;
    if (block.size() <= kLayerBlockHeaderBytes || block.size() > kLayerBlockMaxBytes) return kResultInvalidFile;

    gCOSMemBlock memory(block.data(), int32_t(block.size()));
    gCMemFile stream(&memory);
    uint32_t magic = 0;
    uint32_t version = 0;
    if (stream.ReadUInt32(&magic) != kResultSuccess || stream.ReadUInt32(&version) != kResultSuccess ||
        magic != kLayerBlockMagic || version != kLayerBlockVersion)
        return kResultInvalidFile;

    // A layer made for the read takes its size from its first plane.
    auto layer = std::make_unique<CLayer>();
    if (!layer) return kResultNoMemory;
    if (int32_t rc = layer->Read(&stream, uint64_t(block.size() - kLayerBlockHeaderBytes), nullptr)) return rc;
    if (layer->GetWidth() <= 0 || layer->GetHeight() <= 0) return kResultInvalidFile;
    layer->SetKind(kLayerKindPaint);
    // A layer from a painting of another size keeps its top-left corner.
    if (layer->GetWidth() != OwnerWidth() || layer->GetHeight() != OwnerHeight()) {
        CellResizeParams params;
        params.width = OwnerWidth();
        params.height = OwnerHeight();
        if (int32_t rc = layer->ResizeCells(&params)) return rc;
    }
    if (gLayerSize.width > 0 && gLayerSize.height > 0)
        if (int32_t rc = layer->SetThumbnailSize(gLayerSize.width, gLayerSize.height)) return rc;

    SendCommitStencilWork();
    const int32_t index = PasteIndex();
    if (int32_t rc = InsertEntry(index, layer.get())) return rc;
    CLayer* pasted = layer.release();
    PoolTexture(pasted);
    return KeepPastedLayer(index);
}

int32_t CLayerManager::PasteImage()
{
    CImage image;
    const int32_t read = owner->GetClipboardImage(&image);
    if (read == kResultHandled) return kResultSuccess;
    // A picture that needs more memory than a picture may take (its decode ran into its limit) is the
    // picture's fault, not the machine's: it is answered as too large, never as memory running out.
    if (read == kResultNoMemory) return kResultOutOfRange;
    if (read != kResultSuccess) return read;
    SendCommitStencilWork();
    // A new layer as the panel adds one, then the picture goes into it as an opened image does.
    const int32_t before = currentIndex;
    const int32_t index = PasteIndex();
    if (int32_t rc = AddLayer(1, 0, kLayerKindPaint, index)) return rc;
    if (int32_t rc = ImportImageIntoLayer(&image)) {
        delete TakeEntry(index);
        currentIndex = before;
        UpdateGroupStates();
        return rc;
    }
    return KeepPastedLayer(index);
}

int32_t CLayerManager::PasteIndex()
{
    return layers.Count() == 0 ? 0 : GetCurrentIndex() + 1;
}

int32_t CLayerManager::KeepPastedLayer(int32_t index)
{
    CLayer* pasted = AsPaintLayer(layers[index]);
    UpdateGroupStates();
    // Recorded whole, so that a redo brings its cells back.
    if (CLayerUndoRecorder* undo = Undo())
        if (int32_t rc = undo->WriteUndoType2(pasted, index)) {
            // No way back: the layer does not stay.
            delete TakeEntry(index);
            currentIndex = std::min(currentIndex, std::max(layers.Count() - 1, 0));
            UpdateGroupStates();
            return rc;
        }
    currentIndex = index;
    const gCFPoint size = pasted->SizeAsFloats();
    (void)pasted->RefreshThumbnail(&size);
    (void)SendToBackbone(kMsgMarkModified, this, 0);
    SendRedraw(1);
    return kResultSuccess;
}
