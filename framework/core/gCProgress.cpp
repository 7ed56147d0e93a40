#include "framework/core/gCProgress.h"

#include <cmath>
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"

namespace {

// The fraction as the 24-bit number the update carries. Receivers size bars with it, so it stays
// within 0..0xFFFFFF whatever the operation fed in (an infinite or NaN fraction included).
int64_t FractionToUnits(float fraction)
{
    if (!(fraction > 0.0f)) return 0;
    if (fraction >= 1.0f) return 0xFFFFFF;
    return int64_t(std::lrintf(fraction * 16777215.0f));
}

} // namespace

gCProgress::gCProgress(int32_t total, const gCString& title, int32_t mode) : mode_(mode), total_(total)
{
    // Without memory for the title the report still works, untitled.
    (void)title_.Assign(title);
    if (Notify(kMsgProgressBegin, 0) != 0) fraction_ = kAborted;
}

gCProgress::~gCProgress()
{
    (void)Notify(kMsgProgressEnd, 0);
}

int32_t gCProgress::Notify(uint32_t message, int64_t value)
{
    return gSendCommand(message, gMessageValue(this), value);
}

int32_t gCProgress::SetFraction(float fraction)
{
    if (fraction_ == kAborted) return kResultCancelled;

    const uint32_t elapsed = timer_.ElapsedMilliseconds();
    if (waitingToShow_ != 0 && elapsed >= uint32_t(showDelay_)) {
        waitingToShow_ = 0;
        const int32_t answer = Notify(kMsgProgressShow, 0);
        if (answer != 0) {
            fraction_ = kAborted;
            return answer;
        }
    }

    if (fraction_ >= 1.0f) {
        fraction_ = 1.0f;
        return 0;
    }

    // NaN (0 / 0 from Advance with nothing to do) would never reach the pin above.
    fraction_ = std::isnan(fraction) ? 0.0f : fraction;
    if (waitingToShow_ == 0 && elapsed > uint32_t(updateInterval_)) {
        const int32_t answer = Notify(kMsgProgressUpdate, FractionToUnits(fraction_));
        if (answer != 0) return answer;
        timer_.Reset();
    }
    return 0;
}

int32_t gCProgress::Advance(int32_t steps)
{
    // Saturate rather than wrap: a runaway count still reads as done.
    const int64_t done = int64_t(done_) + steps;
    done_ = done > INT32_MAX ? INT32_MAX : (done < INT32_MIN ? INT32_MIN : int32_t(done));
    return SetFraction(float(done_) / float(total_));
}
