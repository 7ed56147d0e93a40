/*
 * Builds the rotate tool by passing its id to CTransToolBase.
 */
#include "app/tools/brushes/CRotateTool.h"

CRotateTool::CRotateTool() : CTransToolBase(kToolRotate) {}
