#pragma once
// CZoomTool: the zoom tool; a navigation tool that differs from the others only in its id.
#include "app/tools/brushes/CTransToolBase.h"

class CZoomTool : public CTransToolBase {
public:
    CZoomTool();
};
