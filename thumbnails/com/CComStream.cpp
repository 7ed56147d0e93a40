/*
 * Serves IStream calls from an owned gCStream and maps framework failures to E_FAIL. A null
 * gCStream acts as an empty stream: Read, Write and Seek succeed and do nothing. Only reading,
 * writing, seeking and Stat do work; the other methods answer E_NOTIMPL. The object deletes itself
 * when Release brings its count to zero.
 */
#include "thumbnails/com/CComStream.h"

#include <algorithm>

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"

namespace com {

CComStream::CComStream(std::unique_ptr<gCStream> stream) : stream_(std::move(stream)) {}

CComStream::~CComStream() = default;

HRESULT CComStream::QueryInterface(const IID& iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t CComStream::AddRef() { return references_.fetch_add(1, std::memory_order_acq_rel) + 1; }

uint32_t CComStream::Release()
{
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT CComStream::Read(void* destination, uint32_t count, uint32_t* read)
{
    if (read) *read = 0;
    if (!stream_) return S_OK;
    const int64_t before = stream_->GetPosition();
    if (before < 0) return E_FAIL;
    // Asks only for the bytes left before the end: at position 90 of 100 with count 50, take is
    // 10.
    const uint32_t take = uint32_t(std::clamp<int64_t>(stream_->GetLength() - before, 0, count));
    if (take && stream_->ReadBytes(destination, take) != kResultSuccess) return E_FAIL;
    // The count reported is how far the position actually moved, not the size that was asked for.
    if (read) *read = uint32_t(stream_->GetPosition() - before);
    return S_OK;
}

HRESULT CComStream::Write(const void* source, uint32_t count, uint32_t* written)
{
    if (written) *written = 0;
    if (!stream_) return S_OK;
    if (stream_->WriteBytes(source, count) != kResultSuccess) return E_FAIL;
    if (written) *written = count;
    return S_OK;
}

HRESULT CComStream::Seek(int64_t move, uint32_t origin, uint64_t* newPosition)
{
    if (!stream_) return S_OK;
    const int64_t length = stream_->GetLength();
    int64_t from = 0;
    switch (origin) {
    case kStreamSeekSet: from = 0; break;
    case kStreamSeekCur: from = stream_->GetPosition(); break;
    case kStreamSeekEnd: from = length; break;
    default: return E_INVALIDARG;
    }
    // Clamped before adding, so a huge move cannot overflow.
    const int64_t target = from + std::clamp<int64_t>(move, -from, length - from);
    if (stream_->Seek(target) != kResultSuccess) return E_FAIL;
    if (newPosition) *newPosition = uint64_t(target);
    return S_OK;
}

HRESULT CComStream::SetSize(uint64_t) { return E_NOTIMPL; }
HRESULT CComStream::CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) { return E_NOTIMPL; }
HRESULT CComStream::Commit(uint32_t) { return E_NOTIMPL; }
HRESULT CComStream::Revert() { return E_NOTIMPL; }
HRESULT CComStream::LockRegion(uint64_t, uint64_t, uint32_t) { return E_NOTIMPL; }
HRESULT CComStream::UnlockRegion(uint64_t, uint64_t, uint32_t) { return E_NOTIMPL; }
HRESULT CComStream::Clone(IStream**) { return E_NOTIMPL; }

HRESULT CComStream::Stat(STATSTG* out, uint32_t)
{
    if (!out) return E_POINTER;
    *out = STATSTG{};
    // A negative length from the gCStream is reported as size 0.
    if (stream_) out->size = uint64_t(std::max<int64_t>(stream_->GetLength(), 0));
    return S_OK;
}

} // namespace com
