#pragma once
// CSplashScreen: the root of the splash window. It shows one content root over a background: a copy
// of the desktop behind the splash where the desktop can be read, so that translucent parts of the
// content seem to float on it, else the backdrop's own colour.
#include <cstdint>

#include "framework/core/gCRect.h"
#include "framework/core/gFourCC.h"
#include "framework/shell/CPlainBackdrop.h"

class CImage;
class CSplashWindow;

class CSplashScreen : public CPlainBackdrop {
public:
    CSplashScreen() = default;
    ~CSplashScreen() override;

    // Computes the rectangle from the placement (the content's own when null), makes the screen and
    // its window, inserts the content (the screen owns it from then), shows it when asked and draws
    // it. Null on any failure, having freed what it made; the content then stays the caller's.
    static CSplashScreen* Create(CRootWidget* content, const char* title, const gCWidgetPlacement* placement,
                                 bool captureBackground, bool show);

    static constexpr uint32_t kTypeCode = gFourCC("spls");
    uint32_t GetTypeCode() const { return kTypeCode; }

    [[nodiscard]] int32_t SetSize(int32_t w, int32_t h, int32_t flush) override;
    // Draws the background and the content when something changed, and shows it.
    void Flush() override;
    // Keys and the heartbeat go on to the content.
    [[nodiscard]] int32_t DispatchKeyDown(void** handler, int32_t code) override;
    [[nodiscard]] int32_t DispatchHeartbeat() override;

    // Shows or hides the window, keeping it above every other window. 0.
    [[nodiscard]] virtual int32_t Show(bool show);
    // Destroys the window, and with it this screen and its content. 0.
    [[nodiscard]] virtual int32_t Close();
    // The window's key hook: the key goes to the screen's own key handling.
    [[nodiscard]] virtual int32_t OnSplashKey(void** handler, int32_t code);

    // Takes the content, sized to the screen (the screen owns it from now); 0, 6 for a second content
    // or none, or the content's sizing code (not taken then).
    [[nodiscard]] int32_t InsertChild(CRootWidget* child, int32_t index);
    // Replaces the background (the screen owns it; an old one a resource pool holds is left to the
    // pool) and redraws.
    void SetBackgroundImage(CImage* image, int32_t redraw);
    // Marks everything for drawing; with flush, draws now.
    void Redraw(int32_t flush);

    CSplashWindow* window = nullptr;
    CRootWidget* content = nullptr;
    CImage* background = nullptr;
    int32_t dirty = 1;
    int32_t framesDrawn = 0;
};

// The splash rectangle in screen pixels: the placement applied to the work area of the main
// window's monitor (the primary one without a main window).
void gSplashRect(gCRect* out, const CRootWidget* content, const gCWidgetPlacement* placement);
// Copies the screen rectangle into the image, fully opaque. 0; 5 when the image cannot be walked; 1
// when the desktop cannot be read on this system (the image is then unchanged).
[[nodiscard]] int32_t gCaptureScreen(CImage* target, const gCRect* rect);
