#pragma once
// CTZThumbExtractor: the thumbnail extractor. The file manager names a painting file, asks for a
// size and then for the picture: a bitmap of exactly that size, white, with the file's preview
// fitted and centred on it and the badge in the bottom-right corner.
#include <atomic>

#include "thumbnails/com/ComModule.h"
#include "thumbnails/com/ComTypes.h"

class CTZThumbExtractor final : public com::IPersistFile, public com::IExtractImage {
public:
    // The file name field holds this many UTF-16 units with the terminator.
    static constexpr int32_t kNameCapacity = 500;
    // Decoded previews of this side or less are refused.
    static constexpr int32_t kMinSide = 8;

    CTZThumbExtractor() = default;

    com::HRESULT QueryInterface(const com::IID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    com::HRESULT GetClassID(com::CLSID* out) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(const char16_t* fileName, uint32_t mode) override;
    com::HRESULT Save(const char16_t* fileName, int32_t remember) override;
    com::HRESULT SaveCompleted(const char16_t* fileName) override;
    com::HRESULT GetCurFile(char16_t** fileName) override;

    com::HRESULT GetLocation(char16_t* pathBuffer, uint32_t pathLength, uint32_t* priority, const com::SIZE* size,
                             uint32_t colourDepth, uint32_t* flags) override;
    com::HRESULT Extract(com::HBITMAP* out) override;

    // The thumbnail of the named file at cx x cy, or null (no file, no painting, no preview).
    static com::HBITMAP CreatePreviewBitmap(const char16_t* fileName, int32_t cx, int32_t cy);

    // The class factory's creator.
    static com::HRESULT Create(const com::IID& iid, void** out);

private:
    ~CTZThumbExtractor() = default;

    std::atomic<uint32_t> references_{1};
    com::SIZE size_;
    com::HBITMAP lastBitmap_ = nullptr; // handed out, not owned
    char16_t fileName_[kNameCapacity] = {};
    com::ModuleLock lock_;
};
