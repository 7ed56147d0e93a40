#include "framework/platform/DecodeBudget.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "framework/platform/ImageCodecsInternal.h"

namespace platform {

namespace {

thread_local DecodeBudget* innermost = nullptr;
thread_local DecodeWatch* innermostWatch = nullptr;
std::atomic<int64_t> asked{0};
// More than any budget holds: a charge past it is refused whatever it is, and counting it whole could
// overflow the total.
constexpr int64_t kMostAskedAtOnce = int64_t(1) << 40;

} // namespace

DecodeBudget::DecodeBudget(int64_t work) : left_(std::max<int64_t>(work, 0)), outer_(innermost) { innermost = this; }

DecodeBudget::~DecodeBudget() { innermost = outer_; }

DecodeBudget* DecodeBudget::Current() { return innermost; }

int64_t DecodeBudget::LeastLeft()
{
    if (!innermost) return kDefaultDecodeWork;
    int64_t least = innermost->left_;
    for (const DecodeBudget* budget = innermost; budget; budget = budget->outer_) least = std::min(least, budget->left_);
    return least;
}

DefaultDecodeBudget::DefaultDecodeBudget(int64_t work)
{
    if (!DecodeBudget::Current()) own_.emplace(work);
}

DecodeWatch::DecodeWatch(std::function<void(int64_t)> heard) : heard_(std::move(heard)), outer_(innermostWatch)
{
    innermostWatch = this;
}

DecodeWatch::~DecodeWatch() { innermostWatch = outer_; }

bool ChargeDecodeWork(int64_t work)
{
    work = std::max<int64_t>(work, 0);
    // One charge counts as at most kMostAskedAtOnce, so that the total cannot overflow.
    asked.fetch_add(std::min(work, kMostAskedAtOnce), std::memory_order_relaxed);
    bool within = true;
    for (DecodeBudget* budget = innermost; budget; budget = budget->outer_) {
        if (budget->spent_) budget->askedPastSpent_ = std::min(budget->askedPastSpent_ + std::min(work, kMostAskedAtOnce), kMostAskedAtOnce);
        if (work > budget->left_) budget->spent_ = true;
        budget->left_ = std::max<int64_t>(budget->left_ - work, 0);
        within = within && !budget->spent_;
    }
    // Work refused is work the decoder does not do: only what the budgets took is counted.
    if (within) codecs::CountDecodeWork(work);
    // What the watch does when it hears (a progress shown) may decode again: it is not told of that.
    if (DecodeWatch* watch = innermostWatch; within && work > 0 && watch && watch->heard_ && !watch->hearing_) {
        watch->taken_ += work;
        watch->hearing_ = true;
        watch->heard_(watch->taken_);
        watch->hearing_ = false;
    }
    return within;
}

bool DecodeWatchOpen() { return innermostWatch != nullptr; }

void HearDecodeWorkElsewhere(int64_t doneSoFar)
{
    DecodeWatch* watch = innermostWatch;
    doneSoFar = std::clamp<int64_t>(doneSoFar, 0, kMostAskedAtOnce);
    if (!watch || !watch->heard_ || watch->hearing_ || doneSoFar == 0) return;
    watch->hearing_ = true;
    watch->heard_(watch->taken_ + doneSoFar);
    watch->hearing_ = false;
}

int64_t DecodeWorkAsked() { return asked.load(std::memory_order_relaxed); }

} // namespace platform
