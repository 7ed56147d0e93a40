// The real sound output (SDL's silent driver) at the program's end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/platform/AudioDevice.h"

namespace {

// Still playing when the program ends; reachable, so no leak.
platform::AudioBuffer* gPlaying = nullptr;

// Registered before the device is first used, so it runs after the device's own end: the output
// mixes about every 23 ms, and a callback still running would meet a device that is gone.
void PauseAfterTheDevice() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

void PlayUntilTheExit()
{
    std::atexit(PauseAfterTheDevice);
    platform::AudioDevice& device = platform::AudioDevice::Real();
    if (!device.Available()) std::_Exit(3);
    platform::AudioFormat format;
    format.rate = 44100;
    format.channels = 2;
    format.bits = 16;
    gPlaying = platform::AudioBuffer::Create(device, format, 44100 * 4 * 10).release(); // ten seconds
    if (!gPlaying || !gPlaying->Play()) std::_Exit(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // the output is mixing
    std::exit(0);
}

} // namespace

TEST(AudioDeviceDeathTest, ASoundPlayingAtTheProgramsEndStopsBeforeTheDeviceGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EXIT(PlayUntilTheExit(), ::testing::ExitedWithCode(0), "");
}
