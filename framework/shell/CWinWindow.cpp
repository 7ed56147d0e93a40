/*
 * Connects framework windows to native windows and turns queued platform events into window calls.
 * gClassWindowProc routes each event: thread messages go to the backdrop target or the
 * end-of-session path, a window with its own procedure gets its own messages, and all others go to
 * the main window's WindowProc. Placement methods clamp client sizes to the work area that
 * AreaRule picks, record width and height, and then move the native window. Presenting runs
 * BeginPresent, then PresentRect for each area, then EndPresent. These copy the root's back buffer
 * into windowImage and hand only the changed area to the native window, reporting each shown frame
 * to the widget map probe.
 */
#include "framework/shell/CWinWindow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/EventTranslation.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWidgetMapProbe.h"
#include "framework/shell/gCTablet.h"

using platform::Event;
using platform::ScreenRect;

namespace {

int32_t Round(float v) { return int32_t(std::lrintf(v)); }

// The end-of-session notice that asks the application to close: the session ends (wParam) and the
// close-application flag (lParam bit 0) is set.
bool EndsApplication(const Event& m) { return m.wParam != 0 && (m.lParam & 1) != 0; }

// The window of that native id that answers its messages with its own procedure, if any.
CWinWindow* OwnProcedureWindow(uint32_t nativeId)
{
    // A linear search over every framework window. Windows that are not CWinWindow fail the cast
    // and are skipped, and the first match wins.
    for (CWindowBase* w : gWindowList()) {
        auto* window = dynamic_cast<CWinWindow*>(w);
        if (window && window->HasOwnProcedure() && window->NativeId() == nativeId) return window;
    }
    return nullptr;
}

} // namespace

int64_t gClassWindowProc(const Event& message)
{
    // A window id of 0 marks a thread message, which no window procedure sees directly.
    if (message.window == 0) {
        if (message.message == platform::kMsgPostedCommand) {
            // wParam is narrowed to 32 bits, and with no backdrop target the command is dropped
            // and 0 is returned.
            if (gCCmdTarget* target = gGetBackdropTarget())
                (void)target->OnMessage(uint32_t(message.wParam), nullptr, message.lParam, kMessageCommand);
            return 0;
        }
        // The platform's end-of-session notice names no window: it is the main window's, and with no
        // main window yet the application still saves what it can and quits.
        if (message.message != platform::kMsgEndSession) return 0;
        // The main window's procedure saves the restart state itself in its kMsgEndSession case.
        if (auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow())) return main->WindowProc(message);
        // Without a main window the state is saved only when the notice both ends the session and
        // asks the application to close.
        if (CAppBase* app = CAppBase::Get(); app && EndsApplication(message)) (void)app->SaveRestartState(0);
        return 0;
    }
    // The splash window has a procedure of its own.
    if (CWinWindow* own = OwnProcedureWindow(message.window)) return own->WindowProc(message);
    // Every other window's messages reach the main window's procedure, and message.window still
    // names the window they came from.
    auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
    if (!main) return 0;
    return main->WindowProc(message);
}

void gPostToBackdrop(uint32_t message, int64_t value)
{
    // The command and value come back as wParam and lParam in gClassWindowProc once the loop takes
    // the message.
    platform::EventQueue::Get().PostMessage(platform::kMsgPostedCommand, message, value);
}

CWinWindow::CWinWindow() = default;

CWinWindow::~CWinWindow() = default;

// The main window's native window, not this one, picks the monitor, so every window of the program
// measures against the same area.
ScreenRect CWinWindow::WorkArea(bool wholeMonitor) const
{
    auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
    const platform::NativeWindow* near = main ? main->Native() : nullptr;
    ScreenRect r = platform::NativeWindows::Get().WorkArea(near, wholeMonitor);
    // The corners are put in order so that Width and Height are never negative; for example left
    // 100 and right 0 become 0 and 100.
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

// The root decides between the whole monitor and the work area; without a root the work area is
// used.
ScreenRect CWinWindow::AreaRule() const { return WorkArea(root && root->CoversWholeMonitor()); }

bool CWinWindow::Framed() const { return root && root->IsFramed(); }

bool CWinWindow::Create(int32_t w, int32_t h, gCString title, int32_t iconId)
{
    if (CAppBase* app = CAppBase::Get()) app->ClearModeFlag();
    const ScreenRect desktop = platform::NativeWindows::Get().DesktopRect();
    // The size is clamped only when the desktop reports a positive extent; otherwise the requested
    // size goes through unchanged.
    if (desktop.Width() > 0) w = std::min(w, desktop.Width());
    if (desktop.Height() > 0) h = std::min(h, desktop.Height());
    // The native window gets at least 1x1 pixels even for a zero or negative request.
    native_ = platform::NativeWindows::Get().Create(title.ToUtf8(), std::max(w, 1), std::max(h, 1), Framed());
    if (!native_) {
        // The object deletes itself, so after false the caller must not touch the pointer again.
        delete this;
        return false;
    }
    if (!FinishCreate(iconId)) return false;
    // A nonzero result is a failure, and Destroy then deletes this object too.
    if (SetClientSizeCentred(w, h, true)) {
        Destroy();
        return false;
    }
    // width and height hold the sizes that SetRect recorded after clamping, which may be smaller
    // than the request.
    OnSize(width, height);
    created = 1;
    return true;
}

bool CWinWindow::CreatePlaced(int32_t flags, float w, float h, float x, float y, gCString title, int32_t iconId)
{
    if (CAppBase* app = CAppBase::Get()) app->ClearModeFlag();
    if (flags & kPlaceResizable) resizable = 1;
    // The native window starts at 1x1, and SetFullScreen below gives it its real size and place.
    native_ = platform::NativeWindows::Get().Create(title.ToUtf8(), 1, 1, Framed());
    if (!native_) {
        delete this;
        return false;
    }
    if (!FinishCreate(iconId)) return false;
    if (SetFullScreen(flags, w, h, x, y, false)) {
        Destroy();
        return false;
    }
    OnSize(width, height);
    created = 1;
    return true;
}

bool CWinWindow::FinishCreate(int32_t iconId)
{
    (void)SetIcon(iconId);
    // A window made without a root shows a plain one.
    if (!root) {
        // The plain root is attached only if it was made; if gMakePlainRoot returns null the
        // window goes on without a root.
        root = gMakePlainRoot(true);
        if (root) root->AttachWindow(this);
    }
    return true;
}

int32_t CWinWindow::SetRect(int32_t x, int32_t y, int32_t w, int32_t h, bool)
{
    // An empty size returns 1 rather than kResultBadParameter and leaves width and height as they
    // were.
    if (w < 1 || h < 1) return 1;
    const ScreenRect area = AreaRule();
    const int32_t aw = area.Width();
    const int32_t ah = area.Height();
    w = std::min(w, aw);
    h = std::min(h, ah);
    // The clamped size is recorded even when there is no native window yet.
    width = w;
    height = h;
    if (!native_) return kResultBadParameter;
    // A client that fills the area in both directions loses its frame and is placed at 0,0 with
    // the area's size.
    if (w == aw && h == ah) {
        native_->SetFramed(false, false);
        return native_->SetClientRect({0, 0, aw, ah}) ? 0 : kResultBadParameter;
    }
    native_->SetFramed(Framed(), Framed() && resizable);
    // Frame borders count only for framed windows, so an unframed window has a frame rectangle
    // equal to its client rectangle.
    const platform::FrameBorders b = Framed() ? native_->GetFrameBorders() : platform::FrameBorders{};
    ScreenRect frame{x - b.left, y - b.top, x + w + b.right, y + h + b.bottom};
    auto shift = [&frame](int32_t dx, int32_t dy) {
        frame.left += dx;
        frame.right += dx;
        frame.top += dy;
        frame.bottom += dy;
    };
    // The left and top edges are pushed in first, and then the right and bottom ones. When the
    // frame is wider than the area, the right edge wins: with aw 1000 and a frame from -10 to
    // 1010, the frame moves to 0..1020 and then to -20..1000.
    if (frame.left < 0) shift(-frame.left, 0);
    if (frame.top < 0) shift(0, -frame.top);
    if (frame.right > aw) shift(aw - frame.right, 0);
    if (frame.bottom > ah) shift(0, ah - frame.bottom);
    // The client is recovered from the shifted frame, so the frame, not the client, is what stays
    // inside 0..aw and 0..ah.
    const ScreenRect client{frame.left + b.left, frame.top + b.top, frame.right - b.right, frame.bottom - b.bottom};
    return native_->SetClientRect(client) ? 0 : kResultBadParameter;
}

int32_t CWinWindow::SetClientSizeCentred(int32_t w, int32_t h, bool redraw)
{
    const ScreenRect area = AreaRule();
    // The size is halved before subtracting: an area 1920 wide and w 800 give x = 960 - 400 = 560,
    // measured from 0 rather than from area.left.
    return SetRect(area.Width() / 2 - w / 2, area.Height() / 2 - h / 2, w, h, redraw);
}

int32_t CWinWindow::SetSizeAsFraction(float fx, float fy, bool redraw)
{
    const ScreenRect area = AreaRule();
    // The product is truncated, not rounded: 0.5 of a 1366 wide area gives 683.
    return SetClientSizeCentred(int32_t(float(area.Width()) * fx), int32_t(float(area.Height()) * fy), redraw);
}

int32_t CWinWindow::Move(int32_t x, int32_t y, bool)
{
    if (!native_) return kResultBadParameter;
    const ScreenRect r = native_->GetClientRect();
    // The current client size is kept; only the client's top-left corner moves to x, y.
    return native_->SetClientRect({x, y, x + r.Width(), y + r.Height()}) ? 0 : kResultBadParameter;
}

int32_t CWinWindow::SetPositionAsFraction(float fx, float fy, bool redraw)
{
    // A negative fraction returns kResultBadParameter without moving the window.
    if (fx < 0.0f || fy < 0.0f || (fx > 1.0f && fy > 1.0f)) return kResultBadParameter;
    const ScreenRect area = AreaRule();
    return Move(int32_t(float(area.Width()) * fx), int32_t(float(area.Height()) * fy), redraw);
}

int32_t CWinWindow::Centre(bool redraw)
{
    const ScreenRect area = AreaRule();
    // The size used is the one last recorded in width and height, not the native window's current
    // size.
    return Move((area.Width() - width) / 2, (area.Height() - height) / 2, redraw);
}

gCRect CWinWindow::ComputeFrameRect(int32_t flags, float w, float h, float x, float y)
{
    // The fullScreen field is set as a side effect, and later branches may turn it on when the
    // size fills the area.
    fullScreen = (flags & kPlaceFullScreen) ? 1 : 0;
    const ScreenRect area = fullScreen && coversWholeMonitor ? WorkArea(true) : AreaRule();
    const int32_t aw = area.Width();
    const int32_t ah = area.Height();
    const gCRect whole{area.left, area.top, area.right, area.bottom};
    int32_t sw = 0;
    int32_t sh = 0;
    if (fullScreen) {
        sw = aw;
        sh = ah;
    } else if (w > -1.0f && h > -1.0f) {
        if (flags & kPlaceSizeFraction) {
            // Fractions are clamped to 0..1 and rounded: 0.5 of a height of 1080 gives 540.
            sw = Round(std::clamp(w, 0.0f, 1.0f) * float(aw));
            sh = Round(std::clamp(h, 0.0f, 1.0f) * float(ah));
        } else {
            // Pixel sizes are rounded and capped at the area, but not raised from zero or negative
            // values.
            sw = std::min(Round(w), aw);
            sh = std::min(Round(h), ah);
        }
    } else if ((aw > 0 || ah > 0) && width > 0 && height > 0) {
        // Left open: the size last applied (a window never sized fills the area).
        sw = std::min(width, aw);
        sh = std::min(height, ah);
    } else {
        // With no size given and none recorded, the window fills the area.
        fullScreen = 1;
        return whole;
    }
    // A size that reaches the area in both directions is treated as full screen, even when it was
    // not asked for.
    if (sw >= aw && sh >= ah) {
        fullScreen = 1;
        return whole;
    }
    gCPoint current{};
    // current is the root's screen origin, used by an axis whose value asks to keep the current
    // position.
    if (root) root->LocalToScreenPoint(current);
    // Per axis: centring puts start + areaSize/2 - size/2; a value of -1 keeps currentPos; a
    // non-negative value is an offset from the area's start, rounded as a fraction or truncated as
    // pixels; any other negative value gives 0. For example, x 0.25 as a fraction of an area from
    // 0 to 1920 gives 480.
    auto axis = [](bool centre, float value, bool fraction, int32_t start, int32_t areaSize, int32_t size,
                   int32_t currentPos) {
        if (centre) return start + (areaSize / 2 - size / 2);
        if (value == -1.0f) return currentPos;
        if (value >= 0.0f) return fraction ? start + Round(value * float(areaSize)) : start + int32_t(value);
        return 0;
    };
    const bool fraction = (flags & kPlacePositionFraction) != 0;
    const int32_t left = axis(flags & kPlaceCentreX, x, fraction, area.left, aw, sw, current.x);
    const int32_t top = axis(flags & kPlaceCentreY, y, fraction, area.top, ah, sh, current.y);
    return gCRect{left, top, left + sw, top + sh};
}

int32_t CWinWindow::SetFullScreen(int32_t flags, float w, float h, float x, float y, bool)
{
    const gCRect r = ComputeFrameRect(flags, w, h, x, y);
    // The size is recorded before the native check, so a window without a native window still
    // remembers the requested size.
    width = r.right - r.left;
    height = r.bottom - r.top;
    if (!native_) return kResultBadParameter;
    // Only the window system can lay a window over panels and docks; a full screen that keeps them
    // is a borderless window over the work area.
    const bool coverMonitor = fullScreen && coversWholeMonitor;
    // The native full screen state is left before the window is reframed and moved, and entered
    // again only after the client rectangle is set.
    if (!coverMonitor) native_->SetFullScreen(false);
    if (fullScreen) native_->SetFramed(false, false);
    else native_->SetFramed(Framed(), Framed() && resizable);
    if (!native_->SetClientRect({r.left, r.top, r.right, r.bottom})) return kResultBadParameter;
    if (coverMonitor) native_->SetFullScreen(true);
    OnSize(width, height);
    return 0;
}

int32_t CWinWindow::Show(bool show)
{
    if (!native_) return 0;
    native_->Show(show);
    return 0;
}

int32_t CWinWindow::SetIcon(int32_t id)
{
    if (!native_ || id < 0) return 0;
    // The icon is an image resource of the application's file; none, no icon.
    CImage* icon = CImage::CreateByID(id, nullptr, nullptr);
    if (!icon) return 0;
    void* data = nullptr;
    // Only 4-byte pixels become an icon; other formats, and a failed lock, leave the icon
    // unchanged.
    if (icon->LockAll(&data) == 0 && icon->bytesPerPixel == 4) {
        std::vector<uint32_t> packed(size_t(icon->width) * size_t(icon->height));
        // Rows are copied one by one to drop the stride's padding: width 16 with strideBytes 80
        // keeps 64 bytes of each row.
        for (int32_t y = 0; y < icon->height; ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(icon->pixels + size_t(y) * size_t(icon->strideBytes)),
                        icon->width, packed.data() + size_t(y) * size_t(icon->width));
        native_->SetIcon(packed.data(), icon->width, icon->height);
        (void)icon->UnlockAll();
    }
    delete icon;
    return 0;
}

void CWinWindow::Destroy()
{
    // With no native window there is nothing to notify, and the object simply deletes itself.
    if (!native_) {
        delete this;
        return;
    }
    platform::Event e;
    e.message = platform::kMsgDestroy;
    e.window = native_->Id();
    // The window's own procedure, whatever the main window is: this window goes.
    (void)WindowProc(e);
    OnNcDestroy();
}

void CWinWindow::OnNcDestroy()
{
    // The native window is released before the object deletes itself, and nothing may touch this
    // window afterwards.
    native_.reset();
    delete this;
}

int32_t CWinWindow::SetTitle(gCString title)
{
    if (native_) native_->SetTitle(title.ToUtf8());
    return 0;
}

void CWinWindow::GetTitle(gCString* out)
{
    *out = native_ ? gCString::FromUtf8(native_->GetTitle()) : gCString();
}

void CWinWindow::GetScreenOrigin(gCPoint* out)
{
    const ScreenRect r = native_ ? native_->GetClientRect() : ScreenRect{};
    *out = {r.left, r.top};
}

void CWinWindow::GetScreenRect(gCRect* out)
{
    const ScreenRect r = native_ ? native_->GetClientRect() : ScreenRect{};
    *out = {r.left, r.top, r.right, r.bottom};
}

bool CWinWindow::IsCursorOverWindow()
{
    return native_ && platform::NativeWindows::Get().WindowUnderCursor() == native_->Id();
}

bool CWinWindow::BeginPresent()
{
    if (!native_ || !root || !root->GetBackBuffer()) return false;
    const CImage* back = root->GetBackBuffer();
    // windowImage follows the back buffer's size, and a failed resize is reported and cancels the
    // present.
    if (int32_t rc = windowImage.Resize(back->width, back->height)) {
        gReportError(rc, nullptr);
        return false;
    }
    presenting_ = 1;
    return true;
}

void CWinWindow::ScrollWindowRect(const gCRect& rect, const gCPoint& delta)
{
    windowImage.Scroll(rect, delta);
}

void CWinWindow::PresentRect(const gCRect& rect)
{
    // Outside the present steps (a root that shows one rectangle) the copy is shown at once.
    if (!presenting_) {
        // The present runs once through BeginPresent, PresentRect and EndPresent; presenting_ is
        // set by then, so the inner call copies instead of recursing again.
        if (!BeginPresent()) return;
        PresentRect(rect);
        EndPresent();
        return;
    }
    CImage* back = root ? root->GetBackBuffer() : nullptr;
    void* data = nullptr;
    // When the back buffer is missing or cannot be locked, the rectangle is skipped without any
    // report.
    if (!back || back->LockAll(&data) != 0) return;
    windowImage.CopyFrom(back->pixels, back->width, back->height, back->strideBytes, rect);
    (void)back->UnlockAll();
}

void CWinWindow::EndPresent()
{
    presenting_ = 0;
    ShowChanged();
}

void CWinWindow::ShowChanged()
{
    // Only an area that is not empty is shown, so the probe counts a frame only when pixels
    // actually went to the native window.
    const gCRect r = windowImage.TakeChanged();
    if (native_ && r.right > r.left && r.bottom > r.top) {
        native_->Present(reinterpret_cast<const uint8_t*>(windowImage.Pixels()), windowImage.Width(),
                         windowImage.Height(), windowImage.StrideBytes(), {r.left, r.top, r.right, r.bottom});
        if (CWidgetMapProbe* probe = CWidgetMapProbe::Active()) probe->OnFrame();
    }
}

void CWinWindow::OnPaint()
{
    if (!native_) return;
    // Painting validates the window: its pending paint message goes.
    (void)platform::EventQueue::Get().Peek(platform::EventFilter::Message(platform::kMsgPaint, native_->Id()), nullptr,
                                           true);
    // The back buffer as it is, whole: painting never composites.
    if (!root || root->AreUpdatesSuspended() || !BeginPresent()) return;
    const CImage* back = root->GetBackBuffer();
    PresentRect(gCRect{0, 0, back->width, back->height});
    EndPresent();
}

void CWinWindow::RemovePendingPenButton()
{
    (void)platform::EventQueue::Get().Peek(platform::EventFilter::Message(platform::kMsgPenButton), nullptr, true);
}

void CWinWindow::MinimiseWindow()
{
    if (native_) native_->Minimise();
}

void CWinWindow::RestoreWindow()
{
    if (native_) native_->Restore();
}

const void* CWinWindow::NativeHandle() const
{
    // The numeric id is carried in the pointer's bits, so the handle must never be dereferenced.
    return native_ ? reinterpret_cast<const void*>(uintptr_t(native_->Id())) : nullptr;
}

int64_t CWinWindow::DefaultProc(const Event& m)
{
    switch (m.message) {
    case platform::kMsgClose:
        Destroy();
        return 0;
    case platform::kMsgSysKeyDown:
        // Alt+F4 closes the window.
        if (m.wParam == uint64_t(platform::kVkF4)) {
            Event close;
            close.message = platform::kMsgClose;
            close.window = m.window;
            return WindowProc(close);
        }
        return 0;
    default:
        return 0;
    }
}

int64_t CWinWindow::WindowProc(const Event& m)
{
    CAppBase* app = CAppBase::Get();
    const gCPoint at{m.x, m.y};
    switch (m.message) {
    case platform::kMsgDestroy:
        // Only the main window's destruction tells the application; other windows simply go.
        if (CAppBase::GetMainWindow() == this && app) app->OnMainWindowDestroyed();
        return 0;
    case platform::kMsgSize: {
        // The window system asks nothing before sizing: a root that wants to hear of it hears it here.
        if (notifyOnMinMax && root) {
            notifyOnMinMax = 0;
            root->OnWindowHook();
        }
        const int32_t w = m.x;
        const int32_t h = m.y;
        // A maximised window is made full screen through SetFullScreen, which calls OnSize itself;
        // nothing happens when the size already matches.
        if (m.wParam == platform::kSizeMaximised) {
            if (w != width || h != height)
                (void)SetFullScreen(kPlaceFullScreen, kPlaceOpen, kPlaceOpen, kPlaceOpen, kPlaceOpen, true);
            return 0;
        }
        // Minimising marks the program inactive and still passes the reported size to OnSize.
        if (m.wParam == platform::kSizeMinimised) gWindowActive = 0;
        OnSize(w, h);
        return 0;
    }
    case platform::kMsgPaint:
        OnPaint();
        return 0;
    case platform::kMsgClose:
        // Without an application the window closes directly; with one, it closes only when
        // OnShutdown answers kShutdownClose.
        if (app && app->OnShutdown() != kShutdownClose) return 0;
        return DefaultProc(m);
    case platform::kMsgEndSession:
        // Saves the restart painting without questions and quits.
        if (app && EndsApplication(m)) (void)app->SaveRestartState(0);
        return 0;
    case platform::kMsgDisplayChange:
        // After a display change the placement is computed again with the same full screen state,
        // but not while the window is minimised.
        if (native_ && !native_->IsMinimised())
            (void)SetFullScreen(fullScreen ? kPlaceFullScreen : 0, kPlaceOpen, kPlaceOpen, kPlaceOpen, kPlaceOpen, true);
        return 0;
    case platform::kMsgNcActivate:
        gWindowActive = m.wParam != 0 ? 1 : 0;
        if (gCTablet* tablet = app ? app->GetTabletInput() : nullptr) tablet->OnActivate(m.wParam);
        return 0;
    case platform::kMsgTabletPacket:
        if (gCTablet* tablet = app ? app->GetTabletInput() : nullptr) tablet->OnPacket(m.wParam, m.lParam);
        return 0;
    case platform::kMsgTabletInfoChange:
        if (gCTablet* tablet = app ? app->GetTabletInput() : nullptr) tablet->RefreshCursorInfo();
        return 0;
    case platform::kMsgKeyDown:
        OnKeyDown(int32_t(m.wParam));
        return 0;
    case platform::kMsgKeyUp:
        OnKeyUp(int32_t(m.wParam));
        return 0;
    case platform::kMsgChar:
        // Only the low 16 bits of wParam are passed on as the character.
        OnChar(int32_t(m.wParam & 0xFFFF));
        return 0;
    case platform::kMsgSysKeyDown:
        // Only the value 1 turns system keys into ordinary key downs; any other value keeps the
        // system key handling below.
        if (systemKeysToKeyDown == 1) {
            OnKeyDown(int32_t(m.wParam));
            return 0;
        }
        // Alt+F4 cancels a modal pane instead of closing the program.
        if (HasModalPane() && m.wParam == uint64_t(platform::kVkF4)) {
            OnChar(kKeyEscape);
            return 0;
        }
        return DefaultProc(m);
    case platform::kMsgMouseMove:
        // Signed: a drag that leaves the window to the left or top goes on with negative positions.
        OnMouseMove(at);
        return 0;
    case platform::kMsgLButtonDown:
        OnLButtonDown(at);
        return 0;
    case platform::kMsgLButtonUp: {
        OnLButtonUp(at);
        // After a left release in another window, the main window is raised above it.
        auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
        if (main && main != this && main->Native()) main->Native()->Raise();
        return 0;
    }
    case platform::kMsgRButtonDown:
        OnRButtonDown(at);
        return 0;
    case platform::kMsgRButtonUp:
        OnRButtonUp(at);
        return 0;
    case platform::kMsgMButtonDown:
        OnMButtonDown(at);
        return 0;
    case platform::kMsgMButtonUp:
        OnMButtonUp(at);
        return 0;
    case platform::kMsgMouseWheel:
        OnWheel(m);
        return 0;
    case platform::kMsgHScroll:
        // wParam 0 gives the left or up key, and any other value gives the plain horizontal or
        // vertical scroll key.
        OnChar(m.wParam == 0 ? kKeyScrollLeft : kKeyScrollHorizontal);
        return 0;
    case platform::kMsgVScroll:
        OnChar(m.wParam == 0 ? kKeyScrollUp : kKeyScrollVertical);
        return 0;
    case platform::kMsgDropFiles:
        OnDropFiles(m);
        return 0;
    default:
        return DefaultProc(m);
    }
}

void CWinWindow::OnWheel(const Event& m)
{
    int64_t delta = int64_t(m.wParam);
    // Notches that queued up meanwhile arrive as one turn.
    Event more;
    // Each queued wheel message for this window is removed and its wParam added, so several
    // notches arrive as one larger delta.
    while (platform::EventQueue::Get().Peek(platform::EventFilter::Message(platform::kMsgMouseWheel, m.window), &more,
                                            true))
        delta += int64_t(more.wParam);
    ScreenRect frame = native_ ? native_->GetClientRect() : ScreenRect{};
    // For a framed window that is not full screen, the position is measured from the frame's outer
    // top-left corner, not from the client's.
    if (native_ && Framed() && !fullScreen) {
        const platform::FrameBorders b = native_->GetFrameBorders();
        frame.left -= b.left;
        frame.top -= b.top;
    }
    // The sum is clamped to the int32 range before being passed on as the vertical wheel delta.
    const int32_t d = int32_t(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
    OnMouseWheel(gCPoint{0, d}, gCPoint{m.x - frame.left, m.y - frame.top});
}

void CWinWindow::OnDropFiles(const Event& m)
{
    gCArray<gCString> paths;
    paths.SetGrowBy(-1);
    for (const std::string& f : m.files) {
        // Collection stops at the first path that Add fails on, and the paths gathered so far are
        // still opened.
        if (paths.Add(gCString::FromUtf8(f))) break;
    }
    if (CAppBase* app = CAppBase::Get()) (void)app->OpenFiles(std::move(paths));
}

void CWinWindow::OnKeyDown(int32_t vk)
{
    CAppBase* app = CAppBase::Get();
    using namespace platform;
    switch (vk) {
    case kVkPrior: OnChar(kKeyPageUp); return;
    case kVkNext: OnChar(kKeyPageDown); return;
    case kVkEnd: OnChar(kKeyEnd); return;
    case kVkHome: OnChar(kKeyHome); return;
    case kVkLeft: OnChar(kKeyLeft); return;
    case kVkRight: OnChar(kKeyRight); return;
    case kVkUp: OnChar(kKeyUp); return;
    case kVkDown: OnChar(kKeyDown); return;
    case kVkDelete: OnChar(kKeyDelete); return;
    case kVkF4:
        // F4 with Alt down over a modal pane becomes Escape; otherwise it is the F4 key.
        if (HasModalPane() && app && app->IsAltDown()) OnChar(kKeyEscape);
        else OnChar(kKeyF4);
        return;
    default:
        break;
    }
    // Function keys map in order: F5 gives kKeyF1 + 4. F4 never reaches here because the switch
    // returns first.
    if (vk >= kVkF1 && vk <= kVkF1 + 19) {
        OnChar(kKeyF1 + (vk - kVkF1));
        return;
    }
    const bool control = app && app->IsControlDown();
    // With Control held, only the listed keys produce a character; every other key is swallowed,
    // and the Control key itself falls through.
    if (vk != kVkControl && control) {
        if (vk == kVkAdd) OnChar('+');
        else if (vk == kVkOemPlus) OnChar(app->IsShiftDown() ? '+' : '=');
        else if (vk == kVkOemMinus) OnChar('-');
        else if (vk == kVkOemGrave) OnChar('`');
        else if ((vk >= '0' && vk <= '9') || vk == kVkTab) OnChar(vk);
        return;
    }
    // With Alt held, the virtual key itself is passed on as a character, except in the range
    // kVkNumpad0 through kVkAdd; without Control or Alt, other keys produce nothing here.
    if (vk != kVkMenu && app && app->IsAltDown() && !(vk >= kVkNumpad0 && vk <= kVkAdd)) OnChar(vk);
}
