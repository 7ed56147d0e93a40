#pragma once
// The main window's backdrop built from the shipped resources (the pane tests' stage) with its stencil
// picker, a program folder and a support folder of its own (temporary folders, so that the collection
// folders the picker makes and reads are there), and silent message boxes.
#include <cstdint>
#include <string>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/document/gUserSupportFolder.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gTextIds.h"
#include "fuzz/FuzzSilentBoxes.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/support/ResourceBytes.h"

namespace fuzzpicker {

inline std::string& SupportText()
{
    static std::string text;
    return text;
}
inline int32_t SupportFolder(gCFolderRef* out) { return out->SetFolder(gCString::FromUtf8(SupportText())); }

struct PickerStage {
    PickerStage()
    {
        fuzzsupport::SilenceBoxes();
        gCPathBases::SetProgramFolder(gCString::FromUtf8(program.Path().string() + "/"));
        SupportText() = support.Path().string() + "/";
        gSetUserSupportFolderSource(SupportFolder);
        // The picker's texts name its folders and its built-in item.
        tztest::LoadShippedTexts(stage.stage.app, {"Stencil picker", "Menu items"});
        if (stage.Build() != 0) __builtin_trap();
        stage.backdrop->paneFadesOn = 0;
    }
    // Shows the picker afresh (a full show rebuilds its lists from the folders); null when it cannot
    // be made.
    CTZ3FrisketPicker* Show()
    {
        Hide();
        (void)stage.backdrop->ShowFrisketPicker();
        return dynamic_cast<CTZ3FrisketPicker*>(stage.backdrop->stencilPicker);
    }
    void Hide()
    {
        if (stage.backdrop->stencilPicker && stage.backdrop->stencilPicker->IsShown())
            (void)stage.backdrop->ShowFrisketPicker();
    }
    // The program's collection folder (made by the first show).
    std::string ProgramCollections() const
    {
        return program.Path().string() + "/" + CTZ3FrisketPicker::Text(kTextStencilCollectionsFolder).ToUtf8();
    }

    tztest::TempDir program{"fuzz_picker_program"};
    tztest::TempDir support{"fuzz_picker_support"};
    backdropkit::BackdropStage stage;
};

} // namespace fuzzpicker
