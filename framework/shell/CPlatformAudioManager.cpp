/*
 * Plays sounds for the manager. A buffered sound is started and stopped through its own buffer. A
 * streamed sound gets a CPlaybackInstance that opens an output stream and keeps the two halves of
 * data_ queued. Each time the output hands a half back, OnHalfPlayed refills it through Fill and
 * writes it again under the instance's recursive lock. Fill moves progress_ through the sound's
 * frames and counts loops down. finished is set once nothing is left queued, and ReapFinished then
 * deletes the playback on the UI thread.
 */
#include "framework/shell/CPlatformAudioManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/core/gCStream.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/shell/CSound.h"

namespace {

// Each instance takes the next value, so the first id is 1; a failed instance overwrites its id
// with -1.
std::atomic<int32_t> gPlaybackCounter{0};

// How long stopping a buffer waits for the output to let go of it.
constexpr uint32_t kStopWaitMilliseconds = 2000;

} // namespace

using CPlaybackInstance = CPlatformAudioManager::CPlaybackInstance;

CPlaybackInstance::CPlaybackInstance(platform::AudioDevice* device, CSound* playedSound, int32_t loops,
                                     int32_t semitones)
    : pitch(SemitonesToPitchRatio(semitones)), sound(playedSound), loops_(loops)
{
    id = ++gPlaybackCounter;
    if (!sound) {
        finished = 1;
        id = -1;
        return;
    }
    if (!sound->streamSource) {
        if (sound->buffer) (void)sound->buffer->Play();
        return;
    }
    if (device) output_ = device->Open(sound->Format(), &CPlaybackInstance::OnHalfPlayed, this);
    if (!output_) {
        finished = 1;
        id = -1;
        return;
    }
    // Held while both halves are queued, so a half played meanwhile is refilled only behind the second.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // If the first half holds the whole sound (progress_ reached 1), the second is not queued. If
    // nothing was written at all, no block is queued and the playback is finished at once.
    if (!Queue(0)) return;
    if (progress_ < 1.0 && !Queue(1)) return;
    if (output_->QueuedBlocks() == 0) finished = 1;
}

CPlaybackInstance::~CPlaybackInstance()
{
    // Set first, so an output callback arriving while the stream closes returns without touching
    // the instance.
    stopping = 1;
    if (sound && !sound->streamSource) {
        if (sound->buffer) sound->buffer->Stop();
        return;
    }
    // Closing waits for the output's thread, whose calls return at once from now on.
    output_.reset();
}

bool CPlaybackInstance::Queue(uint32_t half)
{
    // Half 0 is the first kHalfBytes of data_, half 1 the next, and the same index is passed with
    // the write.
    uint8_t* bytes = data_ + half * kHalfBytes;
    const int32_t length = Fill(bytes);
    // An empty fill queues nothing and is not a failure.
    if (length <= 0) return true;
    if (output_->Write(bytes, uint32_t(length), half)) return true;
    id = -1;
    finished = 1;
    return false;
}

void CPlaybackInstance::OnHalfPlayed(void* user, uint32_t half)
{
    auto* self = static_cast<CPlaybackInstance*>(user);
    if (self->stopping) return;
    std::lock_guard<std::recursive_mutex> hold(self->lock_);
    // Checked again under the lock, because the destructor may have set stopping while this thread
    // waited for it.
    if (self->stopping || half > 1) return;
    if (!self->Queue(half)) return;
    // The last half still queued plays to its end before the playback counts as finished.
    if (self->output_->QueuedBlocks() == 0) self->finished = 1;
}

int32_t CPlaybackInstance::Fill(uint8_t* half)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // Only a sound with a stream source has samples to fill from.
    if (!sound || !sound->streamSource || !half || progress_ >= 1.0 || loops_ == 0) return 0;
    const int32_t frameBytes = sound->frameBytes;
    if (frameBytes <= 0) return 0;
    gCStream* const source = sound->streamSource;
    int32_t written = 0;
    for (;;) {
        // Room left in the half, in whole frames. For example, 16384 bytes of 4-byte frames gives
        // 4096; once fewer than 256 fit, the fill ends.
        int32_t frames = (kHalfBytes - written) / frameBytes;
        if (frames < kMinimumFrames) return written;
        const int32_t total = sound->byteCount / frameBytes;
        double start = 0;
        // progress_ is a fraction of the last usable frame index, total-2. For example, with total
        // 10002 and progress 0.5: last is 10000, start is 5000, 4096 frames end at 9096, and
        // progress_ becomes 0.9096.
        if (total > 2) {
            const double last = double(total - 2);
            start = last * progress_;
            const double end = std::min(last, start + double(pitch) * frames);
            frames = int32_t(std::nearbyint((end - start) / double(pitch)));
            progress_ = std::min(1.0, end / last);
            // At the end, a positive loop count drops by one and restarts from 0 while plays
            // remain, and -1 restarts without end. On the last play progress_ stays at 1, so later
            // fills return 0.
            if (progress_ >= 1.0) {
                if (loops_ > 0) {
                    if (--loops_ > 0) progress_ = 0;
                } else if (loops_ == -1) {
                    progress_ = 0;
                }
            }
        }
        // Only samples at their own rate are streamed.
        if (pitch != 1.0f) return 0;
        uint8_t* at = half + written;
        if (total > 2) {
            // The start frame is counted from the sample data's offset in the stream.
            const int64_t from = sound->dataOffset + int64_t(std::nearbyint(start)) * frameBytes;
            if (source->Seek(from) != kResultSuccess) return 0;
        } else {
            // A stream of unknown length: play what it still holds, in whole frames.
            const int64_t left = source->GetLength() - source->GetPosition();
            // Less than one whole frame left ends the playback with what this fill already wrote.
            if (left < frameBytes) {
                finished = 1;
                return written;
            }
            frames = int32_t(std::min<int64_t>(frames, left / frameBytes));
        }
        const uint32_t bytes = uint32_t(frames) * uint32_t(frameBytes);
        const int64_t before = source->GetPosition();
        // A failed or short read makes the whole fill answer 0, even after earlier passes wrote
        // bytes.
        if (source->ReadBytes(at, bytes) != kResultSuccess || source->GetPosition() - before != int64_t(bytes))
            return 0;
        if (frames <= 0 && progress_ < 1.0) return written; // nothing moves on: never spin
        written += frames * frameBytes;
        // With a known length the loop goes on until the half has too little room or the last play
        // has ended; a stream of unknown length is read once per fill.
        if (total <= 2 || loops_ == 0) return written;
    }
}

double CPlaybackInstance::Progress()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return progress_;
}

int32_t CPlaybackInstance::LoopsLeft()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return loops_;
}

CPlatformAudioManager::CPlatformAudioManager() { playbacks.SetGrowBy(-1); }

CPlatformAudioManager::~CPlatformAudioManager() { RemoveAll(); }

platform::AudioDevice* CPlatformAudioManager::Device()
{
    platform::AudioDevice& device = platform::AudioDevice::Get();
    // Null when the device reports itself unavailable; an instance given null then fails to open
    // an output.
    return device.Available() ? &device : nullptr;
}

int32_t CPlatformAudioManager::Play(CSound* sound, int32_t semitones)
{
    if (!sound) return -1;
    if (!sound->streamSource) {
        if (!sound->buffer) return 0;
        return sound->buffer->Play() ? 0 : -1;
    }
    // The sound plays once (loops 1). A playback whose start failed is still added and answers id
    // -1; being finished, it is reaped later.
    auto* playback = new (std::nothrow) CPlaybackInstance(Device(), sound, 1, semitones);
    if (!playback) return -1;
    if (playbacks.Add(playback) != kResultSuccess) {
        delete playback;
        return -1;
    }
    return playback->id;
}

void CPlatformAudioManager::StopSound(CSound* sound)
{
    if (!sound) return;
    if (sound->streamSource) {
        // Walked from the end, so a removal does not shift entries still to be checked.
        for (int32_t i = playbacks.Count() - 1; i >= 0; --i) {
            if (playbacks[i]->sound == sound) RemoveAt(i);
        }
        return;
    }
    if (!sound->buffer) return;
    sound->buffer->Stop();
    platform::Clock& clock = platform::Clock::Get();
    const uint32_t stoppedAt = clock.Milliseconds();
    while (sound->buffer->IsPlaying() && clock.Milliseconds() - stoppedAt < kStopWaitMilliseconds) clock.Sleep(0);
}

void CPlatformAudioManager::ReapFinished()
{
    for (int32_t i = playbacks.Count() - 1; i >= 0; --i) {
        if (playbacks[i]->finished) RemoveAt(i);
    }
}

void CPlatformAudioManager::RemoveAll()
{
    for (int32_t i = playbacks.Count() - 1; i >= 0; --i) RemoveAt(i);
}

void CPlatformAudioManager::RemoveAt(int32_t index)
{
    // Deleting the instance closes its output, which waits for the output's thread.
    delete playbacks[index];
    playbacks.RemoveAt(index);
}
