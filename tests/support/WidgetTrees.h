#pragma once
// Widget trees for the compositing tests and benchmarks: a root double that records what reaches
// the root instead of presenting it, widgets placed straight by their frames, a painter installed as
// draw handler, a plain test effect, and a builder of random trees.
#include <cstdint>
#include <vector>

#include "framework/core/gFourCC.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

// Calls fill(pixel, x, y) for every pixel of a local rectangle of the image, with (x, y) in the
// local coordinates the image's origin gives.
template <class Fill>
inline int32_t ForEachLocalPixel(CImageBase* image, const gCRect& local, Fill fill)
{
    CImNav nav(image, &local);
    if (!nav.pixels) return gRectIsEmpty(local) ? 0 : 5;
    for (int32_t y = 0; y < nav.height; ++y) {
        uint32_t* row = nav.Row(y);
        for (int32_t x = 0; x < nav.width; ++x)
            fill(row[x], nav.clip.left + x - image->origin.x, nav.clip.top + y - image->origin.y);
    }
    return 0;
}

// A root that records the rectangles, flushes and scrolls that reach it, and paints an opaque
// background.
class RecordingRoot : public CBackdrop {
public:
    RecordingRoot(int32_t w, int32_t h, uint32_t colour = 0xFF203040u) : background(colour)
    {
        frameRect = {0, 0, w, h};
        extentRect = frameRect;
        shown = 1;
    }
    void InvalidateRect(const gCRect* r, int32_t flush) override
    {
        dirty.push_back(*r);
        if (flush) ++flushes;
    }
    void Flush() override { ++flushes; }
    int32_t QueueScroll(const gCRect& r, const gCPoint& delta) override
    {
        if (refuseScrolls) return 5;
        scrolls.push_back({r, delta});
        return 0;
    }
    int32_t Draw(const gCRect* r, CImageBase* target, int32_t) override
    {
        return ForEachLocalPixel(target, *r, [this](uint32_t& p, int32_t, int32_t) { p = background; });
    }
    void Forget()
    {
        dirty.clear();
        scrolls.clear();
        flushes = 0;
    }

    uint32_t background = 0;
    std::vector<gCRect> dirty;
    std::vector<CBackdropScroll> scrolls;
    int32_t flushes = 0;
    bool refuseScrolls = false;
};

// A widget that is not a plain container (plain containers are invalidated differently).
class PaintedWidget : public CWidget {
public:
    uint32_t GetTypeCode() const override { return gFourCC("tstw"); }
};

// Puts a new widget in front of parent's children (as InsertChild does), placed at frame.
template <class W = PaintedWidget>
inline W* AddWidget(CWidget* parent, const gCRect& frame, int32_t shown = 1)
{
    W* w = new W();
    w->frameRect = frame;
    w->extentRect = frame;
    w->shown = shown;
    w->parent = parent;
    const int32_t n = parent->children.Count();
    if (parent->children.SetCount(n + 1) != 0) {
        delete w;
        return nullptr;
    }
    for (int32_t i = n; i > 0; --i) parent->children[i] = parent->children[i - 1];
    parent->children[0] = w;
    return w;
}

// Draw handler: fills with the colour in userValues[0] like a coloured widget (alpha scaled by the
// painting alpha; forced solid when the widget is opaque), and solid inside the opaque region.
inline int32_t PaintColour(int64_t, CWidget* w, const gCRect* rect, CImageBase* image, int32_t alpha)
{
    if (alpha == 0) return 0;
    const uint32_t colour = uint32_t(w->userValues[0]);
    return ForEachLocalPixel(image, *rect, [&](uint32_t& p, int32_t x, int32_t y) {
        bool solid = w->opaque != 0;
        for (int32_t i = 0; i < w->opaqueRegion.Count() && !solid; ++i) {
            const gCRect q = w->opaqueRegion.rects[i];
            solid = x >= q.left && x < q.right && y >= q.top && y < q.bottom;
        }
        const uint32_t own = solid ? 255 : colour >> 24;
        uint32_t a = (own * uint32_t(alpha + 1)) >> 8;
        if (w->opaque) a = 255;
        p = gMixRule(p, a, colour);
    });
}

inline void SetPaint(CWidget* w, uint32_t colour)
{
    w->userValues[0] = colour;
    w->handlers[kDrawHandler] = {reinterpret_cast<CWidgetAnyProc>(&PaintColour), 0};
}

// An effect covering a fixed owner-local rectangle with one colour at the alpha it is given.
class TestEffect : public CWidgetEffectBase {
public:
    TestEffect(const gCRect& area, uint32_t c, uint32_t code = gFourCC("tsfx")) : shape(area), colour(c), type(code) {}
    ~TestEffect() override { ++*deletions(); }
    uint32_t GetTypeCode() const override { return type; }
    int32_t Render(const gCRect* area, CImageBase* target, uint32_t a) override
    {
        return ForEachLocalPixel(target, *area, [&](uint32_t& p, int32_t, int32_t) { p = gMixRule(p, a, colour); });
    }
    int32_t PrepareFromImage(CImageBase*) override { return Prepare(); }
    int32_t Prepare() override
    {
        rect = shape;
        return 0;
    }
    static int32_t* deletions()
    {
        static int32_t count = 0;
        return &count;
    }

    gCRect shape{};
    uint32_t colour = 0;
    uint32_t type = 0;
};

// xorshift numbers for reproducible random trees.
struct TreeRandom {
    uint32_t state = 1;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t Range(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); } // inclusive
    bool Chance(int32_t percent) { return int32_t(Next() % 100) < percent; }
};

struct RandomTreeOptions {
    int32_t widgets = 40;        // how many widgets below the root
    int32_t maxChildren = 5;     // per container
    int32_t translucentPercent = 40;
    int32_t effectsPercent = 25;
    int32_t opaquePercent = 30;
    int32_t regionPercent = 20;  // opaque regions
    int32_t hiddenPercent = 10;
    int32_t fadedPercent = 20;   // opacity below 255
};

// Fills root with a random tree: frames that may stick out of their parents, plain containers and
// painted widgets, solid and translucent colours, opaque flags, opaque regions, effects in all three
// groups (some partly hidden), hidden and faded widgets, propagateOpacity on and off. Returns every
// widget made, parents before children.
inline std::vector<CWidget*> BuildRandomTree(CWidget* root, uint32_t seed, const RandomTreeOptions& o = {})
{
    TreeRandom rnd{seed ? seed : 1};
    std::vector<CWidget*> made;
    std::vector<CWidget*> containers{root};
    for (int32_t n = 0; n < o.widgets; ++n) {
        CWidget* parent = containers[size_t(rnd.Next() % containers.size())];
        if (parent->GetChildCount() >= o.maxChildren) parent = root;
        const int32_t pw = parent->GetWidth() > 8 ? parent->GetWidth() : 8;
        const int32_t ph = parent->GetHeight() > 8 ? parent->GetHeight() : 8;
        const int32_t w = rnd.Range(2, pw * 3 / 4 + 2);
        const int32_t h = rnd.Range(2, ph * 3 / 4 + 2);
        const int32_t x = rnd.Range(-w / 3, pw - w / 2);
        const int32_t y = rnd.Range(-h / 3, ph - h / 2);
        const gCRect frame{x, y, x + w, y + h};
        const bool plain = rnd.Chance(25);
        CWidget* wdg = plain ? AddWidget<CWidget>(parent, frame) : AddWidget<PaintedWidget>(parent, frame);
        if (!wdg) break;
        made.push_back(wdg);
        if (rnd.Chance(o.hiddenPercent)) wdg->shown = 0;
        if (rnd.Chance(o.fadedPercent)) wdg->opacity = rnd.Chance(20) ? 0 : rnd.Range(1, 254);
        wdg->propagateOpacity = rnd.Chance(80) ? 1 : 0;
        if (!plain) {
            uint32_t colour = rnd.Next() | 0xFF000000u;
            if (rnd.Chance(o.translucentPercent)) colour = (colour & 0x00FFFFFFu) | uint32_t(rnd.Range(0, 254)) << 24;
            SetPaint(wdg, colour);
            if (rnd.Chance(o.opaquePercent)) {
                wdg->opaque = 1;
            } else if (rnd.Chance(o.regionPercent)) {
                const int32_t qx = rnd.Range(0, w - 1), qy = rnd.Range(0, h - 1);
                const gCRect q{qx, qy, rnd.Range(qx + 1, w), rnd.Range(qy + 1, h)};
                (void)wdg->AddOpaqueRect(&q);
            }
        }
        if (rnd.Chance(o.effectsPercent)) {
            const int32_t margin = rnd.Range(0, 6);
            const gCRect area{-margin + rnd.Range(-2, 2), -margin, w + margin, h + margin + rnd.Range(0, 3)};
            auto* effect = new TestEffect(area, rnd.Next());
            effect->opacity = rnd.Chance(50) ? 255 : rnd.Range(0, 254);
            const int32_t group = rnd.Range(0, 2);
            const int32_t place = rnd.Range(0, 3);
            int32_t rc = group == 0 ? wdg->AttachEffectUnder(effect, place, 0)
                         : group == 1 ? wdg->AttachEffectOver(effect, place, 0)
                                      : wdg->AttachEffectOverlay(effect, place, 0);
            if (rc == 0 && rnd.Chance(30)) {
                const gCRect hide{0, 0, rnd.Range(1, w), rnd.Range(1, h)};
                (void)effect->InvalidateRect(hide, 0);
            }
        }
        if (rnd.Chance(55)) containers.push_back(wdg);
    }
    return made;
}
