// The update server's reply as the update pane meets it: the reply parsed into its results, then the
// pane's state drawn from them on the shipped widget tree and texts. Whatever the reply, the pane
// shows at most a screenful of items, each cut short, and stays inside the window.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/ui/update/CTZ2Update.h"
#include "app/updater/gUpdateReply.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "fuzz/FuzzSilentBoxes.h"
#include "tests/app/ui/update/UpdatePaneKit.h"

namespace {

using Stage = tztest::UpdatePaneOnStage<tztest::StagedPane<CTZ2Update>>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(kMaxUpdateReplyBytes)) return 0;
    fuzzsupport::SilenceBoxes();
    static Stage stage;
    if (stage.created != 0) __builtin_trap();
    gCArray<gCString> results;
    if (gParseUpdateReply(std::span<const uint8_t>(data, size), &results) != 0) return 0;
    CTZ2Update& pane = stage.pane;
    if (pane.ShowState(&results, 1, 0) != 0) __builtin_trap();
    if (pane.newsWidgets.Count() > CTZ2Update::kMaxNewsItems) __builtin_trap();
    if (results.Count() > 2 && pane.newsWidgets.Count() == 0) __builtin_trap();
    for (int32_t i = 0; i < pane.newsWidgets.Count(); ++i) {
        auto* item = dynamic_cast<CTxWidget*>(pane.newsWidgets.GetAt(i));
        gCString text;
        if (!item || item->GetTextString(text) != 0 || text.Length() > CTZ2Update::kMaxNewsCharacters)
            __builtin_trap();
    }
    const CWidget* window = stage.stage.Stage().backdrop;
    const int32_t top = pane.root->GetPosition().y;
    if (top < 0 || top + pane.root->GetHeight() > window->GetHeight()) __builtin_trap();
    return 0;
}
