/*
 * Implements the compress and decompress cycle shared by the two image kinds. Compress builds a
 * run-length copy from the pixel buffer and frees the pixels only when the copy is small enough;
 * otherwise the copy is dropped again. Decompress reallocates the buffer, decodes every row into
 * it and then drops the copy.
 */
#include "framework/imaging/CRLEImageT.h"

#include "framework/imaging/CRLE.h"

namespace {
// The pixel row as the plane's element type.
template <class T>
T* RowAs(const CRLEPlaneT<T>&, uint8_t* row)
{
    // Lets ReadRow write decoded values straight into the byte row of the pixel buffer as the
    // plane's element type.
    return reinterpret_cast<T*>(row);
}
} // namespace

template <class Plane>
CRLEImageT<Plane>::~CRLEImageT()
{
    DropRunLengthCopy();
}

template <class Plane>
void CRLEImageT<Plane>::DropRunLengthCopy()
{
    delete rle;
    rle = nullptr;
}

template <class Plane>
int32_t CRLEImageT<Plane>::IsCompressed() const
{
    return rle && rle->compressed ? 1 : 0;
}

template <class Plane>
int32_t CRLEImageT<Plane>::Compress()
{
    // A DIB, or an image that already holds an encoded copy, is left alone and counts as success.
    if (dib || IsCompressed()) return kResultSuccess;
    delete rle;
    rle = new Plane;
    if (!rle) return kResultNoMemory;
    const int64_t estimate = rle->Estimate(this);
    // Example: 100 x 100 gives a threshold of 8000, so an estimate of 8000 or more discards the
    // new plane and keeps the pixels.
    if (estimate < gRLEEncodeThreshold(width, height)) {
        const int32_t result = rle->Encode(this);
        if (result != kResultSuccess) {
            DropRunLengthCopy();
            return result;
        }
        CImageBase::Free(); // the base version: an override may drop the copy
        // allocated stays 1 after Free, because the image now holds its content in the copy.
        allocated = 1;
        return kResultSuccess;
    }
    DropRunLengthCopy();
    return kResultSuccess;
}

template <class Plane>
int32_t CRLEImageT<Plane>::Decompress()
{
    if (dib || !IsCompressed()) return kResultSuccess;
    CImageBase::Free();
    const int32_t result = AllocateBuffer(width, height);
    if (result != kResultSuccess) {
        allocated = 1; // the copy still holds the content
        return kResultNoMemory;
    }
    // The fresh buffer needs its strides before strideBytes can address each row.
    ComputeStrides();
    for (int32_t y = 0; y < height; ++y) {
        // Seeking to the start of every row keeps each row aligned, even though Read would simply
        // flow on from the previous row.
        rle->Seek(0, y);
        rle->ReadRow(RowAs(*rle, pixels + int64_t(y) * strideBytes), width);
    }
    DropRunLengthCopy();
    allocated = 1;
    return kResultSuccess;
}

template class CRLEImageT<CRLE>;
template class CRLEImageT<CRLE8>;
