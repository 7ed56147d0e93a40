#pragma once
// The exported entry points of the thumbnail provider library.
#include <string>
#include <vector>

#include "thumbnails/com/ComRegistry.h"
#include "thumbnails/com/ComTypes.h"

COM_EXPORT com::HRESULT DllCanUnloadNow();
COM_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out);
COM_EXPORT com::HRESULT DllRegisterServer();
COM_EXPORT com::HRESULT DllUnregisterServer();

// The key table registration writes, in order, for the library at modulePath.
std::vector<com::RegistryEntry> TZ3Thumb64RegistryEntries(const std::string& modulePath);
