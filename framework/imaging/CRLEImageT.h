#pragma once
// CRLEImageT<Plane>: what CImage (Plane = CRLE) and CImage8 (Plane = CRLE8) share: a heap image that
// can trade its pixels for an owned run-length copy while it is not drawn. When else the copy is
// dropped differs between the two and stays with each of them.
#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CImageBase.h"

template <class Plane>
class CRLEImageT : public CImageBase {
public:
    ~CRLEImageT() override;

    // Keeps the copy only when it shrinks below 80 % of the pixel count; a DIB is never compressed.
    [[nodiscard]] int32_t Compress() override;
    int32_t IsCompressed() const override;
    [[nodiscard]] int32_t Decompress() override;

    Plane* rle = nullptr; // owned run-length copy; null when there is none

protected:
    CRLEImageT(eImageBuffer buffer, int32_t bits) : CImageBase(buffer) { bitsPerPixel = bits; }

    void DropRunLengthCopy();

    // The fresh image when load(*image) succeeds; otherwise it is deleted and the result is null.
    template <class Image, class Load>
    static Image* LoadedOrNull(Image* image, Load load)
    {
        if (!image) return nullptr;
        if (load(*image) != kResultSuccess) {
            delete image;
            return nullptr;
        }
        return image;
    }
};

class CRLE;
class CRLE8;
extern template class CRLEImageT<CRLE>;
extern template class CRLEImageT<CRLE8>;
