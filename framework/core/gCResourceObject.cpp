#include "framework/core/gCResourceObject.h"

gCResourceObject::~gCResourceObject() = default;

float gCResourceObject::GetVersion() const
{
    return 0.7f;
}
