#pragma once
// Installs, for a scope, a pixel procedure that forwards to the one that was installed: drawing code
// that inlines the usual procedure must then take its per-pixel path, so a test can compare both.
#include "framework/imaging/gPixelProc.h"

class ScopedForwardingPixelProc {
public:
    ScopedForwardingPixelProc() : previous_(gPixelProc)
    {
        forwardTo() = previous_;
        gPixelProc = [](uint32_t* pixel, uint32_t argb) { forwardTo()(pixel, argb); };
    }
    ~ScopedForwardingPixelProc() { gPixelProc = previous_; }
    ScopedForwardingPixelProc(const ScopedForwardingPixelProc&) = delete;
    ScopedForwardingPixelProc& operator=(const ScopedForwardingPixelProc&) = delete;

private:
    static gPixelProcFn& forwardTo()
    {
        static gPixelProcFn target = nullptr;
        return target;
    }
    gPixelProcFn previous_ = nullptr;
};
