/*
 * Builds the move tool by passing kToolMove to CTransToolBase as its id.
 */
#include "app/tools/brushes/CMoveTool.h"

CMoveTool::CMoveTool() : CTransToolBase(kToolMove) {}
