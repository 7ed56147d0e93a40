/*
 * Keeps every live gCAnimated in a doubly linked list headed by gFirst. Construction pushes at the
 * head, destruction unlinks, and AnyMoving walks the list, all under one mutex.
 */
#include "framework/core/gCAnimated.h"

#include <mutex>

namespace {

std::mutex& ListMutex()
{
    static std::mutex m;
    return m;
}

gCAnimated* gFirst = nullptr;

} // namespace

gCAnimated::gCAnimated()
{
    std::lock_guard lock(ListMutex());
    next_ = gFirst;
    if (gFirst) gFirst->prev_ = this;
    gFirst = this;
}

// A copy joins the list as a new entry rather than taking the source's links.
gCAnimated::gCAnimated(const gCAnimated&) : gCAnimated() {}

gCAnimated::~gCAnimated()
{
    std::lock_guard lock(ListMutex());
    if (prev_) prev_->next_ = next_;
    else gFirst = next_;
    if (next_) next_->prev_ = prev_;
}

bool gCAnimated::AnyMoving(uint32_t now)
{
    std::lock_guard lock(ListMutex());
    for (const gCAnimated* a = gFirst; a; a = a->next_) {
        if (a->IsMoving(now)) return true;
    }
    return false;
}
