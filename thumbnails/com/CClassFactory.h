#pragma once
// The class factory of a library: makes its objects through a creator function. Made anew for each
// DllGetClassObject call; it counts its references atomically, holds a module lock while it lives
// and frees itself at the last Release.
#include <atomic>

#include "thumbnails/com/ComModule.h"
#include "thumbnails/com/ComTypes.h"

namespace com {

class CClassFactory final : public IClassFactory {
public:
    // Makes an object and answers QueryInterface(iid, out) on it; the creator's own reference is
    // released, so the caller holds the only one.
    using Creator = HRESULT (*)(const IID& iid, void** out);

    explicit CClassFactory(Creator create) : create_(create) {}

    HRESULT QueryInterface(const IID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
    HRESULT LockServer(int32_t lock) override;

    // DllGetClassObject for a library with one class.
    static HRESULT GetClassObject(const CLSID& wanted, const CLSID& own, Creator create, const IID& iid, void** out);

private:
    ~CClassFactory() = default;

    ModuleLock lock_;
    std::atomic<uint32_t> references_{1};
    Creator create_ = nullptr;
};

} // namespace com
