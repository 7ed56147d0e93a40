#pragma once
// A window without a window system for the root's tests: it records the presenting calls of a flush
// as lines ("scroll l t r b dx dy", "present l t r b", "end") and answers a fixed screen origin.
#include <string>
#include <vector>

#include "framework/shell/CWindowBase.h"

namespace tztest {

class PresentingWindow : public CWindowBase {
public:
    bool Create(int32_t, int32_t, gCString, int32_t) override { return true; }
    int32_t SetClientSizeCentred(int32_t, int32_t, bool) override { return 0; }
    int32_t SetSizeAsFraction(float, float, bool) override { return 0; }
    int32_t Show(bool) override { return 0; }
    int32_t SetIcon(int32_t) override { return 0; }
    void Destroy() override {}
    int32_t SetPositionAsFraction(float, float, bool) override { return 0; }
    int32_t Move(int32_t, int32_t, bool) override { return 0; }
    void GetScreenOrigin(gCPoint* out) override { *out = origin; }
    void GetScreenRect(gCRect* out) override { *out = gCRect{}; }
    int32_t Centre(bool) override { return 0; }
    int32_t SetRect(int32_t, int32_t, int32_t, int32_t, bool) override { return 0; }
    int32_t SetFullScreen(int32_t, float, float, float, float, bool) override { return 0; }
    gCRect ComputeFrameRect(int32_t, float, float, float, float) override { return gCRect{}; }
    void OnPaint() override {}
    bool IsCursorOverWindow() override { return true; }

    bool BeginPresent() override
    {
        log.push_back("begin");
        return drawable;
    }
    void ScrollWindowRect(const gCRect& r, const gCPoint& d) override
    {
        log.push_back("scroll " + Rect(r) + " " + std::to_string(d.x) + " " + std::to_string(d.y));
    }
    void PresentRect(const gCRect& r) override { log.push_back("present " + Rect(r)); }
    void EndPresent() override { log.push_back("end"); }

    gCPoint origin{};
    bool drawable = true;
    std::vector<std::string> log;

private:
    static std::string Rect(const gCRect& r)
    {
        return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom);
    }
};

} // namespace tztest
