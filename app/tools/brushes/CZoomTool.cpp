/*
 * Builds the zoom tool, a navigation tool given the zoom id.
 */
#include "app/tools/brushes/CZoomTool.h"

CZoomTool::CZoomTool() : CTransToolBase(kToolZoom) {}
