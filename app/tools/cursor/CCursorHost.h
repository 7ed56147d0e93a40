#pragma once
// What the canvas cursor manager needs of the application and of the main window's backdrop: the
// pen and modifier state, the backdrop's stock cursors and capture stack, and the application's
// widget and system cursors. The backdrop provides it; tests use a double.
#include <cstdint>

class CCursorView;

class CCursorHost {
public:
    virtual ~CCursorHost() = default;

    // Input state.
    virtual bool IsPenDown() = 0; // the pen or the primary button
    virtual bool IsSecondaryButtonDown() = 0;
    virtual bool IsAltDown() = 0;
    virtual bool IsEraserInUse() = 0; // the pen's eraser end

    // The backdrop: its capture stack is held by a widget other than view; its hidden-interface mode.
    virtual bool IsCaptureHeldElsewhere(const CCursorView* view) = 0;
    virtual bool IsInterfaceHidden() = 0;
    // The backdrop's cursor widget: cleared (no widget, hot spot (0, 0)), a stock cursor chosen by its
    // index, shown or hidden.
    virtual void ClearCursor() = 0;
    virtual void SelectCursorById(int32_t id) = 0;
    virtual void ShowCursor() = 0;
    virtual void HideCursor() = 0;

    // The application's cursors.
    virtual void UpdateWidgetCursor() = 0;
    virtual bool IsWidgetCursorShown() = 0;
    virtual void HideWidgetCursor() = 0;
    virtual bool IsSystemCursorShown() = 0;
    virtual void ShowSystemCursor() = 0;
    virtual void HideSystemCursor() = 0;
    // Some cursor of the application is still shown.
    virtual bool IsAnyCursorShown() = 0;
};
