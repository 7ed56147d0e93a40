#pragma once
// Sound output. An AudioStream plays blocks of PCM bytes in the order they were written and hands each
// block back, on the device's own thread, once it has been played, so its owner can refill and write
// it again (double buffering). AudioBuffer is a whole sound held in memory that plays once per Play.
// The real device is SDL's audio; tests install FakeAudioDevice and play blocks by hand.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// Interleaved PCM: 8-bit samples are unsigned, 16-bit ones signed little-endian.
struct AudioFormat {
    int32_t rate = 22000;
    int32_t channels = 1; // 1 or 2
    int32_t bits = 8;     // 8 or 16
};

class AudioStream {
public:
    // Called on the device's thread with the tag of a block that has been played. It may write again.
    using DoneFunction = void (*)(void* user, uint32_t tag);

    // Closing stops the output at once; no done call runs after the destructor returns.
    virtual ~AudioStream() = default;

    // Queues length bytes (whole frames) behind the blocks already queued. The bytes are not copied:
    // they must stay unchanged until the block is handed back or dropped by Reset.
    [[nodiscard]] virtual bool Write(const uint8_t* data, uint32_t length, uint32_t tag) = 0;
    // Drops every queued block without handing it back.
    virtual void Reset() = 0;
    // Blocks written and neither played to their end nor dropped.
    virtual int32_t QueuedBlocks() = 0;
};

class AudioDevice : public ServiceSlot<AudioDevice> {
public:
    virtual ~AudioDevice() = default;

    // Whether sound output can be opened at all. Thread: the UI thread.
    virtual bool Available() = 0;
    // A stream playing PCM of that format, started at once; null when the output cannot be opened.
    virtual std::unique_ptr<AudioStream> Open(const AudioFormat& format, AudioStream::DoneFunction done,
                                              void* user) = 0;

    static AudioDevice& Real();
};

// A whole sound in memory. Play starts it from the beginning unless it is playing; it stops by itself
// at its end or by Stop. The output is opened on the first Play and kept while the buffer lives.
class AudioBuffer {
public:
    // Null when the memory cannot be had.
    static std::unique_ptr<AudioBuffer> Create(AudioDevice& device, const AudioFormat& format, uint32_t bytes);

    uint8_t* Data() { return data_.data(); }
    uint32_t Size() const { return uint32_t(data_.size()); }
    const AudioFormat& Format() const { return format_; }

    [[nodiscard]] bool Play();
    void Stop();
    bool IsPlaying();

private:
    AudioBuffer(AudioDevice& device, const AudioFormat& format) : device_(&device), format_(format) {}
    static void Done(void*, uint32_t) {}

    AudioDevice* device_ = nullptr;
    AudioFormat format_;
    std::vector<uint8_t> data_;
    std::unique_ptr<AudioStream> stream_;
};

// Test double: streams keep their blocks until the test plays them with PlayNext, which hands the
// oldest block back on the calling thread as the device's thread would.
class FakeAudioDevice : public AudioDevice {
public:
    struct Block {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        uint32_t tag = 0;
    };

    class Stream : public AudioStream {
    public:
        Stream(FakeAudioDevice* device, const AudioFormat& format, DoneFunction done, void* user)
            : format(format), device_(device), done_(done), user_(user)
        {
        }
        ~Stream() override { device_->Forget(this); }

        [[nodiscard]] bool Write(const uint8_t* data, uint32_t length, uint32_t tag) override
        {
            if (device_->failWrites) return false;
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(Block{data, length, tag});
            return true;
        }
        void Reset() override
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.clear();
        }
        int32_t QueuedBlocks() override
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return int32_t(queue_.size());
        }

        // Plays the oldest block: records its bytes and hands it back. False when nothing is queued.
        bool PlayNext()
        {
            Block b;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) return false;
                b = queue_.front();
                queue_.pop_front();
            }
            played.insert(played.end(), b.data, b.data + b.length);
            blockLengths.push_back(b.length);
            done_(user_, b.tag);
            return true;
        }

        const AudioFormat format;
        std::vector<uint8_t> played;
        std::vector<uint32_t> blockLengths;

    private:
        FakeAudioDevice* device_ = nullptr;
        DoneFunction done_ = nullptr;
        void* user_ = nullptr;
        std::mutex mutex_;
        std::deque<Block> queue_;
    };

    bool Available() override { return available; }
    std::unique_ptr<AudioStream> Open(const AudioFormat& format, AudioStream::DoneFunction done, void* user) override
    {
        ++opens;
        if (failOpens) return nullptr;
        auto s = std::make_unique<Stream>(this, format, done, user);
        streams.push_back(s.get());
        return s;
    }

    // The streams open now, oldest first.
    std::vector<Stream*> streams;
    int32_t opens = 0;
    bool available = true;
    bool failOpens = false;
    bool failWrites = false;

private:
    void Forget(Stream* s) { std::erase(streams, s); }
};

} // namespace platform
