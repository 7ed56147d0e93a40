/*
 * Runs one thumbnailer request from its command line. Parse turns the arguments into a
 * HostRequest, and Library loads the provider or extractor library by full path. The run then
 * takes one of two paths: the library's registration entry followed by the user's file-type step,
 * or a thumbnail written as PNG. The two thumbnail routes reach the library's class factory
 * differently: the provider is handed an open stream, the extractor a path. Held releases each
 * interface at scope end, so every early return gives back what it obtained.
 */
#include "thumbnails/host/gThumbnailHost.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SharedLibrary.h"
#include "thumbnails/com/CComStream.h"
#include "thumbnails/com/ComFiles.h"
#include "thumbnails/com/ComRegistry.h"
#include "thumbnails/com/ComTypes.h"
#include "thumbnails/host/gMimePackage.h"

using namespace com;

namespace {

constexpr const char* kUsage =
    "usage: tintora-thumbnailer [-s size] [--extractor] input output.png | --register [--extractor] | "
    "--unregister [--extractor]";

// One parsed command line: input and output are set only for kThumbnail, and size keeps
// kHostDefaultSize unless -s gives one.
struct HostRequest {
    enum Action : int32_t { kThumbnail, kRegister, kUnregister };
    Action action = kThumbnail;
    bool extractor = false;
    int32_t size = kHostDefaultSize;
    std::string input;
    std::string output;
};

// Only plain decimal digits pass, so signs, spaces and an empty string fail. The six-digit cap
// keeps v below 1000000, inside int32_t, before the range check. For example "0128" gives 128,
// while "0" and "5000" are refused.
bool ParseSize(const std::string& text, int32_t* size)
{
    if (text.empty() || text.size() > 6) return false;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kHostMaxSize) return false;
    *size = v;
    return true;
}

bool Parse(const std::vector<std::string>& args, HostRequest* request, std::string* error)
{
    std::vector<std::string> files;
    // Options may stand anywhere among the files, and -s consumes the next argument. So "a.tz -s
    // 256 b.png" gives size 256, input a.tz and output b.png. A lone "-" counts as a file,
    // --extractor may repeat, and a second --register or --unregister is refused.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-s") {
            if (i + 1 == args.size() || !ParseSize(args[++i], &request->size)) {
                *error = "the size after -s must be a number from 1 to " + std::to_string(kHostMaxSize);
                return false;
            }
        } else if (a == "--extractor") {
            request->extractor = true;
        } else if (a == "--register" || a == "--unregister") {
            if (request->action != HostRequest::kThumbnail) {
                *error = "--register and --unregister exclude each other";
                return false;
            }
            request->action = a == "--register" ? HostRequest::kRegister : HostRequest::kUnregister;
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else {
            files.push_back(a);
        }
    }
    // A thumbnail needs exactly two files, and register or unregister needs none; any other count
    // fails before request->input is set.
    const size_t wanted = request->action == HostRequest::kThumbnail ? 2 : 0;
    if (files.size() != wanted) {
        *error = wanted ? "an input file and an output file are needed" : "--register and --unregister take no files";
        return false;
    }
    if (wanted) {
        request->input = files[0];
        request->output = files[1];
    }
    return true;
}

// A library's entry points, loaded for one run.
struct Library {
    platform::SharedLibrary module;
    DllGetClassObjectFn getClassObject = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllUnregisterServerFn unregisterServer = nullptr;

    // All three entry points are required whatever the action, so a library without the
    // registration functions is refused even for a thumbnail run.
    bool Load(const std::string& path, std::string* error)
    {
        std::string why;
        if (!module.Open(path, &why)) {
            *error = "cannot load " + path + ": " + why;
            return false;
        }
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(module.Symbol("DllGetClassObject"));
        registerServer = reinterpret_cast<DllRegisterServerFn>(module.Symbol("DllRegisterServer"));
        unregisterServer = reinterpret_cast<DllUnregisterServerFn>(module.Symbol("DllUnregisterServer"));
        if (!getClassObject || !registerServer || !unregisterServer) {
            *error = path + " lacks the thumbnail entry points";
            return false;
        }
        return true;
    }
};

// Releases an interface pointer at the end of a scope.
template <class T>
struct Held {
    T* p = nullptr;
    ~Held()
    {
        // p stays null when the call meant to fill it fails, so nothing is released then.
        if (p) p->Release();
    }
    // Gives the address of p to an interface call that expects void**.
    void** Out() { return reinterpret_cast<void**>(&p); }
};

std::string HexResult(HRESULT hr)
{
    // Sixteen bytes hold "0x", eight hex digits and the terminator, so the text is never cut; the
    // HRESULT prints as its unsigned bit pattern.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
    return text;
}

HRESULT MakeObject(Library& library, const CLSID& clsid, const IID& iid, void** out)
{
    Held<IClassFactory> factory;
    // The factory is released when MakeObject returns, after CreateInstance has put the object in
    // *out.
    if (HRESULT hr = library.getClassObject(clsid, IID_IClassFactory, factory.Out()); Failed(hr)) return hr;
    return factory.p->CreateInstance(nullptr, iid, out);
}

HRESULT ProviderThumbnail(Library& library, const std::string& input, int32_t size, HBITMAP* out)
{
    auto file = std::make_unique<gCFile>();
    const gCFPath path(gCString::FromUtf8(input), kPathKindFile, 0, 0);
    // An unopenable file returns the HResultFromError(2) value, which gRunThumbnailHost reports as
    // unreadable rather than as no thumbnail.
    if (file->Open(&path, gCFile::kAccessRead) != kResultSuccess) return HResultFromError(2);
    Held<IStream> stream;
    // Held calls Release on the new stream when the function returns.
    stream.p = new CComStream(std::move(file));
    Held<IInitializeWithStream> init;
    if (HRESULT hr = MakeObject(library, CLSID_TZ3ThumbProvider, IID_IInitializeWithStream, init.Out()); Failed(hr))
        return hr;
    if (HRESULT hr = init.p->Initialize(stream.p, 0); Failed(hr)) return hr;
    Held<IThumbnailProvider> provider;
    if (HRESULT hr = init.p->QueryInterface(IID_IThumbnailProvider, provider.Out()); Failed(hr)) return hr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    // The object was initialised with the stream before being asked for the provider interface;
    // the alpha type it reports is not used.
    return provider.p->GetThumbnail(uint32_t(size), out, &alpha);
}

HRESULT ExtractorThumbnail(Library& library, const std::string& input, int32_t size, HBITMAP* out)
{
    Held<IPersistFile> persist;
    if (HRESULT hr = MakeObject(library, CLSID_CTZThumbExtractor, IID_IPersistFile, persist.Out()); Failed(hr))
        return hr;
    std::error_code error;
    // The extractor gets an absolute path where one can be formed, and the argument as given when
    // std::filesystem::absolute fails.
    const std::string absolute = std::filesystem::absolute(input, error).string();
    const gCString name = gCString::FromUtf8(error ? input : absolute);
    if (HRESULT hr = persist.p->Load(name.Text(), 0); Failed(hr)) return hr;
    Held<IExtractImage> extract;
    if (HRESULT hr = persist.p->QueryInterface(IID_IExtractImage, extract.Out()); Failed(hr)) return hr;
    const SIZE box{size, size};
    uint32_t priority = 0;
    uint32_t flags = 0;
    // The location text is not read afterwards, so a one-character buffer is passed. GetLocation
    // receives the square size x size box and a depth of 32 before Extract fills *out.
    char16_t location[1] = {};
    if (HRESULT hr = extract.p->GetLocation(location, 1, &priority, &box, 32, &flags); Failed(hr)) return hr;
    return extract.p->Extract(out);
}

// Encodes the bitmap as PNG and puts it at path whole, through a new file beside it.
bool WritePng(const ThumbBitmap& bitmap, const std::string& path)
{
    // No built-in PNG codec, or a failed encode, means no output; rows are read as packed, four
    // bytes a pixel, with no padding.
    const platform::ImageCodecInfo* png = platform::BuiltinImageCodecs::ByDescription("PNG");
    if (!png) return false;
    platform::PixelView view;
    view.width = bitmap.width;
    view.height = bitmap.height;
    view.strideBytes = bitmap.width * 4;
    view.format = platform::PixelFormat::kArgb32;
    view.pixels = reinterpret_cast<const uint8_t*>(bitmap.pixels);
    platform::MemoryCodecStream encoded;
    if (platform::ImageCodecs::Get().Encode(encoded, png->clsid, view, platform::EncodeOptions{}) != platform::kCodecOk)
        return false;
    return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(encoded.bytes.data()),
                                                 encoded.bytes.size()));
}

// After the library's registration: the file type for the user, so a file manager knows painting files
// and asks for their thumbnails. A database that cannot be refreshed is told, not fatal.
int32_t RegisterFileType(std::string* message)
{
    // A package that cannot be written fails the run, even though the library's own registration
    // has already succeeded and stays in place.
    if (!gInstallMimePackage()) {
        *message = "the file type cannot be written to " + gUserMimeFolder() + "packages/" + kMimePackageName;
        return kHostFailed;
    }
    std::string why;
    if (!gRefreshMimeDatabase(&why)) *message = "the file type is installed, but " + why;
    return kHostDone;
}

// After the library's unregistration: the file type goes with the last thumbnail entry (the other
// library's may still be registered).
int32_t UnregisterFileType(std::string* message)
{
    const std::string folder = ThumbnailerFolder();
    // An entry file still present means a library is still registered, so the file type stays and
    // nothing is refreshed. An unknown folder skips this test.
    if (!folder.empty() && platform::Shell::Get().PathExists(folder + kThumbnailerEntryName)) return kHostDone;
    bool removed = false;
    if (!gRemoveMimePackage(&removed)) {
        *message = "the file type cannot be removed from " + gUserMimeFolder() + "packages/";
        return kHostFailed;
    }
    std::string why;
    // The database is rebuilt only when a package was actually removed, so a run with nothing to
    // remove starts no updater.
    if (removed && !gRefreshMimeDatabase(&why)) *message = "the file type is removed, but " + why;
    return kHostDone;
}

} // namespace

int32_t gRunThumbnailHost(const std::vector<std::string>& args, const std::string& libraryFolder, std::string* error)
{
    HostRequest request;
    std::string why;
    if (!Parse(args, &request, &why)) {
        *error = why + "; " + kUsage;
        return kHostBadArguments;
    }
    // The libraries come from beside the host, named by a full path: never from the current folder
    // nor the loader's search path.
    if (libraryFolder.empty() || libraryFolder.front() != '/') {
        *error = "the folder of the thumbnail libraries is unknown";
        return kHostNoLibrary;
    }
    Library library;
    // The library name is appended directly, so libraryFolder must already end in '/'.
    if (!library.Load(libraryFolder + (request.extractor ? kExtractorLibrary : kProviderLibrary), error))
        return kHostNoLibrary;

    if (request.action != HostRequest::kThumbnail) {
        const bool registering = request.action == HostRequest::kRegister;
        // The library's own entry runs first; the user's file-type step follows only on its
        // success.
        const HRESULT hr = registering ? library.registerServer() : library.unregisterServer();
        if (Failed(hr)) {
            *error = std::string(registering ? "registration" : "unregistration") + " failed: " + HexResult(hr);
            return kHostFailed;
        }
        return registering ? RegisterFileType(error) : UnregisterFileType(error);
    }

    // The output replaces whatever stands at its name: never the painting itself, under any name.
    std::error_code same;
    // equivalent reports an error, and so no match, when the output does not exist yet, so a new
    // output name passes. Only an existing path naming the same file as the input is refused.
    if (std::filesystem::equivalent(request.input, request.output, same) && !same) {
        *error = request.output + ": is the input file itself; the thumbnail needs an output file of its own";
        return kHostBadArguments;
    }

    HBITMAP bitmap = nullptr;
    const HRESULT hr = request.extractor ? ExtractorThumbnail(library, request.input, request.size, &bitmap)
                                         : ProviderThumbnail(library, request.input, request.size, &bitmap);
    // This is tested before the general failure check so that a file that cannot be opened gets
    // its own message.
    if (hr == HResultFromError(2)) {
        *error = request.input + ": cannot be read";
        return kHostFailed;
    }
    if (Failed(hr) || !bitmap) {
        *error = request.input + ": no thumbnail (not a painting file, or its preview cannot be read)";
        return kHostFailed;
    }
    // The result is kept so that the bitmap is freed on both the success and the failure path.
    const bool written = WritePng(*bitmap, request.output);
    FreeBitmap(bitmap);
    if (!written) {
        *error = request.output + ": cannot be written";
        return kHostFailed;
    }
    return kHostDone;
}
