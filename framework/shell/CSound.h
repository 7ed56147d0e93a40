#pragma once
// CSound: a sound loaded from an "audi" resource, whose data is a RIFF WAVE file of PCM samples. The
// samples are kept in an audio buffer that plays them once per Play. A sound may instead name a
// stream that holds its samples; then the audio manager plays it in pieces through a streamed
// playback (see CPlatformAudioManager).
#include <cstdint>
#include <memory>

#include "framework/core/gCResourceObject.h"
#include "framework/platform/AudioDevice.h"

class gCStream;
class gCResIndex;

class CSound : public gCResourceObject {
public:
    CSound();
    ~CSound() override;

    // A sound loaded from the resource of that id; null when it fails or there is no application.
    static CSound* CreateByID(int32_t id, gCStream* file, gCResIndex* index);

    // A null file, or the application's, means the application's resource file. 1 without an
    // application; the seek's code; the size read's code (reported); 17 for a size the file cannot
    // hold; then the code of LoadFromStream on exactly the resource's bytes.
    [[nodiscard]] virtual int32_t LoadByName(const gCString& name, gCStream* file, gCResIndex* index);
    [[nodiscard]] virtual int32_t LoadById(int32_t id, gCStream* file, gCResIndex* index);

    // Stops the sound's playbacks, then LoadWav. 1 without an application.
    [[nodiscard]] int32_t LoadFromStream(gCStream* stream);
    // From the stream's position: 17 for fewer than 20 bytes; 10 (the stream put back where it was)
    // when the bytes are not RIFF; else gReadWaveData's code.
    [[nodiscard]] int32_t LoadWav(gCStream* stream);

    // bits 16 means 16-bit samples, anything else 8-bit. Stops the sound and makes a silent buffer of
    // frames frames: 24 without sound output or memory for it.
    [[nodiscard]] int32_t SetFormat(int32_t bits, int32_t stereo, int32_t rate, int32_t frames);
    [[nodiscard]] int32_t SetLength(int32_t frames);
    [[nodiscard]] int32_t CreateBuffer();
    // The samples stay in the stream (frames frames from dataOffset) and are read while playing; the
    // stream must outlive the sound's playbacks. Any buffer is released.
    void SetStreamSource(gCStream* stream, int64_t dataOffset, int32_t frames);

    // The playback's id, 0 for a buffered sound that played (or has no samples), -1 on failure.
    int32_t Play(int32_t semitones);

    platform::AudioFormat Format() const;

    std::unique_ptr<platform::AudioBuffer> buffer;
    int32_t bits16 = 0;
    int32_t stereo = 0;
    int32_t rate = 22000;
    int32_t frameBytes = 1;
    gCStream* streamSource = nullptr;
    int64_t dataOffset = 0;
    int32_t byteCount = 0; // whole frames
    int32_t serial = 0;

private:
    [[nodiscard]] int32_t LoadResource(int32_t rc, gCStream* file);
};

// Reads the wave header at the stream's position, sets the sound's format and reads the samples into
// its buffer: the header's code; 5 when there is no buffer (no samples); the read's code.
[[nodiscard]] int32_t gReadWaveData(gCStream* stream, CSound* sound);

// 2^(semitones / 12).
float SemitonesToPitchRatio(int32_t semitones);
