// The entry points of the thumbnail extractor library and its registration.
#include "thumbnails/tzthumb/TZThumbModule.h"

#include "framework/platform/SharedLibrary.h"
#include "thumbnails/com/CClassFactory.h"
#include "thumbnails/tzthumb/CTZThumbExtractor.h"

using namespace com;

namespace {

constexpr const char* kClassText = "{5E0C7A31-9B4D-4f2A-8C61-2D7E93B4A5F0}";
constexpr const char* kClassName = "Extractor Class";
constexpr const char* kProgId = "TZThumb.Extractor.1";
constexpr const char* kIndependentProgId = "TZThumb.Extractor";
constexpr const char* kTypeLibText = "{C3A86E12-7D55-4B19-A0E4-6F1B28D9C347}";
// The handler key under the extension. Unregistration removes only this subkey.
constexpr const char* kExtensionKey = ".tzp\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";

std::string ClassKey() { return std::string("CLSID\\") + kClassText; }

// The path comes from the address of an exported function in this library, so it names the loaded
// library file.
std::string ModulePath() { return platform::SharedLibrary::PathOf(reinterpret_cast<const void*>(&DllRegisterServer)); }

} // namespace

std::vector<RegistryEntry> TZThumbRegistryEntries(const std::string& modulePath)
{
    const std::string cls = ClassKey();
    // Each ProgID points to the class text, and the version-independent one names the versioned
    // one under CurVer. The class key points back to both ProgIDs, so lookups work either way. The
    // server path sits under InprocServer32 with apartment threading.
    return {
        {kClassesRoot, kProgId, "", kClassName},
        {kClassesRoot, std::string(kProgId) + "\\CLSID", "", kClassText},
        {kClassesRoot, kIndependentProgId, "", kClassName},
        {kClassesRoot, std::string(kIndependentProgId) + "\\CLSID", "", kClassText},
        {kClassesRoot, std::string(kIndependentProgId) + "\\CurVer", "", kProgId},
        {kClassesRoot, cls, "", kClassName},
        {kClassesRoot, cls + "\\ProgID", "", kProgId},
        {kClassesRoot, cls + "\\VersionIndependentProgID", "", kIndependentProgId},
        {kClassesRoot, cls + "\\InprocServer32", "", modulePath},
        {kClassesRoot, cls + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClassesRoot, cls + "\\TypeLib", "", kTypeLibText},
        {kClassesRoot, kExtensionKey, "", kClassText},
    };
}

COM_EXPORT HRESULT DllCanUnloadNow() { return CanUnloadNow(); }

COM_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out)
{
    // Only the extractor's class id is served, with Create as the creator.
    return CClassFactory::GetClassObject(clsid, CLSID_CTZThumbExtractor, &CTZThumbExtractor::Create, iid, out);
}

COM_EXPORT HRESULT DllRegisterServer()
{
    const std::string path = ModulePath();
    // With no path nothing is written.
    if (path.empty()) return HResultFromError(2);
    if (HRESULT hr = WriteRegistryEntries(TZThumbRegistryEntries(path)); Failed(hr)) return hr;
    // This library passes true, while the provider library passes false. The entry is installed
    // only after every registry entry was written.
    return InstallThumbnailerEntry(ThumbnailerEntryText(path, true));
}

COM_EXPORT HRESULT DllUnregisterServer()
{
    // The class key goes whole; the ".tzp" key stays, only the handler's subkey goes.
    for (const std::string& key : {ClassKey(), std::string(kProgId), std::string(kIndependentProgId),
                                   std::string(kExtensionKey)}) {
        // Keys go in list order: the class key, both ProgIDs, then the handler subkey. The first
        // failure ends the loop, so the thumbnailer entry stays installed.
        if (HRESULT hr = RemoveRegistryKey(kClassesRoot, key); Failed(hr)) return hr;
    }
    const std::string path = ModulePath();
    // A missing path at this point counts as success, because the keys are already removed.
    return path.empty() ? S_OK : RemoveThumbnailerEntry(ThumbnailerEntryText(path, true));
}
