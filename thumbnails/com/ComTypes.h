#pragma once
// The object model the thumbnail libraries and their host share: 16-byte identifiers, 32-bit result
// codes, reference-counted objects reached through tables of virtual functions (an interface is an
// abstract class whose first three functions are QueryInterface, AddRef and Release), and the entry
// points a library exports. Host and libraries are built by the same compiler, so the table layout
// is the compiler's own for single-inheritance abstract classes.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace com {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_PENDING = HRESULT(0x8000000Au);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
// A key or value that does not exist.
constexpr HRESULT kNotFound = HRESULT(0x80070002u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// A system error number as a result code: positive numbers get the system facility, 0 and negative
// values pass unchanged.
constexpr HRESULT HResultFromError(int32_t error)
{
    return error <= 0 ? error : HRESULT(0x80070000u | (uint32_t(error) & 0xFFFFu));
}

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend bool operator==(const GUID& a, const GUID& b)
    {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i]) return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidText(const GUID& id);

// Interface ids.
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
constexpr IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IPersist = {0x0000010c, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IPersistFile = {0x0000010b, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IExtractImage = {0xBB2E617C, 0x0920, 0x11d1, {0x9A, 0x0B, 0x00, 0xC0, 0x4F, 0xC2, 0xD6, 0xC1}};
constexpr IID IID_IInitializeWithStream = {0xb824b49d, 0x22ac, 0x4161, {0xac, 0x8a, 0x99, 0x16, 0xe8, 0xfa, 0x3f, 0x7f}};
constexpr IID IID_IThumbnailProvider = {0xe357fccd, 0xa995, 0x4576, {0xb0, 0x1f, 0x23, 0x46, 0x30, 0x15, 0x4e, 0x96}};

// Class ids of the two libraries.
constexpr CLSID CLSID_CTZThumbExtractor = {0x5E0C7A31, 0x9B4D, 0x4f2A, {0x8C, 0x61, 0x2D, 0x7E, 0x93, 0xB4, 0xA5, 0xF0}};
constexpr CLSID CLSID_TZ3ThumbProvider = {0xA41D6C97, 0x58E2, 0x4C3B, {0x9F, 0x16, 0x0B, 0x7A, 0x25, 0xE8, 0xD3, 0xC4}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default; // objects are deleted through Release only
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;
};

// Seek origins of IStream::Seek.
enum eStreamSeek : uint32_t { kStreamSeekSet = 0, kStreamSeekCur = 1, kStreamSeekEnd = 2 };

// What IStream::Stat reports; times are seconds since 1970.
struct STATSTG {
    uint32_t type = 2; // a stream
    uint64_t size = 0;
    int64_t modificationTime = 0;
    int64_t creationTime = 0;
    int64_t accessTime = 0;
    uint32_t mode = 0;
};

class ISequentialStream : public IUnknown {
public:
    virtual HRESULT Read(void* destination, uint32_t count, uint32_t* read) = 0;
    virtual HRESULT Write(const void* source, uint32_t count, uint32_t* written) = 0;
};

class IStream : public ISequentialStream {
public:
    virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* newPosition) = 0;
    virtual HRESULT SetSize(uint64_t newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) = 0;
    virtual HRESULT Commit(uint32_t flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
    virtual HRESULT Stat(STATSTG* out, uint32_t flags) = 0;
    virtual HRESULT Clone(IStream** out) = 0;
};

class IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* out) = 0;
};

// File names are UTF-16, ended by 0.
class IPersistFile : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(const char16_t* fileName, uint32_t mode) = 0;
    virtual HRESULT Save(const char16_t* fileName, int32_t remember) = 0;
    virtual HRESULT SaveCompleted(const char16_t* fileName) = 0;
    virtual HRESULT GetCurFile(char16_t** fileName) = 0;
};

// A finished thumbnail: width x height 32-bit words 0xAARRGGBB, top row first, rows packed. The
// record and its pixels come from the C runtime's allocator; the receiver frees both with
// FreeBitmap.
struct ThumbBitmap {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr;
};
using HBITMAP = ThumbBitmap*;

// A width x height record with its pixels unset; null when there is no memory or a side is below 1.
HBITMAP NewBitmap(int32_t width, int32_t height);
inline void FreeBitmap(HBITMAP bitmap)
{
    if (!bitmap) return;
    std::free(bitmap->pixels);
    std::free(bitmap);
}

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

// IExtractImage::GetLocation flags.
constexpr uint32_t IEIFLAG_ASYNC = 0x0001;

class IExtractImage : public IUnknown {
public:
    virtual HRESULT GetLocation(char16_t* pathBuffer, uint32_t pathLength, uint32_t* priority, const SIZE* size,
                                uint32_t colourDepth, uint32_t* flags) = 0;
    virtual HRESULT Extract(HBITMAP* out) = 0;
};

class IInitializeWithStream : public IUnknown {
public:
    virtual HRESULT Initialize(IStream* stream, uint32_t mode) = 0;
};

// How a thumbnail's alpha is meant.
enum WTS_ALPHATYPE : uint32_t { WTSAT_UNKNOWN = 0, WTSAT_RGB = 1, WTSAT_ARGB = 2 };

class IThumbnailProvider : public IUnknown {
public:
    virtual HRESULT GetThumbnail(uint32_t size, HBITMAP* out, WTS_ALPHATYPE* alpha) = 0;
};

// The entry points a library exports, by these names.
using DllCanUnloadNowFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

} // namespace com

// Marks the entry points a library exports; everything else stays inside it.
#define COM_EXPORT extern "C" __attribute__((visibility("default")))
