/*
 * Keeps clipboard data in process memory in LocalClipboard, and SystemClipboard layers the system
 * clipboard over it: text goes through SDL while video runs, format blocks go through an X11
 * selection when one can be opened, and the inherited local store answers otherwise. Text and
 * blocks displace each other in the local store, so it holds only one kind at a time. Private
 * format numbers start at kClipboardFirstPrivate and index formatNames_, which is also passed to
 * the selection. Every SystemClipboard method holds one mutex, and Serve is what answers selection
 * requests and notices a lost ownership.
 */
#include "framework/platform/Clipboard.h"

#include <memory>
#include <mutex>

#include "framework/platform/ClipboardX11.h"
#include "framework/platform/SdlSupport.h"

namespace platform {

int32_t LocalClipboard::SetText(const std::string& utf8)
{
    // Dropping the blocks keeps HasFormat from reporting text and blocks at once.
    blocks_.clear();
    text_ = utf8;
    hasText_ = true;
    return kClipboardOk;
}

int32_t LocalClipboard::GetText(std::string* utf8)
{
    if (!hasText_) return kClipboardNoData;
    *utf8 = text_;
    return kClipboardOk;
}

int32_t LocalClipboard::SetBlocks(Blocks blocks)
{
    hasText_ = false;
    text_.clear();
    blocks_ = std::move(blocks);
    return kClipboardOk;
}

bool LocalClipboard::HasFormat(uint32_t format)
{
    // Both text formats are answered from the same UTF-8 string.
    if (format == kClipboardUnicodeText || format == kClipboardAnsiText) return hasText_;
    return blocks_.count(format) != 0;
}

int32_t LocalClipboard::GetBlock(uint32_t format, std::vector<uint8_t>* out)
{
    auto it = blocks_.find(format);
    if (it == blocks_.end()) return kClipboardNoData;
    *out = it->second;
    return kClipboardOk;
}

uint32_t LocalClipboard::RegisterFormat(const std::string& name)
{
    // The same name always gets the same number: the first name registered gets
    // kClipboardFirstPrivate and the second gets kClipboardFirstPrivate + 1. An empty name gets 0.
    if (name.empty()) return 0;
    for (size_t i = 0; i < formatNames_.size(); ++i) {
        if (formatNames_[i] == name) return kClipboardFirstPrivate + uint32_t(i);
    }
    formatNames_.push_back(name);
    return kClipboardFirstPrivate + uint32_t(formatNames_.size() - 1);
}

std::string LocalClipboard::FormatName(uint32_t format) const
{
    // The lower bound is checked first, so the subtraction cannot wrap; an unregistered number
    // gives an empty name.
    if (format < kClipboardFirstPrivate || format - kClipboardFirstPrivate >= formatNames_.size()) return {};
    return formatNames_[format - kClipboardFirstPrivate];
}

namespace {

// Text through SDL while its video runs; blocks through the X selection while a display can be
// reached; the rest in the process.
class SystemClipboard : public LocalClipboard {
public:
    int32_t SetText(const std::string& utf8) override
    {
        std::lock_guard lock(mutex_);
        // Releasing the selection stops the blocks put there earlier from being offered.
        if (X11Selection* x = Selection()) x->Release();
        if (!sdl::VideoRunning()) return LocalClipboard::SetText(utf8);
        // The local copy is cleared because the text now lives in SDL's clipboard.
        blocks_.clear();
        hasText_ = false;
        return SDL_SetClipboardText(utf8.c_str()) == 0 ? kClipboardOk : kClipboardFailed;
    }

    int32_t GetText(std::string* utf8) override
    {
        std::lock_guard lock(mutex_);
        // While our own selection holds the clipboard it holds no text; asking SDL would make it
        // wait for an answer this thread is the one to give.
        if (X11Selection* x = Selection(); x && x->Owned()) return kClipboardNoData;
        if (!sdl::VideoRunning()) return LocalClipboard::GetText(utf8);
        char* text = SDL_GetClipboardText();
        if (!text) return kClipboardFailed;
        const std::string result(text);
        SDL_free(text);
        // An empty text from SDL counts as no data.
        if (result.empty()) return kClipboardNoData;
        *utf8 = result;
        return kClipboardOk;
    }

    int32_t SetBlocks(Blocks blocks) override
    {
        std::lock_guard lock(mutex_);
        // The blocks are stored locally first, and the selection is offered blocks_, since the
        // argument has been moved from.
        const int32_t rc = LocalClipboard::SetBlocks(std::move(blocks));
        if (X11Selection* x = Selection()) {
            // When owning fails, the local copy stays set, but the caller is told
            // kClipboardFailed.
            if (!x->Own(blocks_, formatNames_)) return kClipboardFailed;
        }
        return rc;
    }

    bool HasFormat(uint32_t format) override
    {
        std::lock_guard lock(mutex_);
        X11Selection* x = Selection();
        // While we own the selection, or with no display, the local store answers. Otherwise the
        // other owner is asked, and it is never asked for text formats.
        if (!x || x->Owned()) return LocalClipboard::HasFormat(format);
        if (format == kClipboardUnicodeText || format == kClipboardAnsiText) return false;
        return x->Offers(format, formatNames_);
    }

    int32_t GetBlock(uint32_t format, std::vector<uint8_t>* out) override
    {
        std::lock_guard lock(mutex_);
        X11Selection* x = Selection();
        if (!x || x->Owned()) return LocalClipboard::GetBlock(format, out);
        return x->Read(format, formatNames_, out);
    }

    uint32_t RegisterFormat(const std::string& name) override
    {
        std::lock_guard lock(mutex_);
        return LocalClipboard::RegisterFormat(name);
    }

    void Serve() override
    {
        std::lock_guard lock(mutex_);
        // Serve on its own never opens the connection.
        if (!x11_) return; // nothing was ever put on or read from the selection
        if (x11_->Serve() == X11Selection::kLostOwnership) {
            // Once another program takes the selection, the local data is dropped so that later
            // reads go to the new owner.
            blocks_.clear();
            hasText_ = false;
        }
    }

private:
    // The connection is made on first use; a missing display is asked for once.
    X11Selection* Selection()
    {
        // triedX11_ keeps a failed Open from being tried again.
        if (!triedX11_) {
            triedX11_ = true;
            x11_ = X11Selection::Open();
        }
        return x11_.get();
    }

    std::mutex mutex_;
    bool triedX11_ = false;
    std::unique_ptr<X11Selection> x11_;
};

} // namespace

Clipboard& Clipboard::Real()
{
    // A function-local static gives one instance, built on the first call.
    static SystemClipboard clipboard;
    return clipboard;
}

} // namespace platform
