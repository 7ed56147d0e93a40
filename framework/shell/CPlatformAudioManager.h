#pragma once
// CPlatformAudioManager: the application's one audio manager. It plays sounds, stops them and reaps
// the streamed playbacks that have finished (every 256th heartbeat tick). A sound with samples in
// memory plays through its own buffer; a sound with a stream source plays through a
// CPlaybackInstance, which refills two 16384-byte halves from the output's callback thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "framework/core/gCArray.h"
#include "framework/platform/AudioDevice.h"

class CSound;

class CPlatformAudioManager {
public:
    class CPlaybackInstance {
    public:
        static constexpr int32_t kHalfBytes = 16384;
        // A fill stops when less room than this many frames is left in the half.
        static constexpr int32_t kMinimumFrames = 256;

        // Starts playing at once: both halves are filled and queued. Failure leaves it finished with id -1.
        CPlaybackInstance(platform::AudioDevice* device, CSound* sound, int32_t loops, int32_t semitones);
        virtual ~CPlaybackInstance();
        CPlaybackInstance(const CPlaybackInstance&) = delete;
        CPlaybackInstance& operator=(const CPlaybackInstance&) = delete;

        // Fills one half from the sound's stream source; the bytes written, at most kHalfBytes. Runs on
        // the output's thread as well as the UI thread, under the instance's lock.
        [[nodiscard]] virtual int32_t Fill(uint8_t* half);

        double Progress();
        int32_t LoopsLeft();

        std::atomic<int32_t> finished{0};
        std::atomic<int32_t> stopping{0};
        std::atomic<int32_t> id{0};
        const float pitch = 1.0f;
        CSound* const sound = nullptr; // not owned

    private:
        // The output handed a half back: refill and queue it, or finish once nothing is left queued.
        static void OnHalfPlayed(void* user, uint32_t half);
        [[nodiscard]] bool Queue(uint32_t half);

        // Guarded by lock_ (recursive: the first fills and queueing hold it around Fill).
        double progress_ = 0;
        int32_t loops_ = 1; // plays left; -1 without end
        uint8_t data_[2 * kHalfBytes] = {};
        std::recursive_mutex lock_;
        std::unique_ptr<platform::AudioStream> output_;
    };

    CPlatformAudioManager();
    ~CPlatformAudioManager();
    CPlatformAudioManager(const CPlatformAudioManager&) = delete;
    CPlatformAudioManager& operator=(const CPlatformAudioManager&) = delete;

    // The sound output, or null when there is none.
    platform::AudioDevice* Device();

    // A buffered sound: 0 (also without samples), -1 when it cannot play; the semitones do not change
    // it. A streamed sound: the new playback's id, -1 on failure.
    [[nodiscard]] int32_t Play(CSound* sound, int32_t semitones);
    // Ends the sound's playing: its streamed playbacks are destroyed, its buffer stopped.
    void StopSound(CSound* sound);
    // Destroys the streamed playbacks that have finished.
    void ReapFinished();
    void RemoveAll();

    gCArray<CPlaybackInstance*> playbacks;

private:
    void RemoveAt(int32_t index);
};
