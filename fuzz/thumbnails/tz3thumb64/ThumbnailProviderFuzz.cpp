// The thumbnail provider over untrusted painting files, as the host drives it: the bytes behind the
// object model's stream (a memory file in the stream wrapper), the provider made by its creator and
// initialised with the stream, then a small request (the preview), a large one (the full painting
// where the file has one) and a second request on the same object, which reads on from where the
// first left the stream.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/core/gCMemFile.h"
#include "thumbnails/com/CComStream.h"
#include "thumbnails/tz3thumb64/CTZ3Thumb.h"

using namespace com;

namespace {

IStream* StreamOver(const uint8_t* data, size_t size)
{
    auto memory = std::make_unique<gCMemFile>();
    if (size > 0 && memory->WriteBytes(data, uint32_t(size)) != 0) return nullptr;
    if (memory->Rewind() != 0) return nullptr;
    return new CComStream(std::move(memory));
}

void Thumbnails(const uint8_t* data, size_t size, uint32_t first, uint32_t second)
{
    IStream* stream = StreamOver(data, size);
    if (!stream) return;
    IInitializeWithStream* init = nullptr;
    if (Succeeded(CTZ3Thumb::Create(IID_IInitializeWithStream, reinterpret_cast<void**>(&init)))) {
        IThumbnailProvider* provider = nullptr;
        if (Succeeded(init->Initialize(stream, 0)) &&
            Succeeded(init->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)))) {
            for (const uint32_t request : {first, second}) {
                HBITMAP bitmap = nullptr;
                WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
                if (Succeeded(provider->GetThumbnail(request, &bitmap, &alpha))) FreeBitmap(bitmap);
            }
            provider->Release();
        }
        init->Release();
    }
    stream->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 24)) return 0;
    Thumbnails(data, size, 96, 7);
    Thumbnails(data, size, 300, 256);
    return 0;
}
