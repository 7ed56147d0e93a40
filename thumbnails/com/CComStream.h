#pragma once
// An IStream over a gCStream it owns (a file the host opened, a memory file in tests). Positions are
// the gCStream's own; seeks are clamped to 0 ... length, since the stream is read, not grown.
#include <atomic>
#include <memory>

#include "thumbnails/com/ComTypes.h"

class gCStream;

namespace com {

class CComStream final : public IStream {
public:
    // Takes the stream; the new object holds one reference.
    explicit CComStream(std::unique_ptr<gCStream> stream);

    HRESULT QueryInterface(const IID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT Read(void* destination, uint32_t count, uint32_t* read) override;
    HRESULT Write(const void* source, uint32_t count, uint32_t* written) override;
    HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override;
    HRESULT SetSize(uint64_t newSize) override;
    HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) override;
    HRESULT Commit(uint32_t flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t type) override;
    HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t type) override;
    HRESULT Stat(STATSTG* out, uint32_t flags) override;
    HRESULT Clone(IStream** out) override;

private:
    ~CComStream();

    std::unique_ptr<gCStream> stream_;
    std::atomic<uint32_t> references_{1};
};

} // namespace com
