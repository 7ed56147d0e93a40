/*
 * Builds the backdrop's building table from member pointers at compile time. Each pane row gets
 * three functions made for its member: one allocates the pane, one casts a base pane pointer down
 * to the member's class and stores it, and one reads the member back. Step rows carry only a run
 * function. The backdrop walks the rows in array order, so moving a row changes when its pane
 * exists: the popup manager step hands itself to the menu bar only if the menu bar row has already
 * run.
 */
#include "app/ui/backdrop/CBackdropPaneTable.h"

#include <type_traits>

#include "app/ui/backdrop/CEKXBackdrop.h"
#include "app/ui/colour/CColPick.h"
#include "app/ui/backdrop/CTZ2Busy.h"
#include "app/ui/layers/CTZ2TraceControls.h"
#include "app/ui/layers/CTZ2ToolControls.h"
#include "app/ui/layers/CTZ3Toolbox.h"
#include "app/ui/layers/CTZ2ToolPicker.h"
#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/colour/CCleanBrush.h"
#include "app/ui/panes/CNumericEntry.h"
#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2MenuBar.h"
#include "app/ui/panes/CTZ2Progress.h"
#include "app/ui/paper/CNewFile.h"
#include "app/ui/paper/CTZ2GrainPicker.h"
#include "app/ui/paper/CTZ2PaperControls.h"

namespace {

// The pane class a member holds.
template <auto Member>
using PaneOf = std::remove_pointer_t<std::remove_cvref_t<decltype(std::declval<CEKXBackdrop&>().*Member)>>;

// Returns whatever new yields; the builder reads null as out of memory.
template <class Pane>
CTZ2Pane* Make()
{
    return new Pane();
}

// The pane must be of the member's class, or null, which clears the member after a failed Create.
template <auto Member>
void Store(CEKXBackdrop& backdrop, CTZ2Pane* pane)
{
    backdrop.*Member = static_cast<PaneOf<Member>*>(pane);
}

// Converts implicitly to the base pointer, so the member's class must derive from CTZ2Pane.
template <auto Member>
CTZ2Pane* Held(const CEKXBackdrop& backdrop)
{
    return backdrop.*Member;
}

// A pane whose class is in the program.
template <auto Member>
constexpr CBackdropPaneRow Pane(eBackdropSlot slot, bool listed)
{
    return {slot, nullptr, &Make<PaneOf<Member>>, &Store<Member>, &Held<Member>, listed};
}

// A pane held through its base pointer (tests put their own panes there) and made as its own class.
template <class Pane, auto Member>
constexpr CBackdropPaneRow Made(eBackdropSlot slot, bool listed)
{
    return {slot, nullptr, &Make<Pane>, &Store<Member>, &Held<Member>, listed};
}

// A pane whose class is not in the program yet: its member is a plain pane pointer and stays null.
template <auto Member>
constexpr CBackdropPaneRow Absent(eBackdropSlot slot, bool listed)
{
    // Accepts only a member declared as a plain CTZ2Pane pointer; with no maker the builder skips
    // the row and the member stays null.
    static_assert(std::is_same_v<PaneOf<Member>, CTZ2Pane>);
    return {slot, nullptr, nullptr, &Store<Member>, &Held<Member>, listed};
}

// No pane functions and not listed: the builder calls run whenever it is set.
constexpr CBackdropPaneRow Step(eBackdropSlot slot, int32_t (*run)(CEKXBackdrop&))
{
    return {slot, run, nullptr, nullptr, nullptr, false};
}

using S = eBackdropSlot;
using B = CEKXBackdrop;

const CBackdropPaneRow kRows[] = {
    Made<CCleanBrush, &B::cleanBrushPane>(S::kCleanBrush, true),
    Made<CNewFile, &B::newPaintingPane>(S::kNewPainting, false),
    Step(S::kInterfaceNotice, [](B& b) { return b.AttachNotice(B::kInterfaceNoticeId, B::kInterfaceNoticeStart, &b.interfaceNotice); }),
    Step(S::kSounds, [](B& b) {
        (void)b.soundPlayer.LoadSounds();
        // The load result is dropped, so sounds that fail to load never end the building.
        return 0;
    }),
    Pane<&B::busyPane>(S::kBusy, false),
    Pane<&B::progressPane>(S::kProgress, false),
    Pane<&B::savePrompt>(S::kSavePrompt, false),
    Made<CColPick, &B::colourPicker>(S::kColourPicker, true),
    Made<CTZ2ToolPicker, &B::toolPicker>(S::kToolPicker, true),
    Made<CTZ2ToolControls, &B::toolControls>(S::kToolControls, true),
    Made<CTZ2LayerStack, &B::layerStack>(S::kLayerStack, true),
    Made<CTZ2TraceControls, &B::traceControls>(S::kTraceControls, false),
    Made<CTZ2PaperControls, &B::paperControls>(S::kPaperControls, false),
    Pane<&B::menuBar>(S::kMenuBar, true),
    Pane<&B::stringPrompt>(S::kStringPrompt, false),
    Pane<&B::numericEntry>(S::kNumericEntry, false),
    Made<CTZ2GrainPicker, &B::grainPicker>(S::kGrainPicker, false),
    Step(S::kPopupManager, [](B& b) { return b.MakePopupManager(); }),
    Made<CTZ3Toolbox, &B::toolbox>(S::kToolbox, true),
    Step(S::kHiddenLayerNotice,
         [](B& b) { return b.AttachNotice(B::kHiddenLayerNoticeId, B::kHiddenLayerNoticeStart, &b.hiddenLayerNotice); }),
};

} // namespace

std::span<const CBackdropPaneRow> gBackdropPaneTable() { return kRows; }
