// Stand-ins for the menu bar's members until its own code lands.
#include "app/ui/panes/CTZ2MenuBar.h"
#include "framework/core/gMessages.h"

CTZ2MenuBar::CTZ2MenuBar() = default;
CTZ2MenuBar::~CTZ2MenuBar() = default;
int32_t CTZ2MenuBar::OnCreate() { return 0; }
int32_t CTZ2MenuBar::HandleMessage(uint32_t, gCCmdTarget*, int64_t, int32_t) { return 0; }
int32_t CTZ2MenuBar::OnLayout(gCPoint, int32_t) { return 0; }

int32_t CTZ2MenuBar::BuildRecentFilesList()
{
    int32_t count = 0;
    (void)QueryBackbone(kMsgRecentCount, this, gMessageValue(&count));
    return count;
}
