#include "framework/imaging/CImageBase.h"

#include <cstring>

#include "framework/core/gAlloc.h"
#include "framework/core/gResult.h"

CImageBase::CImageBase(eImageBuffer buffer) : dib(buffer == kImageDIB ? 1 : 0)
{
    SetTypeCode(kImageTypeCode);
}

CImageBase::~CImageBase()
{
    // The destructor of a base class cannot reach the overrides any more: release the buffer here.
    CImageBase::Free();
}

void CImageBase::Free()
{
    if (pixels) gFree(pixels);
    pixels = nullptr;
    allocated = 0;
}

int32_t CImageBase::SetSizePoint(const gCPoint& size) { return SetSize(size.x, size.y); }

int32_t CImageBase::SetSize(int32_t w, int32_t h)
{
    // A compressed image has no pixels to clear: its run-length copy is stale once the caller asks
    // for a blank image, so it gets fresh cleared pixels as for a new size.
    if (w != width || h != height || IsCompressed()) return Allocate(w, h);
    Clear();
    return kResultSuccess;
}

int64_t CImageBase::RowBytesFor(int32_t w) const
{
    if (w < 0) return -1;
    const int64_t packed = int64_t(bitsPerPixel / 8) * w;
    const int64_t row = dib ? ((packed + 3) & ~int64_t(3)) : packed;
    return row > INT32_MAX ? -1 : row;
}

void CImageBase::ComputeStrides()
{
    const int64_t row = RowBytesFor(width);
    strideBytes = row < 0 ? 0 : int32_t(row);
    stridePixels = bytesPerPixel > 0 ? strideBytes / bytesPerPixel : 0;
}

int32_t CImageBase::Lock(void** out, const gCPoint* at)
{
    if (out) *out = nullptr;
    if (!pixels) return kResultGenericFailure;
    ComputeStrides();
    uint8_t* p = pixels;
    if (at) p += int64_t(at->y) * strideBytes + int64_t(at->x) * bytesPerPixel;
    if (out) *out = p;
    return kResultSuccess;
}

int32_t CImageBase::LockAll(void** out) { return Lock(out, nullptr); }

int32_t CImageBase::Unlock(const gCRect*) { return kResultSuccess; }

int32_t CImageBase::UnlockAll() { return Unlock(nullptr); }

void CImageBase::Clear()
{
    if (!pixels) return;
    ComputeStrides();
    std::memset(pixels, 0, size_t(int64_t(height) * strideBytes));
}

int32_t CImageBase::Compress() { return kResultSuccess; }

int32_t CImageBase::IsCompressed() const { return 0; }

int32_t CImageBase::Decompress() { return kResultSuccess; }

int32_t CImageBase::AllocateBuffer(int32_t w, int32_t h, bool zeroed)
{
    // Sizes come from files and resources: every product is taken in 64 bits and bounded before
    // anything is allocated.
    const int64_t row = RowBytesFor(w);
    if (row < 0 || h < 0) return kResultBadParameter;
    const int64_t total = row * int64_t(h);
    CImageBase::Free();
    bytesPerPixel = bitsPerPixel / 8;
    width = w;
    height = h;
    if (total > kImageMaxBytes) return kResultNoMemory;
    pixels = static_cast<uint8_t*>(zeroed ? gAllocZeroed(size_t(total)) : gAlloc(size_t(total)));
    if (!pixels) return kResultNoMemory;
    return kResultSuccess;
}

int32_t CImageBase::Allocate(int32_t w, int32_t h)
{
    if (dib) return AllocateDIB(w, h);
    if (RowBytesFor(w) < 0 || h < 0) return kResultBadParameter;
    Free();
    // Zeroed as allocated: fresh pages from the system are not cleared again.
    const int32_t result = AllocateBuffer(w, h, true);
    if (result != kResultSuccess) return result;
    ComputeStrides();
    allocated = 1;
    return kResultSuccess;
}

int32_t CImageBase::AllocateDIB(int32_t w, int32_t h)
{
    if (RowBytesFor(w) < 0 || h < 0) return kResultBadParameter;
    Free();
    dib = 1;
    const int32_t result = AllocateBuffer(w, h, true);
    if (result != kResultSuccess) {
        Free();
        return result;
    }
    allocated = 1;
    ComputeStrides();
    return kResultSuccess;
}

void CImageBase::GetRect(gCRect* out) const
{
    if (out) *out = gCRect{0, 0, width, height};
}

void CImageBase::GetOrigin(gCPoint* out) const
{
    if (out) *out = origin;
}
