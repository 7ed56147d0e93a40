#pragma once
// CSplashScreen: the root of the splash window. It shows one content widget over a background: a copy
// of the desktop behind the splash where the desktop can be read, so that translucent parts of the
// content seem to float on it, else the root's own colour.
#include <cstdint>

#include "framework/core/gCRect.h"
#include "framework/core/gFourCC.h"
#include "framework/widgets/core/CBackdrop.h"

class CImage;
class CSplashWindow;
class CWidget;

class CSplashScreen : public CBackdrop {
public:
    CSplashScreen();
    ~CSplashScreen() override;

    // Computes the rectangle from the placement (the content's own when null), makes the screen and
    // its window, inserts the content (the screen owns it from then), shows it when asked and draws
    // it. Null on any failure, having freed what it made; the content then stays the caller's.
    static CSplashScreen* Create(CWidget* content, const char* title, const CWidgetPlacement* placement,
                                 bool captureBackground, bool show);

    static constexpr uint32_t kTypeCode = gFourCC("spls");
    uint32_t GetTypeCode() const override { return kTypeCode; }

    // Composites the dirty areas (background, then the content) and shows them; it runs whenever
    // drawing is enabled, updates suspended or not.
    void Flush() override;

    // Shows or hides the window, keeping it above every other window. 0.
    [[nodiscard]] virtual int32_t Show(bool show);
    // Destroys the window, and with it this screen and its content. 0.
    [[nodiscard]] virtual int32_t Close();
    // The window's key hook: the key goes to the screen's own key handling.
    [[nodiscard]] virtual int32_t OnSplashKey(CWidget** handledBy, int32_t code);

    // Replaces the background (the screen owns it; an old one a resource pool holds is left to the
    // pool) and redraws.
    void SetBackgroundImage(CImage* image, int32_t redraw);

    CSplashWindow* splashWindow = nullptr;
    int32_t framesDrawn = 0;
};

// The splash rectangle in screen pixels: the placement applied to the work area of the main
// window's monitor (the primary one without a main window).
void gSplashRect(gCRect* out, CWidget* content, const CWidgetPlacement* placement);
// Copies the screen rectangle into the image, fully opaque. 0; 5 when the image cannot be walked; 1
// when the desktop cannot be read on this system (the image is then unchanged).
[[nodiscard]] int32_t gCaptureScreen(CImage* target, const gCRect* rect);
