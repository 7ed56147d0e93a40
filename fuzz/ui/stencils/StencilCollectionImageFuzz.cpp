// An image file in a stencil collection folder, as the stencil picker takes it: the header check that
// decides whether the file gets a cell, the cell's thumbnail decoded from the file, and a stencil made
// from the file on a canvas (as a click on the cell makes it), which the picker then shows as a cell of
// the stencils on the canvas.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "framework/core/gCFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "fuzz/ui/stencils/FuzzPickerStage.h"
#include "tests/support/CanvasPointer.h"
#include "tests/support/ImageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static testsupport::ScopedCodecTables codecs{imagefiles::Listed(true), imagefiles::Listed(false)};
    static fuzzpicker::PickerStage picker;
    // The canvas the stencils are placed on, shown in a view of the window's size.
    static testsupport::PaintableCanvas paintable(400, 300, 1024, 768);
    CEKXBackdrop& backdrop = *picker.stage.backdrop;
    CTZ3FrisketManager& manager = backdrop.stencilManager;
    static const bool placed = [&manager] {
        (void)manager.OnMessage(kMsgCanvasCreated, nullptr, gMessageValue(static_cast<CCursorCanvas*>(&paintable.canvas)),
                                1);
        return true;
    }();
    (void)placed;

    picker.stage.backbone.log.clear();
    // The first show makes the program's collection folder; the file goes straight into it.
    picker.Show();
    const std::string path = picker.ProgramCollections() + "/stencil.png";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        // A file that could not be written whole (a full disk) is not the input.
        if (!out.flush()) return 0;
    }
    CTZ3FrisketPicker* shown = picker.Show();
    if (!shown) __builtin_trap();
    const gCFRef file(gCString::FromUtf8(path));
    const bool usable = CTZ3FrisketPicker::IsUsableStencilFile(file);
    const int32_t collection =
        shown->FindFolderByName(CTZ3FrisketPicker::Text(kTextStencilCollectionsFolder));
    if (collection >= 0) (void)shown->SelectCollection(collection, 0);
    // Only a file the picker offers becomes a stencil.
    if (usable && backdrop.AddStencilFromFile(&file, 0, -1, -1)) {
        if (manager.GetStencilCount() != 1) __builtin_trap();
        (void)shown->SelectCollection(CTZ3FrisketPicker::kCanvasCollection, 0);
    }
    CImage target(64, 48);
    const gCRect area{0, 0, 1024, 768};
    (void)backdrop.Draw(&area, &target, 255);
    (void)manager.OnMessage(kMsgRemoveStencilsFromView, nullptr, 0, 1);
    picker.Hide();
    return 0;
}
