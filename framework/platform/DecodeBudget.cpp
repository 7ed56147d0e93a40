#include "framework/platform/DecodeBudget.h"

#include <algorithm>

#include "framework/platform/ImageCodecsInternal.h"

namespace platform {

namespace {

thread_local DecodeBudget* innermost = nullptr;

} // namespace

DecodeBudget::DecodeBudget(int64_t work) : left_(std::max<int64_t>(work, 0)), outer_(innermost) { innermost = this; }

DecodeBudget::~DecodeBudget() { innermost = outer_; }

DecodeBudget* DecodeBudget::Current() { return innermost; }

DefaultDecodeBudget::DefaultDecodeBudget(int64_t work)
{
    if (!DecodeBudget::Current()) own_.emplace(work);
}

bool ChargeDecodeWork(int64_t work)
{
    work = std::max<int64_t>(work, 0);
    bool within = true;
    for (DecodeBudget* budget = innermost; budget; budget = budget->outer_) {
        if (work > budget->left_) budget->spent_ = true;
        budget->left_ = std::max<int64_t>(budget->left_ - work, 0);
        within = within && !budget->spent_;
    }
    // Work refused is work the decoder does not do: only what the budgets took is counted.
    if (within) codecs::CountDecodeWork(work);
    return within;
}

} // namespace platform
