// The interface sound player: which requests play which sound, on a fake sound output that records
// the samples played.
#include "app/ui/backdrop/CEKXSound.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/platform/AudioDevice.h"
#include "framework/shell/CSound.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/WaveBytes.h"

namespace {

using tztest::Bytes;

// Sound n's samples are n + 1 repeated, so the bytes played tell which sounds played.
Bytes SoundSamples(int32_t n) { return Bytes(16, uint8_t(n + 1)); }

// An application whose resource file holds the sounds listed, on a fake sound output.
struct SoundStage {
    // Builds a resource file with one "audi" chunk per listed number, with the id
    // CEKXSound::kFirstSoundId + n. Each record is a 32-bit length followed by that many bytes of
    // a wave file, so a number left out of the list leaves a gap in the ids.
    explicit SoundStage(const std::vector<int32_t>& present)
    {
        tztest::GrfBuilder grf;
        for (int32_t n : present) {
            tztest::WaveLayout layout;
            layout.samples = SoundSamples(n);
            const Bytes wave = tztest::WaveFile(layout);
            Bytes record;
            tztest::PutU32(record, uint32_t(wave.size()));
            record.insert(record.end(), wave.begin(), wave.end());
            grf.Chunk(tztest::FourCC("audi"), CEKXSound::kFirstSoundId + n, u"sound", record);
        }
        // The file written to the temporary folder becomes the application's resource fallback,
        // which is where LoadSounds finds the chunks. The destructor clears it before the file
        // member is destroyed, because members are destroyed after the destructor body.
        const gCFRef ref(gCString::FromUtf8(dir.Put("sounds.grf", grf.bytes)));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
        gSetResourceFallback(kResourceFallbackApplication, &file, nullptr);
    }
    ~SoundStage() { gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr); }

    // Plays out everything queued; the bytes heard.
    Bytes Heard()
    {
        Bytes heard;
        // Each stream's record is cleared, then PlayNext is called until it reports nothing left.
        // Only what was queued since the last call is returned, with the streams joined in the
        // device's order.
        for (platform::FakeAudioDevice::Stream* s : device.streams) {
            s->played.clear();
            while (s->PlayNext()) {}
            heard.insert(heard.end(), s->played.begin(), s->played.end());
        }
        return heard;
    }
    // Sends one request for the sound numbered value and plays it out.
    Bytes Request(CEKXSound& player, int64_t value, uint32_t message = CEKXSound::kPlaySoundMessage)
    {
        // OnMessage must answer 0 even when the request plays nothing, so silence is judged only
        // by the bytes heard.
        EXPECT_EQ(player.OnMessage(message, nullptr, value, 0), 0);
        return Heard();
    }

    tztest::ShellServices services;
    platform::FakeAudioDevice device;
    platform::ScopedService<platform::AudioDevice> audio{device};
    tztest::TestApp app;
    tztest::TempDir dir{"uisound"};
    gCFile file;
};

} // namespace

TEST(InterfaceSound, EachNumberPlaysItsOwnSound)
{
    SoundStage stage({0, 1, 2, 3, 4});
    int32_t soundsOn = 1;
    CEKXSound player(soundsOn);
    // Nothing is loaded at construction; only LoadSounds fills the slots.
    EXPECT_EQ(player.sounds.Count(), 0);
    EXPECT_EQ(player.LoadSounds(), 0);
    ASSERT_EQ(player.sounds.Count(), 5);
    for (int32_t n = 0; n < 5; ++n) {
        EXPECT_NE(player.sounds[n], nullptr) << n;
        // Sound n's bytes are all n + 1, so a request for 3 must yield sixteen bytes of value 4
        // and nothing from any other sound.
        EXPECT_EQ(stage.Request(player, n), SoundSamples(n)) << n;
    }
}

TEST(InterfaceSound, RequestsThatPlayNothing)
{
    SoundStage stage({0, 1, 2, 3, 4});
    int32_t soundsOn = 1;
    CEKXSound player(soundsOn);
    EXPECT_EQ(player.LoadSounds(), 0);
    struct Case {
        const char* name;
        int64_t value;
        uint32_t message = CEKXSound::kPlaySoundMessage;
    };
    // Every case must stay silent: a number past the five loaded, a negative one, and two values
    // whose low 32 bits alone would name sound 0 or 1. The last case sends a valid number under
    // another message id.
    const Case cases[] = {
        {"past the last sound", 5},
        {"negative", -1},
        {"2^32 (high half set, low half 0)", int64_t(1) << 32},
        {"2^32 + 1", (int64_t(1) << 32) + 1},
        {"another message", 0, CEKXSound::kPlaySoundMessage + 1},
    };
    for (const Case& c : cases) EXPECT_TRUE(stage.Request(player, c.value, c.message).empty()) << c.name;

    // The switch is read at every request.
    soundsOn = 0;
    for (int64_t n = 0; n < 5; ++n) EXPECT_TRUE(stage.Request(player, n).empty()) << n;
    soundsOn = 1;
    // Turning the switch back on plays again without reloading anything.
    EXPECT_EQ(stage.Request(player, 4), SoundSamples(4));
}

TEST(InterfaceSound, AMissingSoundStaysSilentAndKeepsTheOthersInPlace)
{
    // Sound 2 is left out of the resource file.
    SoundStage stage({0, 1, 3, 4});
    int32_t soundsOn = 1;
    CEKXSound player(soundsOn);
    EXPECT_EQ(player.LoadSounds(), 0);
    // The gap keeps its slot as a null, so numbers 3 and 4 still reach their own sounds.
    ASSERT_EQ(player.sounds.Count(), 5);
    EXPECT_EQ(player.sounds[2], nullptr);
    EXPECT_TRUE(stage.Request(player, 2).empty());
    EXPECT_EQ(stage.Request(player, 3), SoundSamples(3));
    EXPECT_EQ(stage.Request(player, 4), SoundSamples(4));
}
