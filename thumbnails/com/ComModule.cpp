/*
 * Keeps one lock count for the whole library, shared by all its objects; CanUnloadNow answers S_OK
 * only while that count is zero.
 */
#include "thumbnails/com/ComModule.h"

#include <atomic>

namespace com {

namespace {
std::atomic<int32_t> gLocks{0};
}

void LockModule() { gLocks.fetch_add(1, std::memory_order_acq_rel); }
void UnlockModule() { gLocks.fetch_sub(1, std::memory_order_acq_rel); }
int32_t ModuleLockCount() { return gLocks.load(std::memory_order_acquire); }
HRESULT CanUnloadNow() { return ModuleLockCount() == 0 ? S_OK : S_FALSE; }

} // namespace com
