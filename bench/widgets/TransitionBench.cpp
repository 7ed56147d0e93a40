// Transition frames at 600 x 450: each procedure with two snapshots and with one, stepping the
// progress across the whole transition (frames per second = items per second).
#include <benchmark/benchmark.h>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CTransitionWidget.h"

namespace {

// The snapshots, the widget's frame and its extent all share this size: 600 x 450.
constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 450;

// A pane-like snapshot: opaque body, soft transparent margin, some texture.
CImage* Snapshot(uint32_t tint)
{
    auto* image = new CImage(kWidth, kHeight);
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < kHeight; ++y) {
        uint32_t* row = nav.Row(y);
        for (int32_t x = 0; x < kWidth; ++x) {
            // An 8-pixel margin on each side gets alpha 0x40, and the body is opaque.
            const bool margin = x < 8 || y < 8 || x >= kWidth - 8 || y >= kHeight - 8;
            const uint32_t alpha = margin ? 0x40u : 0xFFu;
            // The low 24 bits are tint plus 3x + y, masked so that a carry never reaches the alpha
            // byte. For example, tint 0x203040 at x = 10, y = 5 gives 0x203040 + 35 = 0x203063.
            row[x] = alpha << 24 | ((tint + uint32_t(x * 3 + y)) & 0x00FFFFFFu);
        }
    }
    return image;
}

void Frames(benchmark::State& state, CTransitionProc proc, bool both)
{
    CTransitionWidget widget;
    widget.frameRect = {0, 0, kWidth, kHeight};
    widget.extentRect = widget.frameRect;
    widget.sourceOne = Snapshot(0x203040u);
    // When both is false, sourceTwo is not set here, so each procedure is also timed with one
    // snapshot only.
    if (both) widget.sourceTwo = Snapshot(0x806020u);
    widget.procedure = proc;
    // The first SetProgress, at 0, runs outside the timed loop. A nonzero result skips the
    // benchmark.
    if (widget.SetProgress(0.0f, 0) != 0) state.SkipWithError("no frame");
    int32_t step = 0;
    for (auto _ : state) {
        // 0.05 to 0.95: every phase of each procedure.
        const float x = 0.05f + 0.9f * float(step % 19) / 18.0f;
        // step % 19 takes the values 0 to 18, so x runs 0.05, 0.10, ... 0.95 in steps of 0.05 and
        // then starts again. For example, step 9 gives 0.05 + 0.9 x 9 / 18 = 0.5.
        ++step;
        benchmark::DoNotOptimize(widget.SetProgress(x, 0));
        benchmark::ClobberMemory();
    }
    // One SetProgress call is one frame, so items per second read as frames per second.
    state.SetItemsProcessed(state.iterations());
}

// Six variants: three procedures, each timed with two snapshots and with one.
void BM_TransitionCrossFadeTwo(benchmark::State& s) { Frames(s, gTransitionCrossFade, true); }
void BM_TransitionCrossFadeOne(benchmark::State& s) { Frames(s, gTransitionCrossFade, false); }
void BM_TransitionTwirlTwo(benchmark::State& s) { Frames(s, gTransitionTwirl, true); }
void BM_TransitionTwirlOne(benchmark::State& s) { Frames(s, gTransitionTwirl, false); }
void BM_TransitionDissolveTwo(benchmark::State& s) { Frames(s, gTransitionNoiseDissolve, true); }
void BM_TransitionDissolveOne(benchmark::State& s) { Frames(s, gTransitionNoiseDissolve, false); }

} // namespace

BENCHMARK(BM_TransitionCrossFadeTwo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TransitionCrossFadeOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TransitionTwirlTwo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TransitionTwirlOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TransitionDissolveTwo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TransitionDissolveOne)->Unit(benchmark::kMillisecond)->MinTime(1.0);
