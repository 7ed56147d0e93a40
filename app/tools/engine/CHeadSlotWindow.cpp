#include "app/tools/engine/CHeadSlotWindow.h"

#include <algorithm>

#include "app/paint/CLayerRowMath.h"

int32_t CHeadSlotWindow::LerpIndex(float p)
{
    const int32_t k = gLayerRound((double(p) - 0.5) * 256.0);
    return std::clamp(k, 0, kLastLerpIndex);
}

void CHeadSlotWindow::Set(float lo, double hi)
{
    // The partly covered slots are weighed by how much of them lies inside [lo, hi], so the weights
    // add up to hi - lo; only the slot read is kept inside the head where the window was clipped.
    const int32_t i0 = gLayerRound(double(lo) + 0.5);
    const int32_t i1 = gLayerRound(hi - 0.5);
    firstSlot_ = std::clamp(i0 - 1, 0, kSlots - 1);
    firstWeight_ = 1.0 - (double(lo) - (double(i0) - 1.0));
    lastSlot_ = std::clamp(i1, 0, kSlots - 1);
    lastWeight_ = hi - double(i1);
    innerBegin_ = std::max(0, i0);
    innerEnd_ = std::min(i1, kSlots);
}

void gHeadProfileLookup(const float* values, int32_t stride, float across, float width, float* first, float* second)
{
    const float c = float(CHeadSlotWindow::kSlots) / width;
    const float p = across * 119.0f;
    if (c <= 1.7f) {
        const int32_t k = CHeadSlotWindow::LerpIndex(p);
        const int32_t i = k >> 8;
        const double f = double(k & 255) / 255.0;
        const float* a = values + i * stride;
        const float* b = a + stride;
        *first = float(double(a[0]) + f * (double(b[0]) - double(a[0])));
        if (second) *second = float(double(a[1]) + f * (double(b[1]) - double(a[1])));
        return;
    }
    const float e = c * 0.5f;
    const float lo = std::max(0.0f, p - e);
    const double hi = std::min(120.0, double(p) + double(e));
    CHeadSlotWindow window;
    window.Set(lo, hi);
    double sumFirst = 0.0;
    double sumSecond = 0.0;
    window.ForEach([&](int32_t slot, double weight) {
        sumFirst += double(values[slot * stride]) * weight;
        if (second) sumSecond += double(values[slot * stride + 1]) * weight;
    });
    *first = float(sumFirst / double(c));
    if (second) *second = float(sumSecond / double(c));
}
