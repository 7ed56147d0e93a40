#pragma once
// CPaneViewBackdrop: the viewer window's root, made in code. It hosts panes as the main window's
// backdrop does: pane fades on, interface sounds off, and the pointer left as it is.
#include <cstdint>

#include "app/ui/panes/CTZ2PaneHost.h"
#include "framework/widgets/core/CBackdrop.h"

class CPaneViewBackdrop : public CBackdrop, public CTZ2PaneHost {
public:
    CPaneViewBackdrop(int32_t w, int32_t h, uint32_t colour);

    int32_t ArePaneAnimationsOn() const override { return 1; }
    int32_t AreInterfaceSoundsOn() const override { return 0; }
    void UpdatePaneCursor(CWidget*) override {}
};
