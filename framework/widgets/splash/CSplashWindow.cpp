#include "framework/widgets/splash/CSplashWindow.h"

#include <new>

#include "framework/shell/CAppBase.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/splash/CSplashScreen.h"

CSplashWindow* gSplashWindow = nullptr;

CSplashWindow::CSplashWindow() = default;

CSplashWindow::~CSplashWindow() { DestroyRoot(); }

void CSplashWindow::OnChar(int32_t code)
{
    auto* screen = dynamic_cast<CSplashScreen*>(root);
    if (!screen) return;
    CWidget* handler = nullptr;
    Report(screen->OnSplashKey(&handler, code));
}

void CSplashWindow::DestroyRoot()
{
    if (CWindowRoot* old = root) {
        root = nullptr;
        if (auto* screen = dynamic_cast<CSplashScreen*>(old)) screen->splashWindow = nullptr;
        old->OnDetach();
        delete old;
    }
    if (gSplashWindow == this) gSplashWindow = nullptr;
}

bool CSplashWindow::CreateSplash(gCRect rect, gCString title)
{
    if (CAppBase* app = CAppBase::Get()) app->ClearModeFlag();
    // An unframed stand-in root until the screen comes: the window is made without caption and borders.
    if (!root) {
        auto* plain = new CBackdrop();
        if (!plain) {
            delete this;
            return false;
        }
        plain->framed = kBackdropUnframed;
        plain->AttachWindow(this);
        root = plain;
    }
    if (!Create(rect.right - rect.left, rect.bottom - rect.top, std::move(title), -1)) return false;
    if (Move(rect.left, rect.top, false) != 0) {
        Destroy();
        return false;
    }
    return true;
}

bool CSplashWindow::HasOwnProcedure() const { return gSplashWindow == this; }

int64_t CSplashWindow::WindowProc(const platform::Event& message)
{
    if (message.message == platform::kMsgDestroy) return 0;
    // The splash goes only when its owner closes it: a close request (Alt+F4, the window manager's
    // close button) would free the screen that the owner still holds.
    if (message.message == platform::kMsgClose) return 0;
    return CWinWindow::WindowProc(message);
}
