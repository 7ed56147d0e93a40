#pragma once
// Where one cell of a tool head falls among the head's 120 slots. A long head (few slots per cell) is
// read by interpolating between two neighbouring slots; a short one by averaging the slots that the
// cell's window [lo, hi] covers, slot k covering [k, k + 1). The head profile lookups and the head
// read-out share this, each with its own threshold and precision.
#include <cstdint>

class CHeadSlotWindow {
public:
    static constexpr int32_t kSlots = 120;
    static constexpr int32_t kLastLerpIndex = (kSlots - 2) * 256 + 255; // 30463

    // Interpolation position for p = across x 119: round((p - 0.5) x 256) clamped to the slot pairs;
    // the slot is the result >> 8 and the weight of the next slot its low byte.
    static int32_t LerpIndex(float p);

    // The averaging window [lo, hi] of a cell, lo clipped to 0 and hi to 120 by the caller in the
    // precision it needs.
    void Set(float lo, double hi);

    // Calls visit(slot, weight) for the window's slots: the partly covered first slot, the partly
    // covered last one, then the whole slots between. Where the window is clipped by an end of the
    // head the weights add up to less than the cell's share, so a short head fades at its ends.
    template <class Visit> void ForEach(Visit&& visit) const
    {
        visit(firstSlot_, firstWeight_);
        visit(lastSlot_, lastWeight_);
        for (int32_t k = innerBegin_; k < innerEnd_; ++k) visit(k, 1.0);
    }

private:
    int32_t firstSlot_ = 0;
    double firstWeight_ = 0.0;
    int32_t lastSlot_ = 0;
    double lastWeight_ = 0.0;
    int32_t innerBegin_ = 0;
    int32_t innerEnd_ = 0;
};

// The profile value at across (0 = left end, 1 = right end) of a head width cells long, read from
// 120 entries of values spaced stride floats apart; second is read from the entries one float
// further on when it is not null.
void gHeadProfileLookup(const float* values, int32_t stride, float across, float width, float* first, float* second);
