#pragma once
// CSplashWindow: the borderless window of the splash screen. Its root is a CSplashScreen, which it
// owns: destroying the window deletes the screen and its content. Closing it never ends the program,
// and it has no window keys of its own: every key goes to the screen's key hook.
#include <cstdint>

#include "framework/core/gCRect.h"
#include "framework/core/gCString.h"
#include "framework/shell/CAppWindow.h"

class CSplashWindow : public CAppWindow {
public:
    CSplashWindow();
    ~CSplashWindow() override;

    void OnChar(int32_t code) override;
    void OnSize(int32_t w, int32_t h) override {}
    void DestroyRoot() override;
    // Makes the hidden native window with its client area on the screen rectangle. False when it
    // could not be made: the window object has then deleted itself.
    virtual bool CreateSplash(gCRect rect, gCString title);

    // The destroy message is answered at once: the main window's rule (end the program) is not for
    // the splash.
    int64_t WindowProc(const platform::Event& message) override;
    // Its messages reach its own procedure while it is the splash window.
    bool HasOwnProcedure() const override;
};

// The one splash window while it exists.
extern CSplashWindow* gSplashWindow;
