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
    // The menu bar's full-screen button: the main window between full screen and a window. 0 or a code.
    [[nodiscard]] virtual int32_t ToggleFullScreen() { return 0; }

    // The backdrop's option switches the menus show (each 0 under a host that does not keep it):
    // Tablet PC ink, the mouse wheel scrolling the canvas, touch and gestures.
    virtual int32_t IsTabletInkOn() const { return 0; }
    virtual int32_t DoesWheelScroll() const { return 0; }
    virtual int32_t AreGesturesOn() const { return 0; }
    // The slider mode of the backdrop's colour picker (0 to 5).
    virtual int32_t ColourPickerMode() const { return 0; }
    // Whether the main window's full screen covers the whole monitor rather than its work area.
    virtual int32_t IsWholeMonitorOn() const { return 0; }
    // The x, in the root's coordinates, left of which the menu bar keeps clear of the pane in the
    // window's top-left corner (0 without one).
    virtual int32_t MenuBarLeftBound() const { return 0; }

    // The host a root implements, or null.
    static CTZ2PaneHost* Of(CWidget* root) { return dynamic_cast<CTZ2PaneHost*>(root); }
};
