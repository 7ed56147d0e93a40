#pragma once
// Run-length planes: CRLE8 holds one 8-bit plane, CRLE one 32-bit ARGB plane. The block holds either
// the raw values (rows packed) or the encoded form: a table of row offsets, then the packets of each
// row, then one spare zero element. Packets: run = count n (bit 7 / bit 31 clear), value; literal =
// n | 0x80 (0x80000000), n values. A read cursor decodes sequentially from any position.
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CPixel.h"

class CImageBase;

// Encoding pays only below this many elements: 80 % of w x h, rounded to even.
int64_t gRLEEncodeThreshold(int32_t w, int32_t h);

// What both planes share over their element type T: the shape of the plane and the read cursor.
template <class T>
class CRLEPlaneT : public CMemBlockT<T> {
public:
    void Seek(int32_t x, int32_t y);
    // Returns the value at the cursor and moves on (flows from one row into the next).
    T Read();
    void ReadRow(T* out, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) out[i] = Read();
    }

    int32_t width = 0;
    int32_t height = 0;
    int32_t compressed = 0;
    const T* cursor = nullptr;
    int32_t literal = 0;
    int32_t remaining = 0;
};

extern template class CRLEPlaneT<unsigned char>;
extern template class CRLEPlaneT<CPixel>;

class CRLE8 : public CRLEPlaneT<unsigned char> {
public:
    CRLE8() = default;

    [[nodiscard]] int32_t SetRawSize(int32_t w, int32_t h);

    // Encoded size in bytes (+1 for the spare byte), or width x height when encoding does not pay.
    int64_t EstimateNav(const CImNav8& nav) const;
    int64_t EstimateNavChannel(const CImNav& nav, bool alpha) const;
    int64_t Estimate(CImageBase* image8) const;

    [[nodiscard]] int32_t EncodeNav(const CImNav8& nav);
    [[nodiscard]] int32_t EncodeNavChannel(const CImNav& nav, bool alpha);
    [[nodiscard]] int32_t Encode(CImageBase* image8);
    [[nodiscard]] int32_t EncodeChannel(CImageBase* image32, bool alpha);
    // Packet writers: expect a block of the estimated size; 6 when a packet would not fit.
    [[nodiscard]] int32_t EncodePackets(const CImNav8& nav);
    [[nodiscard]] int32_t EncodePacketsChannel(const CImNav& nav, bool alpha);
};

class CRLE : public CRLEPlaneT<CPixel> {
public:
    CRLE() = default;

    // Encoded size in 32-bit words (+1 for the spare word), or width x height when it does not pay.
    int64_t EstimateNav(const CImNav& nav) const;
    int64_t Estimate(CImageBase* image) const;
    [[nodiscard]] int32_t EncodeNav(const CImNav& nav);
    [[nodiscard]] int32_t Encode(CImageBase* image);
    [[nodiscard]] int32_t EncodePackets(const CImNav& nav);
};

// Bilinear readers of a plane for the scaling routines: they keep the cursor state of two rows and
// advance one column at a time without seeking.
template <class Plane, class T>
struct CRLESamplerT {
    explicit CRLESamplerT(Plane* p) : plane(p) {}
    void Position(int32_t x, int32_t y0, int32_t y1);

    struct RowState {
        const T* cursor = nullptr;
        int32_t literal = 0;
        int32_t remaining = 0;
    };
    Plane* plane = nullptr;
    int32_t column = 0;
    int32_t row0 = 0;
    int32_t row1 = 0;
    RowState state0{};
    RowState state1{};
    T l0 = 0, r0 = 0, l1 = 0, r1 = 0;
};

extern template struct CRLESamplerT<CRLE8, uint8_t>;
extern template struct CRLESamplerT<CRLE, CPixel>;

struct CRLE8Sampler : CRLESamplerT<CRLE8, uint8_t> {
    using CRLESamplerT::CRLESamplerT;
    uint8_t Sample(int32_t x, int32_t fx, int32_t fy);
};

struct CRLESampler : CRLESamplerT<CRLE, CPixel> {
    using CRLESamplerT::CRLESamplerT;
    CPixel Sample(int32_t x, int32_t fx, int32_t fy);
};
