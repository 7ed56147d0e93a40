// The thumbnail extractor over untrusted painting files, from a file as the host drives it: the bytes
// are written to a file, whose name the extractor is given; it is asked for a size (with the badge and
// without) and extracts, reading the file through the framework's file stream and its codec adapter.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/gCString.h"
#include "thumbnails/tzthumb/CTZThumbExtractor.h"

using namespace com;

namespace {

// The input's file, one per fuzzing process, in the folder the process runs in.
const std::string& InputPath()
{
    static const std::string path = "tz-extractor-fuzz-" + std::to_string(::getpid()) + ".tzp";
    return path;
}

bool WriteInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 24) || !WriteInput(data, size)) return 0;
    const gCString name = gCString::FromUtf8(InputPath());
    IPersistFile* persist = nullptr;
    if (Failed(CTZThumbExtractor::Create(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) return 0;
    IExtractImage* extract = nullptr;
    if (Succeeded(persist->Load(name.Text(), 0)) &&
        Succeeded(persist->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract)))) {
        for (const SIZE box : {SIZE{96, 96}, SIZE{63, 120}}) {
            uint32_t priority = 0, flags = 0;
            char16_t location[1] = {};
            HBITMAP bitmap = nullptr;
            if (Succeeded(extract->GetLocation(location, 1, &priority, &box, 32, &flags)) &&
                Succeeded(extract->Extract(&bitmap))) {
                FreeBitmap(bitmap);
            }
        }
        extract->Release();
    }
    persist->Release();
    std::remove(InputPath().c_str());
    return 0;
}
