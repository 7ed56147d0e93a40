/*
 * Each guard saves a piece of application state and changes it when constructed, then restores
 * from what it saved when destroyed. Without an application at construction, the saved defaults
 * decide the restore.
 */
#include "framework/shell/gCAppGuards.h"

#include "framework/shell/CAppBase.h"

gCHeartbeatPause::gCHeartbeatPause()
{
    if (CAppBase* app = CAppBase::Get()) {
        saved_ = app->heartbeatEnabled;
        app->ClearModeFlag();
    }
}

gCHeartbeatPause::~gCHeartbeatPause()
{
    CAppBase* app = CAppBase::Get();
    // Only a saved value of exactly 1 turns the flag back on, so a pause never enables a heartbeat
    // that was off.
    if (app && saved_ == 1) app->SetModeFlag();
}

gCSystemCursorGuard::gCSystemCursorGuard()
{
    if (CAppBase* app = CAppBase::Get()) {
        savedSystem_ = app->systemCursorShown;
        app->ShowSystemCursor();
    }
}

gCSystemCursorGuard::~gCSystemCursorGuard()
{
    CAppBase* app = CAppBase::Get();
    if (app && !savedSystem_) app->HideSystemCursor();
}

gCCursorGuard::gCCursorGuard()
{
    if (CAppBase* app = CAppBase::Get()) {
        savedSystem_ = app->systemCursorShown;
        savedWidget_ = app->IsWidgetCursorShown();
        app->HideAllCursors();
    }
}

gCCursorGuard::~gCCursorGuard()
{
    CAppBase* app = CAppBase::Get();
    if (!app) return;
    // The system pointer wins; the widget cursor returns only when the system pointer was hidden.
    if (savedSystem_) app->ShowSystemCursor();
    else if (savedWidget_) app->ShowWidgetCursor();
}
