/*
 * Loads a sound's wave data from a resource or a stream into a platform audio buffer, and hands
 * playback to the application's audio manager. LoadById and LoadByName locate the resource.
 * LoadResource copies its length-prefixed bytes into memory, and LoadFromStream stops the sound
 * before LoadWav checks the RIFF tag. gReadWaveData then reads the header, sets the format and
 * fills the buffer. SetFormat, SetLength and SetStreamSource stop the sound before they change
 * byteCount or the buffer. Every path reaches the manager through the application, so without one
 * most calls fail or skip the stop.
 */
#include "framework/shell/CSound.h"

#include <atomic>
#include <climits>
#include <cmath>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCStream.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gWaveHeader.h"
#include "framework/imaging/gReadExact.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CPlatformAudioManager.h"

namespace {

// Shared by all sounds: each constructor takes the next value, so the first sound gets 1, and the
// atomic keeps serials distinct across threads.
std::atomic<int32_t> gSoundSerial{0};

// Null without an application; every caller checks before use.
CPlatformAudioManager* Manager()
{
    CAppBase* app = CAppBase::Get();
    return app ? &app->GetAudioManager() : nullptr;
}

} // namespace

CSound::CSound()
{
    SetTypeCode(kResTypeSound);
    serial = ++gSoundSerial;
}

CSound::~CSound()
{
    // Playbacks stop before the buffer is released, the same order the other methods keep.
    if (CPlatformAudioManager* m = Manager()) m->StopSound(this);
    buffer.reset();
}

CSound* CSound::CreateByID(int32_t id, gCStream* file, gCResIndex* index)
{
    if (!CAppBase::Get()) return nullptr;
    auto* sound = new CSound; // the framework's allocation: null when it fails
    if (!sound) return nullptr;
    // A failed load deletes the half-made sound, whose destructor also stops it.
    if (sound->LoadById(id, file, index) != kResultSuccess) {
        delete sound;
        return nullptr;
    }
    return sound;
}

int32_t CSound::LoadByName(const gCString& name, gCStream* file, gCResIndex* index)
{
    if (!CAppBase::Get()) return kResultGenericFailure;
    // Locating replaces a null file with the application's, so it must run before the file is passed on.
    const int32_t rc = LocateByName(name, file, index);
    // The locate code goes in unchanged, so a locate failure is returned as it is.
    return LoadResource(rc, file);
}

int32_t CSound::LoadById(int32_t id, gCStream* file, gCResIndex* index)
{
    if (!CAppBase::Get()) return kResultGenericFailure;
    const int32_t rc = LocateById(id, file, index);
    return LoadResource(rc, file);
}

// The resource is an int32 byte count and the wave file; the wave is read from a copy of exactly
// those bytes, so no length inside it can reach past the resource.
int32_t CSound::LoadResource(int32_t rc, gCStream* file)
{
    // Taking the locate code lets both loaders share this early exit.
    if (rc != kResultSuccess) return rc;
    int32_t size = 0;
    const int64_t before = file->GetPosition();
    rc = file->ReadInt32(&size);
    // A read that reports success but moved the position by other than 4 bytes counts as a failed
    // read.
    if (rc == kResultSuccess && file->GetPosition() - before != 4) rc = kResultReadWriteFailed;
    if (rc != kResultSuccess) {
        gReportError(kResultResourceRead, "Sound load size failed.");
        return rc;
    }
    // Negative sizes and sizes past the file's end are rejected: with length 100 and position 40
    // after the count, a size of 70 exceeds the 60 left.
    if (size < 0 || size > file->GetLength() - file->GetPosition()) return kResultInvalidFile;
    CMemBlock bytes;
    if (!bytes.SetSize(size, false)) return kResultNoMemory;
    // A zero size reads nothing, and the empty copy then fails LoadWav's minimum-length check.
    if (size > 0) {
        if (int32_t readRc = gReadExact(file, bytes.data, uint32_t(size))) return readRc;
    }
    // The memory file reads the local block, which outlives it because both end with this call.
    gCMemFile wave(&bytes);
    return LoadFromStream(&wave);
}

int32_t CSound::LoadFromStream(gCStream* stream)
{
    CPlatformAudioManager* m = Manager();
    if (!m) return kResultGenericFailure;
    // Stopped first because LoadWav replaces the buffer a playback could be using.
    m->StopSound(this);
    return LoadWav(stream);
}

int32_t CSound::LoadWav(gCStream* stream)
{
    if (!stream) return kResultBadParameter;
    const int64_t start = stream->GetPosition();
    // A negative position is treated like a too-short stream.
    if (start < 0 || stream->GetLength() - start < kWaveMinimumBytes) return kResultInvalidFile;
    uint8_t tag[4] = {};
    if (int32_t rc = gReadExact(stream, tag, sizeof tag)) return rc;
    // Seeking back lets gReadWaveData read the header from the RIFF tag, and leaves the stream
    // unmoved when the tag is wrong.
    if (int32_t rc = stream->Seek(start)) return rc;
    if (tag[0] != 'R' || tag[1] != 'I' || tag[2] != 'F' || tag[3] != 'F') return kResultNotWritten;
    return gReadWaveData(stream, this);
}

platform::AudioFormat CSound::Format() const
{
    // stereo 1 and bits16 1 give {rate, 2, 16}; zeros give {rate, 1, 8}.
    return platform::AudioFormat{rate, stereo ? 2 : 1, bits16 ? 16 : 8};
}

int32_t CSound::SetFormat(int32_t bits, int32_t isStereo, int32_t samplesPerSecond, int32_t frames)
{
    stereo = isStereo ? 1 : 0;
    rate = samplesPerSecond;
    bits16 = bits == 16 ? 1 : 0;
    // 16-bit stereo gives 4 bytes a frame, 8-bit mono 1.
    frameBytes = (bits16 ? 2 : 1) * (stereo ? 2 : 1);
    if (CPlatformAudioManager* m = Manager()) m->StopSound(this);
    // Frames that would overflow give 0 instead: with frameBytes 4, 600000000 frames exceed
    // 536870911. Zero or negative frames also give 0, so no buffer is made.
    byteCount = frames > 0 && frames <= INT32_MAX / frameBytes ? frames * frameBytes : 0;
    return CreateBuffer();
}

int32_t CSound::SetLength(int32_t frames)
{
    CPlatformAudioManager* m = Manager();
    if (!m) return kResultGenericFailure;
    m->StopSound(this);
    // Uses the frameBytes from the last SetFormat, 1 before any.
    byteCount = frames > 0 && frames <= INT32_MAX / frameBytes ? frames * frameBytes : 0;
    return CreateBuffer();
}

int32_t CSound::CreateBuffer()
{
    CPlatformAudioManager* m = Manager();
    platform::AudioDevice* device = m ? m->Device() : nullptr;
    if (!device) return kResultCreateFailed;
    buffer.reset();
    // The old buffer is always released; an empty or streamed sound then succeeds with none.
    if (byteCount == 0 || streamSource) return kResultSuccess;
    buffer = platform::AudioBuffer::Create(*device, Format(), uint32_t(byteCount));
    return buffer ? kResultSuccess : kResultCreateFailed;
}

void CSound::SetStreamSource(gCStream* stream, int64_t offset, int32_t frames)
{
    if (CPlatformAudioManager* m = Manager()) m->StopSound(this);
    buffer.reset();
    streamSource = stream;
    dataOffset = offset;
    // Computed with the current frameBytes, so it reflects the format set before.
    byteCount = frames > 0 && frames <= INT32_MAX / frameBytes ? frames * frameBytes : 0;
}

int32_t CSound::Play(int32_t semitones)
{
    CPlatformAudioManager* m = Manager();
    // -1 without an application.
    return m ? m->Play(this, semitones) : -1;
}

int32_t gReadWaveData(gCStream* stream, CSound* sound)
{
    if (!stream || !sound) return kResultBadParameter;
    // Cleared so that CreateBuffer, which skips streamed sounds, makes a buffer here.
    sound->streamSource = nullptr;
    gWaveFormat format;
    uint32_t dataLength = 0;
    if (int32_t rc = gReadWaveHeader(stream, &format, &dataLength)) return rc;
    // Zero frames makes no buffer yet; this only fixes frameBytes and the format.
    if (int32_t rc = sound->SetFormat(format.bits, format.channels == 2, format.rate, 0)) return rc;
    // Checked before the cast so a huge length cannot turn negative.
    if (dataLength > uint32_t(INT32_MAX)) return kResultInvalidFile;
    // The division drops a partial frame: 1001 bytes at 4 bytes a frame give 250 frames, so 1000
    // bytes are read.
    if (int32_t rc = sound->SetLength(int32_t(dataLength) / sound->frameBytes)) return rc;
    // Data of less than one frame leaves no buffer and lands here.
    if (!sound->buffer) return kResultNoMemory;
    // Whole frames only: a trailing partial frame is not part of the sound.
    return gReadExact(stream, sound->buffer->Data(), uint32_t(sound->byteCount));
}

// 12 gives 2.0, -12 gives 0.5, 7 about 1.498.
float SemitonesToPitchRatio(int32_t semitones) { return std::pow(2.0f, float(semitones) / 12.0f); }
