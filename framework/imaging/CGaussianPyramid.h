#pragma once
// CGaussianPyramid: successively halved copies of an ARGB image, each made from the previous one
// by a separable five-tap low-pass filter and dropping every second row and column, so that a
// strongly reduced drawing can start from a level close to the wanted size.
#include <cstdint>

#include "framework/core/gCBaseObject.h"

class CImage;

class CGaussianPyramid : public gCBaseObject {
public:
    static constexpr int32_t kMaxLevels = 24;

    CGaussianPyramid();
    virtual ~CGaussianPyramid();
    CGaussianPyramid(const CGaussianPyramid&) = delete;
    CGaussianPyramid& operator=(const CGaussianPyramid&) = delete;

    // Stores k and derives the six weight sets (b = 0.25 - k / 2).
    void SetKernel(float k);
    // Replaces all levels: level 0 is half the source, each next half the previous, until a side
    // reaches one pixel. 25 for a source without content or size, 5 when memory runs out.
    [[nodiscard]] int32_t Build(CImage* src);
    // The level floor(log2(1 / scale)), or null when there is none.
    CImage* GetLevel(float scale) const;
    void FreeLevels();
    void FreeSpareLevels();
    // One filter-and-halve step; scratch must hold (src width + 1) x (src height + 1) pixels.
    [[nodiscard]] int32_t Reduce(CImage* src, CImage* dst, CImage* scratch);

    CImage* levels[kMaxLevels] = {};
    CImage* spareLevels[kMaxLevels] = {};
    int32_t spareCount = 0;
    int32_t levelCount = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    // {centre, near (+-1), far (+-2)}; rows in 1/257, columns in 1/256.
    int32_t rowWeights[3] = {};
    int32_t rowEdgeWeights[3] = {};
    int32_t rowEvenEndWeights[3] = {};
    int32_t columnWeights[3] = {};
    int32_t columnEdgeWeights[3] = {};
    int32_t columnEvenEndWeights[3] = {};
    float kernel = 0.5f;
};
