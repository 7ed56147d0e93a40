#include "thumbnails/tz3thumb64/CTZ3Thumb.h"

#include <algorithm>
#include <memory>
#include <new>

#include "framework/core/gPaintingFormat.h"
#include "thumbnails/com/CComCodecStream.h"
#include "thumbnails/preview/CPNGReader.h"
#include "thumbnails/preview/gPreviewChunk.h"

using namespace com;

CTZ3Thumb::~CTZ3Thumb()
{
    if (stream_) stream_->Release();
}

HRESULT CTZ3Thumb::QueryInterface(const IID& iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IInitializeWithStream) {
        *out = static_cast<IInitializeWithStream*>(this);
    } else if (iid == IID_IThumbnailProvider) {
        *out = static_cast<IThumbnailProvider*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

uint32_t CTZ3Thumb::AddRef() { return references_.fetch_add(1, std::memory_order_acq_rel) + 1; }

uint32_t CTZ3Thumb::Release()
{
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT CTZ3Thumb::Initialize(IStream* stream, uint32_t)
{
    if (stream_) return E_UNEXPECTED;
    if (!stream) return E_INVALIDARG;
    IStream* held = nullptr;
    const HRESULT hr = stream->QueryInterface(IID_IStream, reinterpret_cast<void**>(&held));
    if (Succeeded(hr)) stream_ = held;
    return hr;
}

HRESULT CTZ3Thumb::GetThumbnail(uint32_t size, HBITMAP* out, WTS_ALPHATYPE* alpha)
{
    if (alpha) *alpha = WTSAT_RGB;
    if (!out) return E_POINTER;
    if (!stream_ || size < 1 || size > uint32_t(kPreviewMaxSide)) return E_FAIL;
    const int32_t box = int32_t(size);

    // Read from where the stream stands: a stream just handed over stands at its start.
    CComCodecStream file(stream_);
    PreviewChunk chunk;
    if (!gFindPreview(file, size > kPreviewLimit, &chunk)) return E_FAIL;

    CPNGReader reader;
    if (chunk.hasBackground) reader.SetBackground(chunk.background);
    platform::CodecImage picture;
    {
        // The picture's size from its header before the payload is copied: a file cannot make the
        // copy or the decoder ask for more than the chunk's pixel budget allows.
        int64_t budget = CPNGReader::PixelBudgetOf(chunk.id);
        int32_t w = 0, h = 0;
        bool sized = false;
        {
            CComCodecStream payloadHead(stream_);
            sized = CPNGReader::ReadSize(payloadHead, &w, &h);
        }
        // A full painting past its budget is not decoded: the file's own preview stands in for it,
        // so that a painting of any size still gets a thumbnail.
        if (sized && chunk.id == kChunkFullComposite && int64_t(w) * int64_t(h) > budget) {
            if (!gFindPreview(file, false, &chunk)) return E_FAIL;
            budget = CPNGReader::PixelBudgetOf(chunk.id);
            CComCodecStream payloadHead(stream_);
            sized = CPNGReader::ReadSize(payloadHead, &w, &h);
        }
        if (!sized || int64_t(w) * int64_t(h) > budget) return E_FAIL;
        std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size_t(chunk.size)]);
        if (!copy || file.Read(copy.get(), chunk.size) != chunk.size) return E_FAIL;
        platform::MemoryCodecStream memory(copy.get(), chunk.size);
        if (!reader.Decode(memory, &picture, budget)) return E_FAIL;
    }
    if (picture.width <= kMinSide || picture.height <= kMinSide || picture.width > kPreviewMaxSide ||
        picture.height > kPreviewMaxSide) {
        return E_FAIL;
    }

    int32_t tw = 0, th = 0;
    if (!gFitPreview(picture.width, picture.height, box, box, &tw, &th)) return E_FAIL;
    const int32_t bw = std::max(tw, kMinSide);
    const int32_t bh = std::max(th, kMinSide);
    HBITMAP bitmap = NewBitmap(bw, bh);
    if (!bitmap) return E_FAIL;
    std::fill_n(bitmap->pixels, size_t(bw) * size_t(bh), 0xFFFFFFFFu);
    // Without memory for the resampling the white bitmap stays as it is.
    (void)reader.Place(picture, tw, th, bitmap->pixels, bw, bh, (bw - tw) >> 1, (bh - th) >> 1);
    *out = bitmap;
    return S_OK;
}

HRESULT CTZ3Thumb::Create(const IID& iid, void** out)
{
    auto* thumb = new (std::nothrow) CTZ3Thumb;
    if (!thumb) return E_OUTOFMEMORY;
    const HRESULT hr = thumb->QueryInterface(iid, out);
    thumb->Release();
    return hr;
}
