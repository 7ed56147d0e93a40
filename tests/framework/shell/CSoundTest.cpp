// Sounds from "audi" resources: the resource's bounds, the wave reader's answers and the samples kept.
#include "framework/shell/CSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gResult.h"
#include "framework/platform/AudioDevice.h"
#include "framework/platform/MessageBoxes.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/WaveBytes.h"

namespace {

using tztest::Bytes;
using tztest::WaveFile;
using tztest::WaveLayout;

// The id of the one sound in every file built here; kSoundId + 1 serves as an id with no resource.
constexpr int32_t kSoundId = 90000;

// An application with a fake sound output and message boxes that record reports.
struct SoundWorld {
    tztest::ShellServices services;
    platform::FakeAudioDevice device;
    platform::ScopedService<platform::AudioDevice> audio{device};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    // The audio and box scopes are declared before app, so the application is built with the fake
    // output and recording boxes in place and is destroyed before they go.
    tztest::TestApp app;
};

// A resource file holding one "audi" resource: its byte count (given or true), then the bytes.
struct SoundResource {
    // A declaredSize of -1 writes the wave's true length. cutTo truncates the whole built file, so
    // reads run out partway through the record.
    explicit SoundResource(const Bytes& wave, int64_t declaredSize = -1, size_t cutTo = SIZE_MAX)
    {
        Bytes record;
        // 0x80000000 passes the >= 0 test as an int64 and is written as that bit pattern.
        tztest::PutU32(record, uint32_t(declaredSize >= 0 ? declaredSize : int64_t(wave.size())));
        record.insert(record.end(), wave.begin(), wave.end());
        tztest::GrfBuilder grf;
        grf.Chunk(tztest::FourCC("audi"), kSoundId, u"click", record);
        if (grf.bytes.size() > cutTo) grf.bytes.resize(cutTo);
        // dir and file are initialised before this body runs, even though they are declared below
        // it, so dir.Put and file.Open are usable here.
        const gCFRef ref(gCString::FromUtf8(dir.Put("sounds.grf", grf.bytes)));
        EXPECT_EQ(file.Open(&ref, gCFile::kAccessRead), kResultSuccess);
    }
    tztest::TempDir dir{"sound"};
    gCFile file;
};

std::vector<uint8_t> Samples(size_t n)
{
    std::vector<uint8_t> s(n);
    // Byte i is i * 7 + 3 modulo 256 (0 gives 3, 1 gives 10, 37 gives 6), so a shifted or cut copy
    // fails the comparison.
    for (size_t i = 0; i < n; ++i) s[i] = uint8_t(i * 7 + 3);
    return s;
}

} // namespace

TEST(SoundLoad, ResourcesAndTheirAnswers)
{
    struct Case {
        const char* name;
        std::function<void(WaveLayout&)> change;
        int32_t result;
        int32_t frameBytes = 1;
        uint32_t keptBytes = 64; // whole frames of the samples
    };
    // With 4-byte frames, 63 sample bytes hold 15 whole frames, so 60 are kept. A single byte of
    // 16-bit mono is no frame at all and, like an empty chunk, gives kResultNoMemory.
    const Case cases[] = {
        {"8-bit mono", [](WaveLayout&) {}, kResultSuccess},
        {"16-bit stereo", [](WaveLayout& s) { s.bits = 16, s.channels = 2; }, kResultSuccess, 4, 64},
        {"a partial last frame is left out", [](WaveLayout& s) { s.bits = 16, s.channels = 2, s.samples.resize(63); },
         kResultSuccess, 4, 60},
        {"no samples", [](WaveLayout& s) { s.samples.clear(); }, kResultNoMemory},
        {"less than one frame", [](WaveLayout& s) { s.bits = 16, s.samples.resize(1); }, kResultNoMemory},
        {"32-bit float", [](WaveLayout& s) { s.tag = 3, s.bits = 32; }, kResultInvalidFile},
        {"block align disagrees", [](WaveLayout& s) { s.blockAlign = 2; }, kResultInvalidFile},
        {"data chunk larger than the resource", [](WaveLayout& s) { s.dataLength = 65; }, kResultInvalidFile},
    };
    for (const Case& c : cases) {
        SoundWorld world;
        WaveLayout layout;
        layout.samples = Samples(64);
        // Each change edits the layout before WaveFile turns it into bytes.
        c.change(layout);
        SoundResource res(WaveFile(layout));
        CSound sound;
        EXPECT_EQ(sound.LoadById(kSoundId, &res.file, nullptr), c.result) << c.name;
        if (c.result != kResultSuccess) {
            EXPECT_FALSE(sound.buffer) << c.name;
            continue;
        }
        EXPECT_EQ(sound.frameBytes, c.frameBytes) << c.name;
        EXPECT_EQ(sound.byteCount, int32_t(c.keptBytes)) << c.name;
        EXPECT_EQ(sound.rate, 8000) << c.name;
        // A sound loaded from a resource keeps its samples in its buffer, not in a stream.
        EXPECT_EQ(sound.streamSource, nullptr) << c.name;
        ASSERT_TRUE(sound.buffer) << c.name;
        ASSERT_EQ(sound.buffer->Size(), c.keptBytes) << c.name;
        // Only the kept whole frames are compared; the trailing partial frame is not checked.
        EXPECT_TRUE(std::equal(layout.samples.begin(), layout.samples.begin() + c.keptBytes, sound.buffer->Data())) << c.name;
    }
}

TEST(SoundLoad, TheResourceSizeBoundsTheWave)
{
    const Bytes wave = WaveFile(WaveLayout{});
    struct Case {
        const char* name;
        int64_t declared;
        size_t cutTo;
        int32_t result;
        bool reported;
    };
    const Case cases[] = {
        // The wave's own lengths fit the file but not the resource: the samples are outside it.
        {"size one byte short of the wave", int64_t(wave.size()) - 1, SIZE_MAX, kResultInvalidFile, false},
        {"size beyond the file", int64_t(wave.size()) + 1, SIZE_MAX, kResultInvalidFile, false},
        {"negative size", 0x80000000, SIZE_MAX, kResultInvalidFile, false},
        {"giant size", 0x7FFFFFFF, SIZE_MAX, kResultInvalidFile, false},
        {"size field cut off", -1, 8 + 4 + 14 + 2, kResultReadWriteFailed, true}, // header, id, "click" CR LF
    };
    for (const Case& c : cases) {
        SoundWorld world;
        SoundResource res(wave, c.declared, c.cutTo);
        CSound sound;
        EXPECT_EQ(sound.LoadById(kSoundId, &res.file, nullptr), c.result) << c.name;
        EXPECT_FALSE(sound.buffer) << c.name;
        // Of these cases, only the cut-off size field raises a message box; the bounds failures
        // return kResultInvalidFile without one.
        ASSERT_EQ(world.boxes.shown.size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported) {
            EXPECT_NE(world.boxes.shown[0].text.find("Sound load size failed."), std::string::npos);
        }
    }
}

TEST(SoundLoad, NotRiffLeavesTheStreamWhereItWas)
{
    SoundWorld world;
    Bytes bytes = WaveFile(WaveLayout{});
    // Four bytes ahead of the RIFF tag, so the stream does not start with a wave.
    bytes.insert(bytes.begin(), {'J', 'U', 'N', 'K'});
    gCOSMemBlock block(bytes.data(), int32_t(bytes.size()));
    gCMemFile stream(&block);
    CSound sound;
    EXPECT_EQ(sound.LoadWav(&stream), kResultNotWritten);
    EXPECT_EQ(stream.GetPosition(), 0);
    // Offset 4 is where the RIFF tag starts, and loading from there succeeds.
    ASSERT_EQ(stream.Seek(4), kResultSuccess);
    EXPECT_EQ(sound.LoadWav(&stream), kResultSuccess);

    // These are the wave's first 19 bytes, RIFF tag included. Too few for its headers, they give
    // kResultInvalidFile instead of the not-RIFF answer.
    gCOSMemBlock shortBlock(bytes.data() + 4, 19);
    gCMemFile tooShort(&shortBlock);
    EXPECT_EQ(sound.LoadWav(&tooShort), kResultInvalidFile);
}

TEST(SoundLoad, WithoutOutputOrApplication)
{
    // The resource file needs no application, so it outlives the world and serves the orphan case
    // below.
    SoundResource res(WaveFile(WaveLayout{}));
    {
        // No sound output: every load ends with 24 and the sound has no buffer; playing it does nothing.
        SoundWorld world;
        world.device.available = false;
        CSound sound;
        EXPECT_EQ(sound.LoadById(kSoundId, &res.file, nullptr), kResultCreateFailed);
        EXPECT_FALSE(sound.buffer);
        EXPECT_EQ(sound.Play(0), 0);
        // Without an output, neither the load nor Play tries to open a stream.
        EXPECT_EQ(world.device.opens, 0);
    }
    // The world's scope has closed, so no application exists: loading fails, Play returns -1 and
    // CreateByID gives nullptr.
    CSound orphan;
    EXPECT_EQ(orphan.LoadById(kSoundId, &res.file, nullptr), kResultGenericFailure);
    EXPECT_EQ(orphan.Play(0), -1);
    EXPECT_EQ(CSound::CreateByID(kSoundId, &res.file, nullptr), nullptr);
}

TEST(SoundLoad, CreateByIdAndPlayTheBuffer)
{
    SoundWorld world;
    WaveLayout layout;
    layout.samples = Samples(64);
    SoundResource res(WaveFile(layout));
    std::unique_ptr<CSound> sound(CSound::CreateByID(kSoundId, &res.file, nullptr));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetID(), kSoundId);
    EXPECT_EQ(CSound::CreateByID(kSoundId + 1, &res.file, nullptr), nullptr);
    CSound byName;
    EXPECT_EQ(byName.LoadByName(gCString(u"click"), &res.file, nullptr), kResultSuccess);
    EXPECT_EQ(byName.LoadByName(gCString(u"clack"), &res.file, nullptr), kResultResourceNotFound);

    // Played whole, once per Play; a Play while it plays changes nothing.
    EXPECT_EQ(sound->Play(0), 0);
    // The second Play comes while the first is still queued: there is still one stream and one
    // block.
    EXPECT_EQ(sound->Play(5), 0);
    ASSERT_EQ(world.device.streams.size(), 1u);
    platform::FakeAudioDevice::Stream* out = world.device.streams[0];
    EXPECT_EQ(out->format.rate, 8000);
    EXPECT_EQ(out->QueuedBlocks(), 1);
    // The whole buffer goes out as one block; once it has played, the buffer is no longer playing.
    EXPECT_TRUE(out->PlayNext());
    EXPECT_FALSE(sound->buffer->IsPlaying());
    EXPECT_EQ(out->played, layout.samples);

    // Stopping ends the play at once.
    EXPECT_EQ(sound->Play(0), 0);
    world.app.GetAudioManager().StopSound(sound.get());
    EXPECT_FALSE(sound->buffer->IsPlaying());
    // After StopSound there is no block left to play.
    EXPECT_FALSE(out->PlayNext());
}

TEST(SoundLoad, NoFileMeansTheApplicationsResourceFile)
{
    SoundWorld world;
    SoundResource res(WaveFile(WaveLayout{}));
    gSetResourceFallback(kResourceFallbackApplication, &res.file, nullptr);
    std::unique_ptr<CSound> byId(CSound::CreateByID(kSoundId, nullptr, nullptr));
    EXPECT_TRUE(byId);
    EXPECT_EQ(CSound::CreateByID(kSoundId + 1, nullptr, nullptr), nullptr);
    CSound byName;
    EXPECT_EQ(byName.LoadByName(gCString(u"click"), nullptr, nullptr), kResultSuccess);
    // Cleared before res and its file are destroyed at the end of the test, so that no fallback is
    // left pointing at them.
    gSetResourceFallback(kResourceFallbackApplication, nullptr, nullptr);
}
