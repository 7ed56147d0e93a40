// The streamed playback's refill of one half: samples (one per channel) delivered per second, for
// the narrowest and the widest frames.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/platform/AudioDevice.h"
#include "framework/platform/EventQueue.h"
#include "framework/platform/InputState.h"
#include "framework/platform/NativeWindow.h"
#include "framework/shell/CApp.h"
#include "framework/shell/CPlatformAudioManager.h"
#include "framework/shell/CSound.h"

namespace {

// A minimal CApp whose Initialise does nothing and reports 0.
class FillApp : public CApp {
public:
    int32_t Initialise() override { return 0; }
};

void BM_StreamedFill(benchmark::State& state)
{
    const int32_t bits = int32_t(state.range(0));
    const int32_t channels = int32_t(state.range(1));
    // The fakes are declared before the app, so the app is destroyed before the services it was
    // built under.
    platform::LocalEventQueue queue;
    platform::FakeNativeWindows windows;
    platform::FakeInputState input;
    platform::FakeAudioDevice device;
    platform::ScopedService<platform::EventQueue> q(queue);
    platform::ScopedService<platform::NativeWindows> w(windows);
    platform::ScopedService<platform::InputState> i(input);
    platform::ScopedService<platform::AudioDevice> a(device);
    FillApp app;

    // 1 << 20 frames: at 16 bits stereo a frame is 16 / 8 * 2 = 4 bytes, so 4 MiB of samples; at 8
    // bits mono, 1 MiB.
    constexpr int32_t kFrames = 1 << 20;
    const int32_t frameBytes = bits / 8 * channels;
    std::vector<uint8_t> samples(size_t(kFrames) * size_t(frameBytes));
    // Multiplying by 13 and keeping the low 8 bits gives a changing byte pattern rather than a
    // constant.
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = uint8_t(k * 13);
    gCOSMemBlock block(samples.data(), int32_t(samples.size()));
    gCMemFile stream(&block);
    CSound sound;
    if (sound.SetFormat(bits, channels == 2, 44100, 0) != 0) {
        state.SkipWithError("no format");
        return;
    }
    // The sound streams every one of the kFrames frames from the memory file, starting at offset
    // 0.
    sound.SetStreamSource(&stream, 0, kFrames);
    CPlatformAudioManager::CPlaybackInstance playback(&device, &sound, -1, 0);
    std::vector<uint8_t> half(CPlatformAudioManager::CPlaybackInstance::kHalfBytes);
    int64_t bytes = 0;
    for (auto _ : state) {
        // Fill returns the bytes it put into the half; the sum gives the byte total reported
        // below.
        bytes += playback.Fill(half.data());
        benchmark::DoNotOptimize(half.data());
    }
    // Items are single-channel samples: 4 bytes at 16 bits make 2 samples, one per channel.
    state.SetItemsProcessed(bytes / (bits / 8));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StreamedFill)->Args({8, 1})->Args({16, 2});

} // namespace
