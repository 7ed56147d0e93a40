/*
 * Default image loading for layer stack owners, passed straight to the framework's image functions
 * with null extra arguments.
 */
#include "app/paint/CLayerStackOwner.h"

#include "framework/core/gCBasePath.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gImageFile.h"

CImage8* CLayerStackOwner::GetImage8Resource(int32_t id)
{
    return gGetImage8Resource(id, nullptr, nullptr);
}

int32_t CLayerStackOwner::LoadRelativeImage(const gCString& relativePath, CImage8* image)
{
    return gLoadImageFromRelativeFile(gCFRelative(relativePath, kPathBaseProgram), image, nullptr);
}
