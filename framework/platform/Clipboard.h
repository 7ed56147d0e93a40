#pragma once
// The system clipboard. Text goes through SDL (UTF-8 here; the framework converts to and from its
// UTF-16 strings). Blocks of the other formats (the 32-bit bitmap form, TIFF and the program's
// registered private formats) go through X11 selections on the clipboard's own X connection when a
// display exists, so other programs can paste them and the program can paste theirs; without a
// display they stay inside the process. Putting anything on the clipboard replaces all it held, as
// one owner holds one set of formats at a time. Tests install FakeClipboard.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// Format numbers as the framework knows them; registered private formats get numbers from 0xC000.
enum eClipboardFormat : uint32_t {
    kClipboardAnsiText = 1,
    kClipboardTiff = 6,
    kClipboardUnicodeText = 13,
    kClipboardBitmap = 17,
    kClipboardFirstPrivate = 0xC000,
};

// Results, numbered as the framework's result codes.
enum eClipboardResult : int32_t {
    kClipboardOk = 0,
    kClipboardNoData = 2,  // nothing of that format on the clipboard
    kClipboardFailed = 24, // the clipboard could not be opened, read or written
};

// Blocks read from another program larger than this are refused (a giant allocation otherwise).
constexpr uint64_t kClipboardMaxBlockBytes = uint64_t(1) << 30;

class Clipboard : public ServiceSlot<Clipboard> {
public:
    using Blocks = std::map<uint32_t, std::vector<uint8_t>>;

    virtual ~Clipboard() = default;

    // Replaces the clipboard's content by the text.
    [[nodiscard]] virtual int32_t SetText(const std::string& utf8) = 0;
    // 0 and the text, 2 when the clipboard holds no text, 24 when it cannot be read.
    [[nodiscard]] virtual int32_t GetText(std::string* utf8) = 0;
    // Replaces the clipboard's content by the blocks, one per format.
    [[nodiscard]] virtual int32_t SetBlocks(Blocks blocks) = 0;
    virtual bool HasFormat(uint32_t format) = 0;
    // 0 and the block, 2 when the format is not there, 24 when it cannot be read.
    [[nodiscard]] virtual int32_t GetBlock(uint32_t format, std::vector<uint8_t>* out) = 0;
    // The number of a private format by name: the same name gives the same number for the life of
    // the process; 0 for an empty name.
    virtual uint32_t RegisterFormat(const std::string& name) = 0;
    // Serves other programs' requests for what the process put on the clipboard; called on the UI
    // thread every heartbeat, does nothing when there is nothing to serve.
    virtual void Serve() {}

    static Clipboard& Real();
};

// A clipboard that lives in the process: what the real one falls back to without a display, and
// the base of the test double.
class LocalClipboard : public Clipboard {
public:
    [[nodiscard]] int32_t SetText(const std::string& utf8) override;
    [[nodiscard]] int32_t GetText(std::string* utf8) override;
    [[nodiscard]] int32_t SetBlocks(Blocks blocks) override;
    bool HasFormat(uint32_t format) override;
    [[nodiscard]] int32_t GetBlock(uint32_t format, std::vector<uint8_t>* out) override;
    uint32_t RegisterFormat(const std::string& name) override;

    // The name of a registered format; empty when the number names none.
    std::string FormatName(uint32_t format) const;

protected:
    bool hasText_ = false;
    std::string text_;
    Blocks blocks_;
    std::vector<std::string> formatNames_; // index i is format 0xC000 + i
};

// Test double: a local clipboard that can be told to fail as a busy system clipboard does.
class FakeClipboard : public LocalClipboard {
public:
    int32_t SetText(const std::string& utf8) override { return fail ? kClipboardFailed : LocalClipboard::SetText(utf8); }
    int32_t GetText(std::string* utf8) override { return fail ? kClipboardFailed : LocalClipboard::GetText(utf8); }
    int32_t SetBlocks(Blocks blocks) override
    {
        return fail ? kClipboardFailed : LocalClipboard::SetBlocks(std::move(blocks));
    }
    int32_t GetBlock(uint32_t format, std::vector<uint8_t>* out) override
    {
        return fail ? kClipboardFailed : LocalClipboard::GetBlock(format, out);
    }
    // The blocks as they were put (tests look at the bitmap form byte by byte).
    const Blocks& Held() const { return blocks_; }

    bool fail = false;
};

} // namespace platform
