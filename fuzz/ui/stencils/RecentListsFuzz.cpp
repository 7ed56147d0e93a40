// The recent paintings and the recent stencils as the preferences file hands them over: the document
// controller takes the painting paths (its recent list, the File menu's rows built from it) and the
// main window the stencil paths, which the stencil picker takes when it is shown (each path looked up
// on disk) and shows as the cells of its recent collection. The recent paintings then written back and
// read again must give the same list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/document/CEKXBackbone.h"
#include "app/document/CPreferencesFile.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImage.h"
#include "fuzz/ui/stencils/FuzzPickerStage.h"
#include "tests/support/ImageFiles.h"

namespace {

// The document controller's recent list, as the preferences file reader and writer reach it.
bool IsRecentMessage(uint32_t message)
{
    return message == kMsgAddRecentPainting || message == kMsgRemoveRecentPainting || message == kMsgRecentCount ||
           message == kMsgRecentEntry || message == kMsgRecentMaximum || message == kMsgClearRecent;
}

std::vector<gCString> RecentOf(const CEKXBackbone& document)
{
    std::vector<gCString> list;
    for (int32_t i = 0; i < document.RecentCount(); ++i) list.push_back(document.GetRecentPainting(i));
    return list;
}

void Restart(CEKXBackbone& document, CEKXBackdrop& backdrop, CTZ3FrisketPicker* picker)
{
    document.ClearRecentPaintings();
    int32_t maximum = CEKXBackbone::kDefaultRecentMaximum;
    (void)document.OnMessage(kMsgRecentMaximum, nullptr, gMessageValue(&maximum), 1);
    backdrop.savedStencilNames.clear();
    if (!picker) return;
    for (gCFRef* entry : picker->recentStencils) delete entry;
    picker->recentStencils.Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static testsupport::ScopedCodecTables codecs{imagefiles::Listed(true), imagefiles::Listed(false)};
    static fuzzpicker::PickerStage picker;
    static CEKXBackbone document;
    static const bool routed = [] {
        picker.stage.backbone.onMessage = [](uint32_t message, int64_t value, int32_t isCommand) {
            return IsRecentMessage(message) ? document.OnMessage(message, nullptr, value, isCommand) : 0;
        };
        return true;
    }();
    (void)routed;
    CEKXBackdrop& backdrop = *picker.stage.backdrop;
    picker.stage.backbone.log.clear();
    picker.Hide();
    Restart(document, backdrop, dynamic_cast<CTZ3FrisketPicker*>(backdrop.stencilPicker));

    gCOSMemBlock block(const_cast<uint8_t*>(data), int32_t(size));
    gCMemFile stream(&block);
    CPreferencesFile file(picker.stage.backbone, backdrop);
    (void)file.Apply(stream);

    // The document's side: the File menu's rows, and the list written and read back.
    if (backdrop.menuBar) (void)backdrop.menuBar->BuildRecentFilesList();
    const std::vector<gCString> recent = RecentOf(document);
    int32_t maximum = 0;
    (void)document.OnMessage(kMsgRecentMaximum, nullptr, gMessageValue(&maximum), 0);
    gCMemFile written;
    if (file.Write(written) == 0 && written.Rewind() == 0) {
        document.ClearRecentPaintings();
        (void)file.Apply(written);
        const std::vector<gCString> back = RecentOf(document);
        if (back.size() != recent.size()) __builtin_trap();
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i].View() != recent[i].View()) __builtin_trap();
    }

    // The picker's side: the stencil paths taken on showing, and the recent collection's cells.
    if (CTZ3FrisketPicker* shown = picker.Show()) {
        if (shown->recentStencils.Count() > CTZ3FrisketPicker::kMaxRecent) __builtin_trap();
        (void)shown->SelectCollection(CTZ3FrisketPicker::kRecentCollection, 0);
    }
    CImage target(64, 48);
    const gCRect area{0, 0, 1024, 768};
    (void)backdrop.Draw(&area, &target, 255);
    picker.Hide();
    return 0;
}
