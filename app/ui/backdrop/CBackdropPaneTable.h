#pragma once
// The middle of the backdrop's interface building as one table: every pane it makes, the two notices
// and the sounds, in the order they are made. A pane row names its member, how to make the pane (no
// maker while the pane's class is not in the program: the member stays null) and whether the pane
// joins the auto-hide lists.
#include <cstdint>
#include <span>

class CEKXBackdrop;
class CTZ2Pane;

// The members the table fills (and the steps between them).
enum class eBackdropSlot : int32_t {
    kCleanBrush,
    kNewPainting,
    kInterfaceNotice,
    kSounds,
    kBusy,
    kProgress,
    kSavePrompt,
    kColourPicker,
    kToolPicker,
    kToolControls,
    kLayerStack,
    kTraceControls,
    kPaperControls,
    kMenuBar,
    kStringPrompt,
    kNumericEntry,
    kGrainPicker,
    kPopupManager,
    kToolbox,
    kHiddenLayerNotice,
};

struct CBackdropPaneRow {
    eBackdropSlot slot = eBackdropSlot::kCleanBrush;
    // A step that is not "create a pane into a member": the popup manager (Init instead of Create),
    // the notices and the sounds. 0 goes on, anything else ends the building with that code.
    int32_t (*run)(CEKXBackdrop& backdrop) = nullptr;
    // A pane row: allocates the pane (null when that fails), stores it into the member (null clears
    // it) and reads the member back. make is null while the class is not in the program.
    CTZ2Pane* (*make)() = nullptr;
    void (*store)(CEKXBackdrop& backdrop, CTZ2Pane* pane) = nullptr;
    CTZ2Pane* (*held)(const CEKXBackdrop& backdrop) = nullptr;
    bool listed = false;
};

// The rows, in building order.
std::span<const CBackdropPaneRow> gBackdropPaneTable();
