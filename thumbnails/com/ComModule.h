#pragma once
// The lock count of one library: every live object and every LockServer(1) holds a lock; the
// library may be unloaded when none is held. Each library links its own copy.
#include <cstdint>

#include "thumbnails/com/ComTypes.h"

namespace com {

void LockModule();
void UnlockModule();
int32_t ModuleLockCount();
// DllCanUnloadNow's answer: S_OK with no lock held, else S_FALSE.
HRESULT CanUnloadNow();

// Holds one module lock for its own life (a member of every object).
class ModuleLock {
public:
    ModuleLock() { LockModule(); }
    ~ModuleLock() { UnlockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

} // namespace com
