#pragma once
// CTZ2PaneHost: what a pane reads of the window root it hangs in. The main window's backdrop
// implements it (its pane-animation and interface-sound switches, and its cursor manager); under a
// root without it panes animate as asked and leave the pointer alone.
#include <cstdint>

#include "framework/widgets/core/CWidget.h"

class CTZ2PaneHost {
public:
    virtual ~CTZ2PaneHost() = default;

    // Whether Show and Hide of panes may animate (the pane-animation switch).
    virtual int32_t ArePaneAnimationsOn() const = 0;
    // Whether interface sounds play (the interface-sound switch).
    virtual int32_t AreInterfaceSoundsOn() const = 0;
    // Chooses the pointer for a shown modal pane's root (heartbeat of the pane).
    virtual void UpdatePaneCursor(CWidget* paneRoot) = 0;
    // The update prompt's accept button (the backdrop's update-accept hook). 0 or a code.
    [[nodiscard]] virtual int32_t AcceptUpdate() { return 0; }

    // The host a root implements, or null.
    static CTZ2PaneHost* Of(CWidget* root) { return dynamic_cast<CTZ2PaneHost*>(root); }
};
