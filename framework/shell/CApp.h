#pragma once
// CApp: the application class the program derives its own from.
#include "framework/shell/CAppWin.h"

class CApp : public CAppWin {
public:
    CApp() = default;
    ~CApp() override = default;
};
