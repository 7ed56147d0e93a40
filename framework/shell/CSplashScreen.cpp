/*
 * Places and draws a splash window. gSplashRect turns a widget placement into a screen rectangle
 * inside the main window's work area. Create makes the screen, can capture the desktop under that
 * rectangle as background, then creates the CSplashWindow, inserts the content and draws the first
 * frame. Redraw only sets dirty; Flush composites backdrop colour, background and the content's
 * 32-bit offscreen with straight alpha, then presents, and does nothing until Create sets
 * flushEnabled. The screen owns its content and any unshared background, while the window owns the
 * screen, so Close goes through the window.
 */
#include "framework/shell/CSplashScreen.h"

#include <algorithm>
#include <cmath>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/NativeWindow.h"
#include "framework/platform/ScreenCapture.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CSplashWindow.h"

namespace {

int32_t Round(float v) { return int32_t(std::lrintf(v)); }

// One axis of the rectangle: its start and size inside an area that starts at areaStart and is
// areaSize long.
void PlaceAxis(float pos, int32_t isFraction, int32_t fromEnd, int32_t isEndEdge, int32_t centre, float size,
               int32_t sizeIsFraction, int32_t sizeFromArea, int32_t areaStart, int32_t areaSize, int32_t* outPos,
               int32_t* outSize)
{
    int32_t length = 0;
    // From the area, the size is what is left: area 1000, size 200 gives 800; as a fraction, 0.5
    // gives 500.
    if (sizeFromArea) length = Round(float(areaSize) - size);
    else if (sizeIsFraction) length = Round(size * float(areaSize));
    else length = Round(size);
    int32_t at = 0;
    if (centre) {
        // Integer centring: area starting at 0 and 1000 long, length 400, gives 300.
        at = areaStart + (areaSize - length) / 2;
    } else {
        at = Round(isFraction ? pos * float(areaSize) : pos);
        // From the end, the position counts back: area 0 to 1000, pos 100 gives 900; an end edge
        // then subtracts the length so the rectangle ends at 900.
        at = fromEnd ? areaStart + areaSize - at : areaStart + at;
        if (isEndEdge) at -= length;
    }
    *outPos = at;
    *outSize = std::max(length, 0);
}

// Content pixels over the background: ARGB, straight alpha.
uint32_t Over(uint32_t top, uint32_t bottom)
{
    // Straight alpha means full and zero alpha need no arithmetic.
    const uint32_t a = top >> 24;
    if (a == 255) return top;
    if (a == 0) return bottom;
    // The result keeps the bottom pixel's alpha.
    uint32_t out = bottom & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = (top >> shift) & 0xFF;
        const uint32_t b = (bottom >> shift) & 0xFF;
        // The +127 rounds to nearest: alpha 128 with top 255 over bottom 0 gives (32640 + 127) /
        // 255 = 128.
        out |= ((t * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// y is widened to 64 bits before the multiply so large images cannot overflow int.
uint32_t* Row(CImage* image, int32_t y) { return reinterpret_cast<uint32_t*>(image->pixels + int64_t(y) * image->strideBytes); }

} // namespace

void gSplashRect(gCRect* out, const CRootWidget* content, const gCWidgetPlacement* placement)
{
    // A main window of another type, or none, passes a null native window to WorkArea.
    auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
    platform::ScreenRect area = platform::NativeWindows::Get().WorkArea(main ? main->Native() : nullptr, false);
    // Swapping makes the area start at its smaller edge on each axis, so Width and Height are
    // taken from ordered edges.
    if (area.right < area.left) std::swap(area.left, area.right);
    if (area.bottom < area.top) std::swap(area.top, area.bottom);
    static const gCWidgetPlacement none{};
    // An explicit placement wins, then the content's own, then a default one.
    const gCWidgetPlacement& p = placement ? *placement : content ? *content->GetPlacement() : none;
    int32_t x = 0, y = 0, w = 0, h = 0;
    PlaceAxis(p.x, p.xIsFraction, p.xFromRight, p.xIsRightEdge, p.centreX, p.width, p.widthIsFraction,
              p.widthFromArea, area.left, area.Width(), &x, &w);
    PlaceAxis(p.y, p.yIsFraction, p.yFromBottom, p.yIsBottomEdge, p.centreY, p.height, p.heightIsFraction,
              p.heightFromArea, area.top, area.Height(), &y, &h);
    *out = gCRect{x, y, x + w, y + h};
}

int32_t gCaptureScreen(CImage* target, const gCRect* rect)
{
    void* data = nullptr;
    // Only 32-bit images can be captured; a failed lock leaves nothing to unlock and returns at
    // once.
    if (!target || target->bytesPerPixel != 4 || target->LockAll(&data) != 0) return kResultNoMemory;
    // The capture is clipped to the image size, keeping its top-left corner.
    const int32_t w = std::min(rect->right - rect->left, target->width);
    const int32_t h = std::min(rect->bottom - rect->top, target->height);
    // Stays generic failure for an empty rectangle or a failed capture; Create treats only this
    // code as keeping the splash's own background.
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

CSplashScreen::~CSplashScreen()
{
    // The content is owned; a background is deleted unless a resource pool shares it.
    delete content;
    if (background && background->GetShared() != kResourceShared) delete background;
}

CSplashScreen* CSplashScreen::Create(CRootWidget* content, const char* title, const gCWidgetPlacement* placement,
                                     bool captureBackground, bool show)
{
    gCRect r{};
    gSplashRect(&r, content, placement);
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    auto* screen = new CSplashScreen();
    if (!screen) return nullptr;
    // Sized before content or window exist, so only the backdrop is sized and nothing draws yet.
    if (screen->SetSize(w, h, 0) != 0) {
        delete screen;
        return nullptr;
    }
    if (captureBackground) {
        auto* image = new CImage(w, h, kImageHeap);
        // A failed pixel allocation frees both the image and the screen.
        if (!image || !image->allocated) {
            delete image;
            delete screen;
            return nullptr;
        }
        const int32_t rc = gCaptureScreen(image, &r);
        if (rc == kResultSuccess) {
            // The screen takes the image; no draw yet, since flushing is still off.
            screen->SetBackgroundImage(image, 0);
        } else {
            delete image;
            // Without a readable desktop the splash keeps its own background.
            if (rc != kResultGenericFailure) {
                // Other codes, no memory or a failed lock, abort the whole creation.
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
    gSplashWindow = window;
    // Linked so that Close destroys through the window, which then deletes the screen.
    screen->window = window;
    if (!window->CreateSplash(r, title ? gCString::FromNarrow(title) : gCString(u"Splash Screen"))) {
        delete screen;
        return nullptr;
    }
    window->SetRootWidget(screen, true);
    // Enabled only now: every Redraw before this just left dirty set.
    screen->flushEnabled = 1;
    if (screen->InsertChild(content, 0) != 0 || (show && screen->Show(true) != 0)) {
        // The window goes with the screen; the content stays the caller's, as on every failure.
        screen->content = nullptr;
        (void)screen->Close();
        return nullptr;
    }
    // Draws the first frame, since dirty has been set since construction.
    screen->Flush();
    // Lets the window system show it now, without waiting for a message that is not there.
    if (CAppBase* app = CAppBase::Get()) {
        platform::EventQueue& queue = platform::EventQueue::Get();
        queue.Pump();
        if (queue.Peek({}, nullptr, false)) (void)app->PumpMessage();
    }
    return screen;
}

int32_t CSplashScreen::SetSize(int32_t w, int32_t h, int32_t flush)
{
    // A base failure returns before the content is touched; a content sizing failure is only
    // reported, and the screen keeps its new size.
    if (int32_t rc = CPlainBackdrop::SetSize(w, h, 0)) return rc;
    if (content) {
        if (int32_t rc = content->SetSize(w, h, 0)) gReportError(rc, nullptr);
    }
    Redraw(flush);
    return kResultSuccess;
}

int32_t CSplashScreen::InsertChild(CRootWidget* child, int32_t index)
{
    // A null child or a second content is refused.
    if (!child || content) return kResultBadParameter;
    // Sized before being taken, so on failure the caller keeps the child.
    if (int32_t rc = child->SetSize(GetWidth(), GetHeight(), 0)) return rc;
    content = child;
    Redraw(0);
    return kResultSuccess;
}

void CSplashScreen::SetBackgroundImage(CImage* image, int32_t redraw)
{
    // Passing the current image again does not delete it.
    if (background && background != image && background->GetShared() != kResourceShared) delete background;
    background = image;
    Redraw(redraw);
}

void CSplashScreen::Redraw(int32_t flush)
{
    dirty = 1;
    if (flush) Flush();
}

void CSplashScreen::Flush()
{
    // Nothing draws before Create enables flushing, with nothing changed, or without an offscreen
    // image.
    if (!flushEnabled || !dirty || !offscreen) return;
    void* data = nullptr;
    // dirty stays set on a lock failure, so the next Flush tries again.
    if (int32_t rc = offscreen->LockAll(&data)) {
        gReportError(rc, nullptr);
        return;
    }
    CImage* top = content ? content->offscreen : nullptr;
    void* ignored = nullptr;
    // Each layer is optional: a failed lock, or content that is not 32-bit, just drops that layer.
    const bool haveBackground = background && background->LockAll(&ignored) == 0;
    const bool haveTop = top && top->bytesPerPixel == 4 && top->LockAll(&ignored) == 0;
    for (int32_t y = 0; y < offscreen->height; ++y) {
        uint32_t* row = Row(offscreen, y);
        // Each row starts as the backdrop colour, which shows wherever background and content do
        // not reach.
        std::fill_n(row, offscreen->width, Colour());
        if (haveBackground && y < background->height)
            std::copy_n(Row(background, y), std::min(offscreen->width, background->width), row);
        if (haveTop && y < top->height) {
            const uint32_t* src = Row(top, y);
            // Content is blended pixel by pixel over what the row already holds.
            for (int32_t x = 0, n = std::min(offscreen->width, top->width); x < n; ++x) row[x] = Over(src[x], row[x]);
        }
    }
    if (haveTop) (void)top->UnlockAll();
    if (haveBackground) (void)background->UnlockAll();
    (void)offscreen->UnlockAll();
    dirty = 0;
    // Without an owner, or while suspended, the frame is drawn and dirty cleared but nothing is
    // presented; framesDrawn still counts it.
    if (owner && !suspended) owner->PresentRect(gCRect{0, 0, GetWidth(), GetHeight()});
    ++framesDrawn;
}

int32_t CSplashScreen::DispatchKeyDown(void** handler, int32_t code)
{
    if (content) return content->DispatchKeyDown(handler, code);
    return Unhandled(handler);
}

int32_t CSplashScreen::DispatchHeartbeat()
{
    // The content runs first, then any pending redraw is drawn; Flush draws only while dirty is
    // set.
    const int32_t rc = content ? content->DispatchHeartbeat() : 0;
    Flush();
    return rc;
}

int32_t CSplashScreen::Show(bool show)
{
    if (!window) return kResultSuccess;
    (void)window->Show(show);
    // The window is made topmost whether it was shown or hidden.
    if (platform::NativeWindow* native = window->Native()) native->SetTopmost(true);
    return kResultSuccess;
}

int32_t CSplashScreen::Close()
{
    // The window deletes this screen on its way: nothing of it is touched after.
    if (CSplashWindow* w = window) w->Destroy();
    else delete this;
    return kResultSuccess;
}

// Goes on to the content, or to Unhandled when there is none.
int32_t CSplashScreen::OnSplashKey(void** handler, int32_t code) { return DispatchKeyDown(handler, code); }
