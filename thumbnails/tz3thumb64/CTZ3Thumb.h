#pragma once
// CTZ3Thumb: the thumbnail provider. The thumbnail cache hands it a painting file as a stream and
// asks for a thumbnail of a size: the file's preview (or, above 256, its full painting) fitted into
// that square, centred on white in a bitmap of the fitted size, at least 6 x 6.
#include <atomic>

#include "thumbnails/com/ComModule.h"
#include "thumbnails/com/ComTypes.h"

class CTZ3Thumb final : public com::IInitializeWithStream, public com::IThumbnailProvider {
public:
    // Above this requested size the full painting is used where the file has one.
    static constexpr uint32_t kPreviewLimit = 256;
    // Bitmaps are at least this wide and high; smaller decoded pictures are refused.
    static constexpr int32_t kMinSide = 6;

    CTZ3Thumb() = default;

    com::HRESULT QueryInterface(const com::IID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    com::HRESULT Initialize(com::IStream* stream, uint32_t mode) override;
    com::HRESULT GetThumbnail(uint32_t size, com::HBITMAP* out, com::WTS_ALPHATYPE* alpha) override;

    // The class factory's creator.
    static com::HRESULT Create(const com::IID& iid, void** out);

private:
    ~CTZ3Thumb();

    std::atomic<uint32_t> references_{1};
    com::IStream* stream_ = nullptr;
    com::ModuleLock lock_;
};
