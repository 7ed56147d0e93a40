// The entry points of the thumbnail provider library and its registration.
#include <string>
#include <vector>

#include "framework/platform/SharedLibrary.h"
#include "thumbnails/com/CClassFactory.h"
#include "thumbnails/com/ComRegistry.h"
#include "thumbnails/tz3thumb64/CTZ3Thumb.h"
#include "thumbnails/tz3thumb64/TZ3Thumb64Module.h"

using namespace com;

namespace {

// The class id as its registry text has always been written (one lower-case letter).
constexpr const char* kClassText = "{A41D6C97-58E2-4C3b-9F16-0B7A25E8D3C4}";
constexpr const char* kHandlerName = "Tintora Painting Thumbnail Handler";
constexpr const char* kApprovedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// Registration and unregistration both build the class key here, so the key removed is the key
// written.
std::string ClassKey() { return std::string("CLSID\\") + kClassText; }
std::string ExtensionKey() { return ".tzp\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}"; }

// The path is looked up from the address of an exported function of this library, so it names the
// loaded library file.
std::string ModulePath() { return platform::SharedLibrary::PathOf(reinterpret_cast<const void*>(&DllRegisterServer)); }

} // namespace

std::vector<RegistryEntry> TZ3Thumb64RegistryEntries(const std::string& modulePath)
{
    // The entries are: the class name, the server path and its threading value, the extension's
    // handler key pointing at the class text, and a value in the approved list under the local
    // machine root.
    return {
        {kClassesRoot, ClassKey(), "", kHandlerName},
        {kClassesRoot, ClassKey() + "\\InProcServer32", "", modulePath},
        {kClassesRoot, ClassKey() + "\\InProcServer32", "ThreadingModel", "Apartment"},
        {kClassesRoot, ExtensionKey(), "", kClassText},
        {kLocalMachine, kApprovedKey, kClassText, kHandlerName},
    };
}

COM_EXPORT HRESULT DllCanUnloadNow() { return CanUnloadNow(); }

COM_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out)
{
    return CClassFactory::GetClassObject(clsid, CLSID_TZ3ThumbProvider, &CTZ3Thumb::Create, iid, out);
}

COM_EXPORT HRESULT DllRegisterServer()
{
    const std::string path = ModulePath();
    // With no path nothing is written, so no entry can name an empty server.
    if (path.empty()) return HResultFromError(2);
    // The thumbnailer entry is installed only after every registry entry was written.
    if (HRESULT hr = WriteRegistryEntries(TZ3Thumb64RegistryEntries(path)); Failed(hr)) return hr;
    return InstallThumbnailerEntry(ThumbnailerEntryText(path, false));
}

COM_EXPORT HRESULT DllUnregisterServer()
{
    if (HRESULT hr = RemoveRegistryKey(kClassesRoot, ClassKey()); Failed(hr)) return hr;
    if (HRESULT hr = RemoveRegistryKey(kClassesRoot, ExtensionKey()); Failed(hr)) return hr;
    // The approved list is a shared key, so only this class's value is removed from it. The first
    // failure stops the removal and leaves later entries in place.
    if (HRESULT hr = RemoveRegistryValue(kLocalMachine, kApprovedKey, kClassText); Failed(hr)) return hr;
    const std::string path = ModulePath();
    // A missing path at this point still counts as success, since the registry entries are already
    // gone.
    return path.empty() ? S_OK : RemoveThumbnailerEntry(ThumbnailerEntryText(path, false));
}
