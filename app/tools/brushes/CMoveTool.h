#pragma once
// CMoveTool: the move tool; a navigation tool that differs from the others only in its id.
#include "app/tools/brushes/CTransToolBase.h"

class CMoveTool : public CTransToolBase {
public:
    CMoveTool();
};
