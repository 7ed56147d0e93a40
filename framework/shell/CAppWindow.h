#pragma once
// CAppWindow: the type of the application's main window. It adds nothing to CWinWindow; the splash
// window derives from it.
#include "framework/shell/CWinWindow.h"

class CAppWindow : public CWinWindow {
public:
    CAppWindow() = default;
    ~CAppWindow() override = default;
};
