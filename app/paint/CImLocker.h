#pragma once
// CImLocker: locks a whole image for one scope. The pointer is null when the image is compressed or
// has no pixels; the lock is released when the locker goes.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/imaging/CImageBase.h"

class CImLocker : public gCBaseObject {
public:
    explicit CImLocker(CImageBase* im) : image(im)
    {
        if (!image || image->IsCompressed()) return;
        void* p = nullptr;
        if (image->LockAll(&p) == 0 && p) {
            locked = 1;
            pixels = static_cast<uint8_t*>(p);
        }
    }
    virtual ~CImLocker()
    {
        if (locked) (void)image->UnlockAll();
    }
    CImLocker(const CImLocker&) = delete;
    CImLocker& operator=(const CImLocker&) = delete;

    CImageBase* image = nullptr; // not owned
    int32_t locked = 0;
    uint8_t* pixels = nullptr;
};
