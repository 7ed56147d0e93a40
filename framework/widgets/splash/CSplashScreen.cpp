/*
 * Places, captures and draws the splash screen. gSplashRect applies a placement to the work area
 * to get a screen rectangle, and gCaptureScreen copies that part of the desktop into an opaque
 * image. Create joins them to a CSplashWindow, which takes the screen as its root and from then on
 * owns it. Flush renders each dirty rectangle into the back buffer and only then presents them.
 * Close hands teardown to the window when there is one, so the screen and its content go with it.
 */
#include "framework/widgets/splash/CSplashScreen.h"

#include <algorithm>
#include <cmath>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/NativeWindow.h"
#include "framework/platform/ScreenCapture.h"
#include "framework/shell/CAppBase.h"
#include "framework/widgets/splash/CSplashWindow.h"
#include "framework/shell/CWinWindow.h"

namespace {

// lrintf follows the current rounding mode, by default to nearest with ties to even, so 2.5 gives
// 2 and 3.5 gives 4.
int32_t Round(float v) { return int32_t(std::lrintf(v)); }

// One axis of the rectangle: its start and size inside an area that starts at areaStart and is
// areaSize long.
void PlaceAxis(float pos, int32_t isFraction, int32_t fromEnd, int32_t isEndEdge, int32_t centre, float size,
               int32_t sizeIsFraction, int32_t sizeFromArea, int32_t areaStart, int32_t areaSize, int32_t* outPos,
               int32_t* outSize)
{
    int32_t length = 0;
    // An inset size is taken off the area: area 1000 and size 200 give 800. A fractional size
    // scales it: 0.25 gives 250.
    if (sizeFromArea) length = Round(float(areaSize) - size);
    else if (sizeIsFraction) length = Round(size * float(areaSize));
    else length = Round(size);
    int32_t at = 0;
    if (centre) {
        // Centring ignores pos: an area starting at 100 and 1000 long with length 250 gives 100 +
        // 375 = 475.
        at = areaStart + (areaSize - length) / 2;
    } else {
        at = Round(isFraction ? pos * float(areaSize) : pos);
        // fromEnd measures pos back from the far end of the area. isEndEdge then puts the
        // rectangle's end, not its start, on that point: pos 10, area 0..1000 and length 250 give
        // 990 - 250 = 740.
        at = fromEnd ? areaStart + areaSize - at : areaStart + at;
        if (isEndEdge) at -= length;
    }
    *outPos = at;
    *outSize = std::max(length, 0);
}

// The row offset is computed in 64 bits so that y times the stride cannot overflow on tall images.
uint32_t* Row(CImage* image, int32_t y) { return reinterpret_cast<uint32_t*>(image->pixels + int64_t(y) * image->strideBytes); }

} // namespace

void gSplashRect(gCRect* out, CWidget* content, const CWidgetPlacement* placement)
{
    auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
    platform::ScreenRect area = platform::NativeWindows::Get().WorkArea(main ? main->Native() : nullptr, false);
    // A reversed work area is normalised so that Width and Height cannot come out negative.
    if (area.right < area.left) std::swap(area.left, area.right);
    if (area.bottom < area.top) std::swap(area.top, area.bottom);
    static const CWidgetPlacement none{};
    // An explicit placement wins, then the content's own, then a default-constructed one when both
    // are null.
    const CWidgetPlacement& p = placement ? *placement : content ? *content->GetPlacement() : none;
    int32_t x = 0, y = 0, w = 0, h = 0;
    PlaceAxis(p.xpos, p.xpsr, p.xpsd, p.xgrd, p.xcnt, p.xsiz, p.xSizeRelative, p.xSizeInset, area.left, area.Width(),
              &x, &w);
    PlaceAxis(p.ypos, p.ypsr, p.ypsd, p.ygrd, p.ycnt, p.ysiz, p.ySizeRelative, p.ySizeInset, area.top, area.Height(),
              &y, &h);
    *out = gCRect{x, y, x + w, y + h};
}

int32_t gCaptureScreen(CImage* target, const gCRect* rect)
{
    void* data = nullptr;
    if (!target || target->bytesPerPixel != 4 || target->LockAll(&data) != 0) return kResultNoMemory;
    // The capture is clipped to the image so it never writes past the image's width or height.
    const int32_t w = std::min(rect->right - rect->left, target->width);
    const int32_t h = std::min(rect->bottom - rect->top, target->height);
    int32_t rc = kResultGenericFailure;
    if (w > 0 && h > 0 &&
        platform::ScreenCapture::Get().Capture({rect->left, rect->top, rect->left + w, rect->top + h},
                                               reinterpret_cast<uint32_t*>(target->pixels), target->strideBytes)) {
        // The copy stands for an opaque desktop whatever the capture's alpha says.
        for (int32_t y = 0; y < target->height; ++y) {
            uint32_t* row = Row(target, y);
            for (int32_t x = 0; x < target->width; ++x) row[x] |= 0xFF000000u;
        }
        rc = kResultSuccess;
    }
    (void)target->UnlockAll();
    return rc;
}

CSplashScreen::CSplashScreen()
{
    // A borderless popup.
    framed = kBackdropUnframed;
}

CSplashScreen::~CSplashScreen() = default;

CSplashScreen* CSplashScreen::Create(CWidget* content, const char* title, const CWidgetPlacement* placement,
                                     bool captureBackground, bool show)
{
    gCRect r{};
    gSplashRect(&r, content, placement);
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    // An empty rectangle or missing content fails before anything is allocated.
    if (!content || w < 1 || h < 1) return nullptr;
    auto* screen = new CSplashScreen();
    if (!screen) return nullptr;
    if (screen->SetSize(w, h, 0) != 0) {
        delete screen;
        return nullptr;
    }
    if (captureBackground) {
        auto* image = new CImage(w, h, kImageHeap);
        if (!image || !image->allocated) {
            delete image;
            delete screen;
            return nullptr;
        }
        const int32_t rc = gCaptureScreen(image, &r);
        // Only a generic failure, meaning the desktop cannot be read, is tolerated. Any other
        // code, such as an allocation failure, abandons the splash.
        if (rc == kResultSuccess) {
            screen->SetBackgroundImage(image, 0);
        } else {
            delete image;
            // Without a readable desktop the splash keeps its own background.
            if (rc != kResultGenericFailure) {
                delete screen;
                return nullptr;
            }
        }
    }

    auto* window = new CSplashWindow();
    if (!window) {
        delete screen;
        return nullptr;
    }
    // The screen is not yet the window's root here, so the failure paths up to SetRootWidget
    // delete it directly.
    gSplashWindow = window;
    screen->splashWindow = window;
    if (!window->CreateSplash(r, title ? gCString::FromNarrow(title) : gCString(u"Splash Screen"))) {
        delete screen;
        return nullptr;
    }
    // From here the window owns the screen, so later failures go through Close, which destroys the
    // window and the screen together.
    window->SetRootWidget(screen, true);
    screen->EnableFlush();
    if (screen->InsertChild(content, 0) != 0) {
        // The window goes with the screen; the content stays the caller's, as on every failure.
        (void)screen->DetachChild(content, 0);
        (void)screen->Close();
        return nullptr;
    }
    if (show && screen->Show(true) != 0) {
        (void)screen->DetachChild(content, 0);
        (void)screen->Close();
        return nullptr;
    }
    screen->Flush();
    // Lets the window system show it now, without waiting for a message that is not there.
    if (CAppBase* app = CAppBase::Get()) {
        platform::EventQueue& queue = platform::EventQueue::Get();
        queue.Pump();
        // At most one pending message is handled, so Create never blocks waiting for input.
        if (queue.Peek({}, nullptr, false)) (void)app->PumpMessage();
    }
    return screen;
}

void CSplashScreen::SetBackgroundImage(CImage* image, int32_t redraw)
{
    // Passing the current image again keeps it, and an image a resource pool holds is never
    // deleted here.
    if (backgroundImage && backgroundImage != image && backgroundImage->GetShared() != kResourceShared)
        delete backgroundImage;
    backgroundImage = image;
    Redraw(redraw);
}

void CSplashScreen::Flush()
{
    if (!flushEnabled || !backBuffer) return;
    // Every dirty rectangle is rendered before any is presented. On a render error the function
    // returns without presenting or emptying the region, so those rectangles are tried again on
    // the next Flush.
    for (int32_t i = 0; i < dirtyRegion.Count(); ++i) {
        const gCRect r = dirtyRegion.GetRect(i);
        int32_t rc = RenderPrePass(&r, backBuffer, 255);
        if (rc == 0) rc = RenderAll(r);
        if (rc) {
            gReportError(rc, nullptr);
            return;
        }
    }
    if (window && window->BeginPresent()) {
        for (int32_t i = 0; i < dirtyRegion.Count(); ++i) window->PresentRect(dirtyRegion.GetRect(i));
        window->EndPresent();
    }
    dirtyRegion.Empty();
    // Counts only flushes that reached the end.
    ++framesDrawn;
}

int32_t CSplashScreen::Show(bool show)
{
    if (!splashWindow) return kResultSuccess;
    (void)splashWindow->Show(show);
    // Topmost is applied again on every call, including when hiding.
    if (platform::NativeWindow* native = splashWindow->Native()) native->SetTopmost(true);
    return kResultSuccess;
}

int32_t CSplashScreen::Close()
{
    // The window deletes this screen on its way: nothing of it is touched after.
    if (CSplashWindow* w = splashWindow) w->Destroy();
    else delete this;
    return kResultSuccess;
}

int32_t CSplashScreen::OnSplashKey(CWidget** handledBy, int32_t code) { return DispatchKeyDown(handledBy, code); }
