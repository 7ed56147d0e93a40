// Stencil blocks as painting files and the undo history bring them: the record read alone (a record
// that reads whole must write and read back to the same values), then the block placed on a canvas
// by the stencil manager (its geometry, picture and both masks), turned, given each mode, and a
// stroke point kept off it. The first four bytes are the stroke point, the rest is the block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/document/StreamBlockRecord.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "app/ui/stencils/StencilRecords.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage.h"
#include "fuzz/FuzzSilentBoxes.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/support/ImageFiles.h"

namespace {

// Masks are decoded on the canvas only up to this size: the manager's own limit is far larger, and
// the reader's checks are the same at any size.
constexpr int64_t kFuzzMaskPixels = int64_t(1) << 22;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// The values a record carries, compared bit for bit.
bool SameRecord(const CFrisketWidget& a, const CFrisketWidget& b)
{
    return SameBits(a.GetScale(), b.GetScale()) && SameBits(a.GetRotation(), b.GetRotation()) &&
           SameBits(a.GetPivotOffset().x, b.GetPivotOffset().x) && SameBits(a.GetPivotOffset().y, b.GetPivotOffset().y) &&
           SameBits(a.GetStencilPosition().x, b.GetStencilPosition().x) &&
           SameBits(a.GetStencilPosition().y, b.GetStencilPosition().y) &&
           SameBits(a.GetRulerLength(), b.GetRulerLength()) && a.GetKind() == b.GetKind() &&
           a.GetMode() == b.GetMode() && a.GetFirstEdgeUnit() == b.GetFirstEdgeUnit() &&
           a.GetSecondEdgeUnit() == b.GetSecondEdgeUnit() && a.option1 == b.option1 && a.option2 == b.option2 &&
           a.option3 == b.option3 && (a.GetKind() != CFrisketWidget::kKindImage || a.GetMaskBounds() == b.GetMaskBounds());
}

// Reads the record alone; false when its mask is larger than the fuzzer places.
bool ReadAlone(const uint8_t* data, size_t size)
{
    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    CFrisketWidget stencil;
    stencil.maskPixelBudget = kFuzzMaskPixels;
    if (stencil.Read(&stream, size) != 0) return !stencil.maskLeftOut;
    if (stream.GetPosition() > int64_t(size)) __builtin_trap();
    stencil.shown = 0;
    gCMemFile out;
    if (stencil.Write(&out, 1) != 0 || out.Rewind() != 0) return !stencil.maskLeftOut;
    CFrisketWidget back;
    if (back.Read(&out, uint64_t(out.GetLength())) != 0) __builtin_trap();
    // A mask makes the stencil an image stencil when it is read: a record naming another kind after
    // its mask does not come back the same, and is not compared.
    const bool consistent = !stencil.GetSourceImage() || stencil.GetKind() == CFrisketWidget::kKindImage;
    if (consistent && !SameRecord(stencil, back)) __builtin_trap();
    return !stencil.maskLeftOut;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    fuzzsupport::SilenceBoxes();
    static testsupport::ScopedCodecTables codecs{imagefiles::Listed(true), imagefiles::Listed(false)};
    static frisket::Desk desk(400, 300, 1000, 800);
    const int16_t px = int16_t(data[0] | data[1] << 8);
    const int16_t py = int16_t(data[2] | data[3] << 8);
    data += 4;
    size -= 4;
    if (!ReadAlone(data, size)) return 0;

    gCOSMemBlock bytes(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&bytes);
    StreamBlockRecord block{&stream, size};
    CTZ3FrisketManager& manager = desk.manager;
    (void)manager.OnMessage(kMsgStencilBlock, nullptr, gMessageValue(&block), 1);
    if (CFrisketWidget* stencil = manager.GetStencil(0)) {
        // A stroke through the stencil's place: its start kept off it, a point followed along its edge.
        gCFPoint start{float(px) / 16.0f, float(py) / 16.0f};
        manager.SnapPointOutOfStencil(start);
        gCArray<gCFPoint> points;
        (void)manager.ConstrainStrokePoint(stencil->GetStencilPosition() + gCFPoint{200.0f, 150.0f}, points);
        (void)manager.CommitWorkingLayer();
        CFrisketWidget::RotationRecord turn{stencil, float(px) / 4096.0f};
        (void)manager.OnMessage(CFrisketWidget::kMsgStencilRotation, nullptr, gMessageValue(&turn), 1);
        for (int32_t mode : {0, 1, 2}) {
            StencilModeRecord record{stencil, mode};
            (void)manager.OnMessage(kMsgStencilMode, nullptr, gMessageValue(&record), 1);
        }
        CImage target(64, 48);
        const gCRect area{0, 0, 1000, 800};
        (void)desk.paintable.root.Draw(&area, &target, 255);
    }
    (void)manager.OnMessage(kMsgRemoveStencilsFromView, nullptr, 0, 1);
    // What the targets recorded is of no use here, and would grow without end.
    desk.backbone.sent.clear();
    desk.backbone.added.clear();
    desk.backdrop.sent.clear();
    desk.backdrop.added.clear();
    return 0;
}
