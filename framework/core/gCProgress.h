#pragma once
// gCProgress: the progress report of a long operation (saving, loading, filtering). The operation
// makes one on the stack, feeds it fractions or step counts, and lets it go at the end. It announces
// its creation, its first display, its updates and its end on the application-wide road
// (kMsgProgressBegin..End, gMessages.h), where a busy or progress pane can show it. Quick operations
// stay silent: nothing is shown before 200 ms, and updates follow at most every 50 ms. A receiver
// stops the operation by answering a notification with a value other than 0.
#include <cstdint>

#include "framework/core/CTimer.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

class gCProgress : public gCBaseObject {
public:
    // The fraction of a refused or stopped operation.
    static constexpr float kAborted = -1.0f;

    gCProgress(int32_t total, const gCString& title, int32_t mode);
    virtual ~gCProgress();
    gCProgress(const gCProgress&) = delete;
    gCProgress& operator=(const gCProgress&) = delete;

    // Sets the fraction done (1 is all). Answers 0 to go on, 4 once the operation was stopped, or
    // the answer a receiver gave to the show or update notification.
    [[nodiscard]] int32_t SetFraction(float fraction);
    // Adds steps to those done and sets the fraction done / total.
    [[nodiscard]] int32_t Advance(int32_t steps);

    // For receivers of the notifications.
    const gCString& GetTitle() const { return title_; }
    int32_t GetMode() const { return mode_; }
    float GetFraction() const { return fraction_; }
    int32_t GetTotal() const { return total_; }
    int32_t GetDone() const { return done_; }

private:
    [[nodiscard]] int32_t Notify(uint32_t message, int64_t value);

    gCString title_;
    int32_t mode_ = 0; // how the receiver shows the progress; passed through
    int32_t total_ = 0;
    int32_t done_ = 0;
    float fraction_ = 0.0f;
    CTimer timer_; // the creation moment, later the moment of the last update
    int32_t updateInterval_ = 50;
    int32_t showDelay_ = 200;
    int32_t waitingToShow_ = 1;
};
