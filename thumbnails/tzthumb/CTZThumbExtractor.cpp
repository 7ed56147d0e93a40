/*
 * Serves the file manager's extraction calls: Load stores the file name, GetLocation stores the
 * wanted size, and Extract builds the bitmap from both, so those two calls must come first.
 * CreatePreviewBitmap opens the file, finds the preview chunk and decodes it under that chunk's
 * pixel budget. It fits the preview, centred, into a white bitmap of exactly the asked size and,
 * when both sides are above 63, copies the badge in. The persist interface's saving methods all
 * return E_NOTIMPL.
 */
#include "thumbnails/tzthumb/CTZThumbExtractor.h"

#include <algorithm>
#include <new>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCString.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CStreamer.h"
#include "thumbnails/preview/CPNGReader.h"
#include "thumbnails/preview/gPreviewChunk.h"
#include "thumbnails/tzthumb/gThumbBadge.h"

using namespace com;

HRESULT CTZThumbExtractor::QueryInterface(const IID& iid, void** out)
{
    if (!out) return E_POINTER;
    // IUnknown is answered with the IPersistFile base, so every query for IUnknown returns the
    // same pointer.
    if (iid == IID_IUnknown || iid == IID_IPersistFile) {
        *out = static_cast<IPersistFile*>(this);
    } else if (iid == IID_IExtractImage) {
        *out = static_cast<IExtractImage*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

uint32_t CTZThumbExtractor::AddRef() { return references_.fetch_add(1, std::memory_order_acq_rel) + 1; }

uint32_t CTZThumbExtractor::Release()
{
    // The count starts at 1. The object deletes itself when a release brings it to zero.
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT CTZThumbExtractor::GetClassID(CLSID* out)
{
    if (!out) return E_POINTER;
    *out = CLSID_CTZThumbExtractor;
    return S_OK;
}

HRESULT CTZThumbExtractor::IsDirty() { return E_NOTIMPL; }
HRESULT CTZThumbExtractor::Save(const char16_t*, int32_t) { return E_NOTIMPL; }
HRESULT CTZThumbExtractor::SaveCompleted(const char16_t*) { return E_NOTIMPL; }
HRESULT CTZThumbExtractor::GetCurFile(char16_t**) { return E_NOTIMPL; }

HRESULT CTZThumbExtractor::Load(const char16_t* fileName, uint32_t)
{
    if (!fileName) return E_INVALIDARG;
    int32_t length = 0;
    while (length < kNameCapacity && fileName[length]) ++length;
    // The name and its terminator must fit the field.
    if (length >= kNameCapacity) return E_INVALIDARG;
    // Copies length + 1 units so the terminator comes along: a 499-unit name fits, a 500-unit one
    // was refused above.
    std::copy_n(fileName, length + 1, fileName_);
    return S_OK;
}

HRESULT CTZThumbExtractor::GetLocation(char16_t*, uint32_t, uint32_t*, const SIZE* size, uint32_t, uint32_t* flags)
{
    if (size) size_ = *size;
    // Only the size is kept; the path buffer, priority and colour depth are ignored. A caller
    // asking for the async flag gets E_PENDING and is expected to call Extract later.
    return flags && (*flags & IEIFLAG_ASYNC) ? E_PENDING : S_OK;
}

HRESULT CTZThumbExtractor::Extract(HBITMAP* out)
{
    if (!out) return E_POINTER;
    // Each call makes a new bitmap and overwrites lastBitmap_ without freeing the earlier one.
    lastBitmap_ = CreatePreviewBitmap(fileName_, size_.cx, size_.cy);
    *out = lastBitmap_;
    return lastBitmap_ ? S_OK : E_FAIL;
}

HBITMAP CTZThumbExtractor::CreatePreviewBitmap(const char16_t* fileName, int32_t cx, int32_t cy)
{
    if (!fileName || !*fileName || cx < 1 || cy < 1 || int64_t(cx) * cy > CPNGReader::kFullPixelBudget) return nullptr;
    gCFile file;
    const gCFPath path(gCString(fileName), kPathKindFile, 0, 0);
    if (file.Open(&path, gCFile::kAccessRead) != kResultSuccess) return nullptr;

    PreviewChunk chunk;
    {
        CStreamer whole(&file);
        whole.reading = true;
        // The search streamer lives only in this block and is gone before the payload streamer
        // reads the file.
        if (!gFindPreview(whole, false, &chunk)) return nullptr;
    }
    HBITMAP bitmap = NewBitmap(cx, cy);
    if (!bitmap) return nullptr;
    // The bitmap is filled with opaque white first, so whatever the fitted preview does not cover
    // stays white.
    std::fill_n(bitmap->pixels, size_t(cx) * size_t(cy), 0xFFFFFFFFu);

    // Decoded straight from the file: the stream's position 0 is the payload's first byte.
    CPNGReader reader;
    if (chunk.hasBackground) reader.background = chunk.background;
    platform::CodecImage picture;
    CStreamer payload(&file);
    payload.reading = true;
    // A 9 x 9 preview passes; an 8 x 8 one is refused. On refusal the bitmap made above is freed
    // so nothing is left behind.
    if (!reader.Decode(payload, &picture, CPNGReader::PixelBudgetOf(chunk.id)) || picture.width <= kMinSide ||
        picture.height <= kMinSide || picture.width > kPreviewMaxSide || picture.height > kPreviewMaxSide) {
        FreeBitmap(bitmap);
        return nullptr;
    }
    int32_t tw = 0, th = 0;
    if (gFitPreview(picture.width, picture.height, cx, cy, &tw, &th)) {
        // Without memory for the resampling the white bitmap keeps only the badge.
        (void)reader.Place(picture, tw, th, bitmap->pixels, cx, cy, (cx - tw) / 2, (cy - th) / 2);
    }
    // The decoded picture is dropped before the badge is drawn.
    picture = platform::CodecImage{};

    // With side 18 and margin 3 the badge starts at cx - 21: for cx 64 that is column 43. It ends
    // at column 60, 3 pixels from the edge.
    if (cx > 63 && cy > 63) {
        const uint32_t* badge = gThumbBadgePixels();
        const int32_t x = cx - kThumbBadgeSide - kThumbBadgeMargin;
        const int32_t y = cy - kThumbBadgeSide - kThumbBadgeMargin;
        for (int32_t r = 0; r < kThumbBadgeSide; ++r)
            std::copy_n(badge + r * kThumbBadgeSide, kThumbBadgeSide, bitmap->pixels + size_t(y + r) * size_t(cx) + x);
    }
    return bitmap;
}

HRESULT CTZThumbExtractor::Create(const IID& iid, void** out)
{
    auto* extractor = new (std::nothrow) CTZThumbExtractor;
    if (!extractor) return E_OUTOFMEMORY;
    const HRESULT hr = extractor->QueryInterface(iid, out);
    // This drops the starting reference. If the query failed, that deletes the object; otherwise
    // the reference taken by the query is the only one left.
    extractor->Release();
    return hr;
}
