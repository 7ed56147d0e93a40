// The dab path: the smooth curve through the stored input points, cut into path points one dab
// spacing apart.
#include "app/tools/engine/CToolBase.h"

int32_t CToolBase::PrepareSegment(CToolCanvas*)
{
    return 0;
}
