#include "framework/platform/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

class SdlAudioDevice;

// A stream feeds its blocks, a piece at a time, through an SDL converter to the device's one mixing
// output. Its queue is shared with the UI thread under the mutex; the converter is touched only with
// the device locked (SDL holds that lock around the callback).
class SdlAudioStream : public AudioStream {
public:
    SdlAudioStream(SdlAudioDevice* owner, SDL_AudioStream* converter, uint32_t frameBytes, DoneFunction done, void* user)
        : owner_(owner), converter_(converter), pieceBytes_(kPieceFrames * frameBytes), done_(done), user_(user)
    {
    }
    ~SdlAudioStream() override;

    bool Write(const uint8_t* data, uint32_t length, uint32_t tag) override
    {
        if (!data && length > 0) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        try {
            queue_.push_back(Block{data, length, tag});
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void Reset() override;
    int32_t QueuedBlocks() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return int32_t(queue_.size());
    }

    // On the device's thread: adds up to len bytes of this stream to the output.
    void MixInto(Uint8* out, int len, SDL_AudioFormat format, std::vector<uint8_t>& scratch);

private:
    static constexpr uint32_t kPieceFrames = 512;

    struct Block {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        uint32_t tag = 0;
    };

    SdlAudioDevice* owner_ = nullptr;
    SDL_AudioStream* converter_ = nullptr;
    const uint32_t pieceBytes_ = 0;
    DoneFunction done_ = nullptr;
    void* user_ = nullptr;
    std::mutex mutex_;
    std::deque<Block> queue_;
    uint32_t offset_ = 0;  // bytes of the front block already in the converter
    bool flushed_ = true;  // the converter was told that no more input follows for now
};

// One SDL output, opened while any stream exists, in a fixed format that every stream is converted
// to; the callback mixes them. Streams are added and removed on the UI thread with the device locked.
class SdlAudioDevice : public AudioDevice {
public:
    bool Available() override
    {
        // Asked each time: the windowing layer's shut-down quits every SDL subsystem.
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }

    std::unique_ptr<AudioStream> Open(const AudioFormat& format, AudioStream::DoneFunction done, void* user) override
    {
        if (!done || format.rate <= 0 || (format.channels != 1 && format.channels != 2) ||
            (format.bits != 8 && format.bits != 16) || !Available())
            return nullptr;
        if (device_ == 0 && !OpenOutput()) return nullptr;
        SDL_AudioStream* converter =
            SDL_NewAudioStream(format.bits == 16 ? AUDIO_S16LSB : AUDIO_U8, uint8_t(format.channels), format.rate,
                               have_.format, have_.channels, have_.freq);
        if (!converter) {
            CloseIfUnused();
            return nullptr;
        }
        const uint32_t frameBytes = uint32_t(format.bits / 8 * format.channels);
        std::unique_ptr<SdlAudioStream> stream(new (std::nothrow) SdlAudioStream(this, converter, frameBytes, done, user));
        if (!stream) {
            SDL_FreeAudioStream(converter);
            CloseIfUnused();
            return nullptr;
        }
        bool added = false;
        SDL_LockAudioDevice(device_);
        try {
            streams_.push_back(stream.get());
            added = true;
        } catch (const std::bad_alloc&) {
        }
        SDL_UnlockAudioDevice(device_);
        if (!added) return nullptr; // the stream's destructor lets go of the output
        return stream;
    }

    void Remove(SdlAudioStream* stream)
    {
        SDL_LockAudioDevice(device_);
        std::erase(streams_, stream);
        SDL_UnlockAudioDevice(device_);
        CloseIfUnused();
    }
    void Lock() { SDL_LockAudioDevice(device_); }
    void Unlock() { SDL_UnlockAudioDevice(device_); }

    // At the program's end, with sounds still playing: returns once the callback thread has ended,
    // so it no longer mixes what the exit is freeing.
    void CloseOutput()
    {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

private:
    bool OpenOutput()
    {
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_zero(have_);
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
        if (device_ == 0) return false;
        // The callback never allocates: its scratch holds a whole period.
        try {
            scratch_.assign(have_.size, 0);
        } catch (const std::bad_alloc&) {
            CloseIfUnused();
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void CloseIfUnused()
    {
        if (device_ == 0 || !streams_.empty()) return;
        // Returns once the callback thread has ended.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    static void SDLCALL Callback(void* userdata, Uint8* out, int len)
    {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        std::memset(out, self->have_.silence, size_t(std::max(len, 0)));
        for (SdlAudioStream* s : self->streams_) s->MixInto(out, len, self->have_.format, self->scratch_);
    }

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec have_{};
    std::vector<SdlAudioStream*> streams_;
    std::vector<uint8_t> scratch_; // the device's thread only
};

SdlAudioStream::~SdlAudioStream()
{
    // Once removed, the callback never reaches this stream again: no done call can follow.
    owner_->Remove(this);
    SDL_FreeAudioStream(converter_);
}

void SdlAudioStream::Reset()
{
    owner_->Lock();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
        offset_ = 0;
    }
    SDL_AudioStreamClear(converter_);
    flushed_ = true;
    owner_->Unlock();
}

void SdlAudioStream::MixInto(Uint8* out, int len, SDL_AudioFormat format, std::vector<uint8_t>& scratch)
{
    if (len <= 0) return;
    // Only as much input as this period needs enters the converter, so a block is handed back about
    // when it is heard, not long before.
    while (SDL_AudioStreamAvailable(converter_) < len) {
        bool handBack = false;
        uint32_t tag = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) break;
            const Block& b = queue_.front();
            const uint32_t n = std::min(pieceBytes_, b.length - offset_);
            if (n > 0 && SDL_AudioStreamPut(converter_, b.data + offset_, int(n)) != 0) break;
            flushed_ = false;
            offset_ += n;
            if (offset_ == b.length) {
                handBack = true;
                tag = b.tag;
                queue_.pop_front();
                offset_ = 0;
            }
        }
        // Outside the lock: the owner writes the refilled block from here.
        if (handBack) done_(user_, tag);
    }
    if (!flushed_ && QueuedBlocks() == 0) {
        // The end of the input for now: what the converter still holds comes out.
        SDL_AudioStreamFlush(converter_);
        flushed_ = true;
    }
    const int n = std::min({SDL_AudioStreamAvailable(converter_), len, int(scratch.size())});
    if (n <= 0) return;
    const int got = SDL_AudioStreamGet(converter_, scratch.data(), n);
    if (got > 0) SDL_MixAudioFormat(out, scratch.data(), format, uint32_t(got), SDL_MIX_MAXVOLUME);
}

} // namespace

AudioDevice& AudioDevice::Real()
{
    // Never destroyed: a stream let go of during the exit still reaches its device. Only the output
    // closes as the statics go.
    static SdlAudioDevice* device = new SdlAudioDevice;
    static struct CloseAtExit {
        ~CloseAtExit() { device->CloseOutput(); }
    } closeAtExit;
    return *device;
}

std::unique_ptr<AudioBuffer> AudioBuffer::Create(AudioDevice& device, const AudioFormat& format, uint32_t bytes)
{
    std::unique_ptr<AudioBuffer> buffer(new (std::nothrow) AudioBuffer(device, format));
    if (!buffer) return nullptr;
    try {
        buffer->data_.resize(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    return buffer;
}

bool AudioBuffer::Play()
{
    if (IsPlaying()) return true;
    if (!stream_) stream_ = device_->Open(format_, &AudioBuffer::Done, this);
    if (!stream_) return false;
    return data_.empty() || stream_->Write(data_.data(), Size(), 0);
}

void AudioBuffer::Stop()
{
    if (stream_) stream_->Reset();
}

bool AudioBuffer::IsPlaying() { return stream_ && stream_->QueuedBlocks() > 0; }

} // namespace platform
