#pragma once
// CRotateTool: the rotate tool; a navigation tool that differs from the others only in its id.
#include "app/tools/brushes/CTransToolBase.h"

class CRotateTool : public CTransToolBase {
public:
    CRotateTool();
};
