// Streamed playbacks: the fill arithmetic (pitch, loops, the room rule) on a fake output, failures,
// reaping, stopping; and real playing through SDL's dummy audio driver.
#include "framework/shell/CPlatformAudioManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/AudioDevice.h"
#include "framework/shell/CSound.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/WaveBytes.h"

namespace {

using Playback = CPlatformAudioManager::CPlaybackInstance;

struct AudioWorld {
    tztest::ShellServices services;
    platform::FakeAudioDevice device;
    platform::ScopedService<platform::AudioDevice> audio{device};
    tztest::TestApp app;
    CPlatformAudioManager& manager = app.GetAudioManager();
};

constexpr int64_t kDataOffset = 10;

// A sound whose samples stay in a memory stream, behind a few other bytes.
struct StreamedSound {
    StreamedSound(int32_t bits, int32_t channels, int32_t frames)
    {
        const size_t frameBytes = size_t(bits / 8 * channels);
        bytes.assign(size_t(kDataOffset) + frameBytes * size_t(frames), 0xEE);
        for (size_t i = 0; i < frameBytes * size_t(frames); ++i) bytes[size_t(kDataOffset) + i] = uint8_t(i * 7 + i / 251);
        block.emplace(bytes.data(), int32_t(bytes.size()));
        stream.emplace(&*block);
        (void)sound.SetFormat(bits, channels == 2, 8000, 0);
        sound.SetStreamSource(&*stream, kDataOffset, frames);
    }
    // The samples of frames [0, frames).
    std::vector<uint8_t> Samples(int32_t frames) const
    {
        const auto from = bytes.begin() + kDataOffset;
        return std::vector<uint8_t>(from, from + frames * sound.frameBytes);
    }

    std::vector<uint8_t> bytes;
    std::optional<gCOSMemBlock> block;
    std::optional<gCMemFile> stream;
    CSound sound;
};

// Plays every block the playback queues until it stops queueing (bounded).
void PlayOut(platform::FakeAudioDevice::Stream* out, int32_t limit = 1000)
{
    while (limit-- > 0 && out->PlayNext()) {
    }
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& v, int32_t times)
{
    std::vector<uint8_t> r;
    for (int32_t i = 0; i < times; ++i) r.insert(r.end(), v.begin(), v.end());
    return r;
}

} // namespace

TEST(StreamedPlayback, FillsHalvesWithWholeLoopsAndStopsShortOfTheRoomRule)
{
    struct Case {
        const char* name;
        int32_t bits, channels, frames, loops;
        std::vector<uint32_t> blocks; // lengths handed to the output, in order
    };
    // Every frame but the last two is played, once per loop; a half takes loops back to back while
    // at least 256 frames of room are left in it.
    const Case cases[] = {
        {"16-bit stereo, three halves", 16, 2, 10000, 1, {16384, 16384, 7224}},
        {"8-bit mono fits one half", 8, 1, 1002, 1, {1000}},
        {"8-bit mono, three loops in one half", 8, 1, 1002, 3, {3000}},
        {"16-bit stereo, loops leave 196 frames of room", 16, 2, 3902, 2, {15600, 15600}},
        {"16-bit mono, loops split across halves", 16, 1, 5002, 2, {16384, 3616}},
    };
    for (const Case& c : cases) {
        AudioWorld world;
        StreamedSound s(c.bits, c.channels, c.frames);
        Playback playback(world.manager.Device(), &s.sound, c.loops, 0);
        ASSERT_GT(playback.id.load(), 0) << c.name;
        ASSERT_EQ(world.device.streams.size(), 1u) << c.name;
        platform::FakeAudioDevice::Stream* out = world.device.streams[0];
        EXPECT_EQ(out->format.bits, c.bits) << c.name;
        EXPECT_EQ(out->format.channels, c.channels) << c.name;
        PlayOut(out);
        EXPECT_EQ(out->blockLengths, c.blocks) << c.name;
        EXPECT_EQ(out->played, Repeat(s.Samples(c.frames - 2), c.loops)) << c.name;
        EXPECT_EQ(playback.finished.load(), 1) << c.name;
        EXPECT_EQ(playback.Progress(), 1.0) << c.name;
        EXPECT_EQ(playback.LoopsLeft(), 0) << c.name;
    }
}

TEST(StreamedPlayback, EndlessLoopsKeepPlaying)
{
    AudioWorld world;
    StreamedSound s(8, 1, 1002);
    Playback playback(world.manager.Device(), &s.sound, -1, 0);
    platform::FakeAudioDevice::Stream* out = world.device.streams.at(0);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(out->PlayNext());
    EXPECT_EQ(playback.finished.load(), 0);
    EXPECT_EQ(playback.LoopsLeft(), -1);
    // 16 loops of 1000 frames fill a half (room 384 left, then 384 more frames of the next loop).
    EXPECT_EQ(out->blockLengths[0], 16384u);
    EXPECT_EQ(std::vector<uint8_t>(out->played.begin(), out->played.begin() + 3000), Repeat(s.Samples(1000), 3));
}

TEST(StreamedPlayback, PitchMovesProgressButStreamsNothing)
{
    struct Case {
        int32_t semitones;
        float pitch;
        double progress; // after the two first fills
    };
    // 8-bit mono, 100002 frames: each fill covers pitch x 16384 frames of the sound.
    const Case cases[] = {
        {12, 2.0f, 2 * 2.0 * 16384 / 100000},
        {-12, 0.5f, 2 * 0.5 * 16384 / 100000},
        {24, 4.0f, 1.0}, // the second fill reaches the end
    };
    for (const Case& c : cases) {
        AudioWorld world;
        StreamedSound s(8, 1, 100002);
        Playback playback(world.manager.Device(), &s.sound, 1, c.semitones);
        EXPECT_EQ(playback.pitch, c.pitch) << c.semitones;
        EXPECT_NEAR(playback.Progress(), c.progress, 1e-12) << c.semitones;
        EXPECT_EQ(world.device.streams.at(0)->QueuedBlocks(), 0) << c.semitones;
        EXPECT_EQ(playback.finished.load(), 1) << c.semitones;
        EXPECT_GT(playback.id.load(), 0) << c.semitones;
    }
    EXPECT_EQ(SemitonesToPitchRatio(0), 1.0f);
    EXPECT_NEAR(SemitonesToPitchRatio(7), 1.4983071f, 1e-6f);
}

TEST(StreamedPlayback, FailuresLeaveItFinishedWithIdMinusOne)
{
    for (const bool failOpen : {true, false}) {
        AudioWorld world;
        world.device.failOpens = failOpen;
        world.device.failWrites = !failOpen;
        StreamedSound s(8, 1, 5000);
        EXPECT_EQ(s.sound.Play(0), -1) << failOpen;
        ASSERT_EQ(world.manager.playbacks.Count(), 1) << failOpen;
        EXPECT_EQ(world.manager.playbacks[0]->finished.load(), 1) << failOpen;
        world.manager.ReapFinished();
        EXPECT_EQ(world.manager.playbacks.Count(), 0) << failOpen;
    }
    {
        // A write that fails from the output's thread.
        AudioWorld world;
        StreamedSound s(8, 1, 50000);
        const int32_t id = s.sound.Play(0);
        EXPECT_GT(id, 0);
        world.device.failWrites = true;
        ASSERT_TRUE(world.device.streams.at(0)->PlayNext());
        EXPECT_EQ(world.manager.playbacks[0]->id.load(), -1);
        EXPECT_EQ(world.manager.playbacks[0]->finished.load(), 1);
    }
    {
        // The stream ends before the samples it promised.
        AudioWorld world;
        StreamedSound s(8, 1, 50000);
        s.sound.byteCount = 60000;
        EXPECT_GT(s.sound.Play(0), 0);
        platform::FakeAudioDevice::Stream* out = world.device.streams.at(0);
        PlayOut(out);
        EXPECT_EQ(world.manager.playbacks[0]->finished.load(), 1);
        EXPECT_EQ(out->played.size() % 16384, 0u);
        EXPECT_LT(out->played.size(), 50000u);
    }
}

TEST(StreamedPlayback, AStreamOfUnknownLengthPlaysFromWhereItStandsToItsEnd)
{
    AudioWorld world;
    StreamedSound s(16, 1, 10000);
    s.sound.SetStreamSource(&*s.stream, 0, 0);
    ASSERT_EQ(s.stream->Seek(kDataOffset + 2), kResultSuccess);
    EXPECT_GT(s.sound.Play(0), 0);
    platform::FakeAudioDevice::Stream* out = world.device.streams.at(0);
    PlayOut(out);
    // A half takes one read: the rest of the stream, in whole frames.
    EXPECT_EQ(out->blockLengths, (std::vector<uint32_t>{16384, 3614}));
    const std::vector<uint8_t> all = s.Samples(10000);
    EXPECT_EQ(out->played, std::vector<uint8_t>(all.begin() + 2, all.end()));
    EXPECT_EQ(world.manager.playbacks[0]->finished.load(), 1);
}

TEST(StreamedPlayback, FinishedOnlyOnceTheLastHalfHasPlayed)
{
    AudioWorld world;
    StreamedSound s(8, 1, 20002);
    EXPECT_GT(s.sound.Play(0), 0);
    platform::FakeAudioDevice::Stream* out = world.device.streams.at(0);
    Playback* p = world.manager.playbacks[0];
    // Both halves are queued at the start; the first comes back with nothing left to fill it.
    ASSERT_TRUE(out->PlayNext());
    EXPECT_EQ(p->finished.load(), 0) << "the second half is still playing";
    ASSERT_TRUE(out->PlayNext());
    EXPECT_EQ(p->finished.load(), 1);
    EXPECT_EQ(out->blockLengths, (std::vector<uint32_t>{16384, 3616}));
}

TEST(AudioManager, ReapsFinishedPlaybacksWithoutSkippingNeighbours)
{
    AudioWorld world;
    StreamedSound s(8, 1, 20002);
    for (int i = 0; i < 5; ++i) ASSERT_GT(s.sound.Play(0), 0);
    // Playbacks 1, 2 and 4 play out; 0 and 3 stay.
    for (const int32_t i : {1, 2, 4}) PlayOut(world.device.streams.at(size_t(i)));
    Playback* kept0 = world.manager.playbacks[0];
    Playback* kept3 = world.manager.playbacks[3];

    world.app.tickCounter = 254;
    (void)world.app.OnHeartbeat(0);
    EXPECT_EQ(world.manager.playbacks.Count(), 5) << "only every 256th tick reaps";
    (void)world.app.OnHeartbeat(0);
    ASSERT_EQ(world.manager.playbacks.Count(), 2);
    EXPECT_EQ(world.manager.playbacks[0], kept0);
    EXPECT_EQ(world.manager.playbacks[1], kept3);
    EXPECT_EQ(world.device.streams.size(), 2u);
}

TEST(AudioManager, StoppingOrDeletingASoundEndsOnlyItsPlaybacks)
{
    AudioWorld world;
    StreamedSound a(8, 1, 20002);
    auto b = std::make_unique<StreamedSound>(16, 2, 20002);
    ASSERT_GT(a.sound.Play(0), 0);
    ASSERT_GT(b->sound.Play(0), 0);
    ASSERT_GT(a.sound.Play(0), 0);
    ASSERT_GT(b->sound.Play(0), 0);
    world.manager.StopSound(&a.sound);
    ASSERT_EQ(world.manager.playbacks.Count(), 2);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(world.manager.playbacks[i]->sound, &b->sound);
    b.reset();
    EXPECT_EQ(world.manager.playbacks.Count(), 0);
    EXPECT_TRUE(world.device.streams.empty());
}

// Real output: SDL's dummy driver takes the samples at their rate on its own thread.
TEST(AudioManager, PlaysThroughTheDummyDriver)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    tztest::ShellServices services;
    tztest::TestApp app;
    CPlatformAudioManager& manager = app.GetAudioManager();
    ASSERT_NE(manager.Device(), nullptr);

    tztest::WaveLayout layout;
    layout.samples.assign(800, 0x90); // 0.1 s at 8000 Hz
    std::vector<uint8_t> wave = tztest::WaveFile(layout);
    gCOSMemBlock block(wave.data(), int32_t(wave.size()));
    gCMemFile stream(&block);
    CSound buffered;
    ASSERT_EQ(buffered.LoadFromStream(&stream), kResultSuccess);
    ASSERT_EQ(buffered.Play(0), 0);

    StreamedSound streamed(16, 2, 2002); // two halves at 8000 Hz: 0.25 s
    const int32_t id = streamed.sound.Play(0);
    ASSERT_GT(id, 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((buffered.buffer->IsPlaying() || !manager.playbacks[0]->finished.load()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(buffered.buffer->IsPlaying());
    EXPECT_EQ(manager.playbacks[0]->finished.load(), 1);
    EXPECT_EQ(manager.playbacks[0]->Progress(), 1.0);
    manager.ReapFinished();
    EXPECT_EQ(manager.playbacks.Count(), 0);
}
