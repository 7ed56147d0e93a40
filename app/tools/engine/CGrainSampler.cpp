/*
 * Binds the sampler to one grain image, with the paper factor and step it scales and walks by.
 */
#include "app/tools/engine/CGrainSampler.h"

bool CGrainSampler::Set(const CImNav8* grain, int32_t paperFactor, int32_t grainStep)
{
    if (!grain || !grain->pixels || grain->width <= 0 || grain->height <= 0) return false;
    pixels_ = grain->pixels;
    stride_ = grain->strideBytes;
    width_ = grain->width;
    height_ = grain->height;
    // Extents in 16.16: a width of 64 gives 64 << 16, the modulus StartX and StepX wrap by.
    spanX_ = int64_t(width_) << 16;
    spanY_ = int64_t(height_) << 16;
    step_ = grainStep;
    factor_ = paperFactor;
    return true;
}
