/*
 * Builds the objects of a one-class library. GetClassObject checks the class id and hands out a
 * new factory, and that factory's CreateInstance forwards to the creator function it was given.
 */
#include "thumbnails/com/CClassFactory.h"

#include <new>

namespace com {

HRESULT CClassFactory::QueryInterface(const IID& iid, void** out)
{
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t CClassFactory::AddRef() { return references_.fetch_add(1, std::memory_order_acq_rel) + 1; }

uint32_t CClassFactory::Release()
{
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// Aggregation is refused before the creator runs, and *out is cleared first, so every failure
// leaves it null.
HRESULT CClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
}

HRESULT CClassFactory::LockServer(int32_t lock)
{
    if (lock) LockModule();
    else UnlockModule();
    return S_OK;
}

HRESULT CClassFactory::GetClassObject(const CLSID& wanted, const CLSID& own, Creator create, const IID& iid,
                                      void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(wanted == own)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) CClassFactory(create);
    if (!factory) return E_OUTOFMEMORY;
    // The new factory starts with one reference and QueryInterface adds the caller's. The Release
    // below drops the first one, so a failed query deletes the factory.
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

} // namespace com
