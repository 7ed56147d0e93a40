#include "framework/platform/ClipboardX11.h"

#include "framework/platform/SdlSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr size_t kBitmapHeaderBytes = 124;
constexpr size_t kBitmapPixelOffset = 136;
// How long a read waits for the owner's answer (and for each part of an incremental one).
constexpr auto kAnswerWait = std::chrono::milliseconds(1000);
// Blocks above this size are served in parts of kPartBytes, as toolkits do, well within any
// server's request size; a transfer idle for kTransferIdle is given up.
constexpr size_t kIncrementalAbove = size_t(1) << 20;
constexpr size_t kPartBytes = size_t(256) << 10;
constexpr auto kTransferIdle = std::chrono::seconds(5);

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

std::vector<uint8_t> WrapBitmapAsBmpFile(const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> file(kBmpFileHeaderBytes + block.size());
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, uint32_t(kBmpFileHeaderBytes + kBitmapPixelOffset));
    if (!block.empty()) std::memcpy(file.data() + kBmpFileHeaderBytes, block.data(), block.size());
    return file;
}

bool UnwrapBmpFile(const std::vector<uint8_t>& file, std::vector<uint8_t>* block)
{
    if (file.size() < kBmpFileHeaderBytes + kBitmapPixelOffset || file[0] != 'B' || file[1] != 'M') return false;
    if (Get32(file.data() + kBmpFileHeaderBytes) != kBitmapHeaderBytes) return false;
    block->assign(file.begin() + kBmpFileHeaderBytes, file.end());
    return true;
}

std::vector<uint8_t> WrapPngAsBitmap(const std::vector<uint8_t>& png)
{
    std::vector<uint8_t> block(kBitmapPixelOffset + png.size(), 0);
    Put32(block, 0, kBitmapHeaderBytes);
    // Width and height from the PNG's header chunk, for readers that look at them.
    if (png.size() >= 24) {
        auto be = [&png](size_t at) {
            return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        };
        Put32(block, 4, be(16));
        Put32(block, 8, uint32_t(-int64_t(be(20))));
    }
    block[12] = 1;
    block[14] = 0; // bits per pixel 0: the embedded file says
    Put32(block, 16, 5);
    Put32(block, 20, uint32_t(png.size()));
    if (!png.empty()) std::memcpy(block.data() + kBitmapPixelOffset, png.data(), png.size());
    return block;
}

struct X11Selection::Impl {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, incr = 0, property = 0, bmp = 0, png = 0, tiff = 0, atomPair = 0;
    bool owned = false;
    Clipboard::Blocks offered;               // format -> block as the framework has it
    std::vector<std::pair<Atom, uint32_t>> offeredTargets; // target -> format

    // A block going to another program in parts.
    struct Transfer {
        Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::shared_ptr<const std::vector<uint8_t>> data; // kept while the transfer runs
        size_t offset = 0;
        std::chrono::steady_clock::time_point last;
    };
    std::vector<Transfer> transfers;

    ~Impl()
    {
        if (display) {
            if (window) XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    Atom Intern(const std::string& name) { return XInternAtom(display, name.c_str(), False); }

    // The target a format travels as; 0 for none.
    Atom TargetOf(uint32_t format, const std::vector<std::string>& names)
    {
        if (format == kClipboardBitmap) return bmp;
        if (format == kClipboardTiff) return tiff;
        if (format >= kClipboardFirstPrivate && format - kClipboardFirstPrivate < names.size())
            return Intern(names[format - kClipboardFirstPrivate]);
        return 0;
    }

    // Waits for an event that matches; false on time-out or a broken connection.
    template <class Match>
    bool WaitFor(XEvent* event, Match&& match)
    {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        for (;;) {
            while (XPending(display) > 0) {
                XNextEvent(display, event);
                if (match(*event)) return true;
                Handle(*event);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // The owner may be SDL's own clipboard window (text this program copied): SDL answers
            // only while its events are pumped, and this is the thread that pumps them.
            const bool pumpSdl = sdl::VideoRunning();
            if (pumpSdl) SDL_PumpEvents();
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            if (::poll(&fd, 1, pumpSdl ? std::min<int>(int(left.count()), 5) : int(left.count())) < 0) return false;
        }
    }

    // Reads and deletes our property: its type and bytes, at most the block limit.
    bool TakeProperty(Atom* type, std::vector<uint8_t>* out)
    {
        out->clear();
        long offset = 0;
        for (;;) {
            Atom actual = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, property, offset, 1 << 20, False, AnyPropertyType, &actual,
                                   &format, &count, &after, &data) != Success) {
                return false;
            }
            *type = actual;
            const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
            const uint64_t bytes = uint64_t(count) * (format == 32 ? 4 : format == 16 ? 2 : 1);
            if (out->size() + bytes > kClipboardMaxBlockBytes) {
                if (data) XFree(data);
                return false;
            }
            if (data) {
                if (unit == 1) {
                    out->insert(out->end(), data, data + count);
                } else {
                    // 16- and 32-bit items come as shorts and longs; keep their low bytes.
                    for (unsigned long i = 0; i < count; ++i) {
                        const uint32_t v = unit == sizeof(long) ? uint32_t(reinterpret_cast<long*>(data)[i])
                                                                : uint32_t(reinterpret_cast<short*>(data)[i]);
                        for (size_t k = 0; k < (format == 32 ? 4u : 2u); ++k) out->push_back(uint8_t(v >> (8 * k)));
                    }
                }
                XFree(data);
            }
            if (after == 0) break;
            offset += long(bytes / 4);
        }
        XDeleteProperty(display, window, property);
        return true;
    }

    // Asks the owner for a target: 0, 2 (not offered) or 24.
    int32_t Convert(Atom target, std::vector<uint8_t>* out)
    {
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XEvent e;
        if (!WaitFor(&e, [](const XEvent& x) { return x.type == SelectionNotify; })) return kClipboardFailed;
        if (e.xselection.property == None) return kClipboardNoData;
        Atom type = 0;
        std::vector<uint8_t> part;
        if (!TakeProperty(&type, &part)) return kClipboardFailed;
        if (type != incr) {
            *out = std::move(part);
            return kClipboardOk;
        }
        // Incremental transfer: each new value of the property is the next part; an empty one ends.
        std::vector<uint8_t> whole;
        for (;;) {
            if (!WaitFor(&e, [this](const XEvent& x) {
                    return x.type == PropertyNotify && x.xproperty.atom == property && x.xproperty.state == PropertyNewValue;
                })) {
                return kClipboardFailed;
            }
            if (!TakeProperty(&type, &part)) return kClipboardFailed;
            if (part.empty()) break;
            if (whole.size() + part.size() > kClipboardMaxBlockBytes) return kClipboardFailed;
            whole.insert(whole.end(), part.begin(), part.end());
        }
        *out = std::move(whole);
        return kClipboardOk;
    }

    bool OwnerOffers(Atom target)
    {
        std::vector<uint8_t> list;
        if (Convert(targets, &list) != kClipboardOk) return false;
        for (size_t i = 0; i + 4 <= list.size(); i += 4) {
            if (Atom(Get32(list.data() + i)) == target) return true;
        }
        return false;
    }

    // One request of another program: the data goes into its property, or the answer says none.
    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        const Atom into = request.property != None ? request.property : request.target;
        if (owned && request.selection == clipboard) {
            if (request.target == targets) {
                std::vector<Atom> list{targets};
                for (const auto& t : offeredTargets) list.push_back(t.first);
                XChangeProperty(display, request.requestor, into, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                reply.property = into;
            } else {
                for (const auto& t : offeredTargets) {
                    if (t.first != request.target) continue;
                    auto data = std::make_shared<std::vector<uint8_t>>(
                        t.second == kClipboardBitmap ? WrapBitmapAsBmpFile(offered[t.second]) : offered[t.second]);
                    if (data->size() <= kIncrementalAbove) {
                        XChangeProperty(display, request.requestor, into, request.target, 8, PropModeReplace,
                                        data->data(), int(data->size()));
                    } else {
                        // Large blocks go in parts: each time the requestor deletes the property,
                        // the next part goes in (Serve sees the deletions).
                        XSelectInput(display, request.requestor, PropertyChangeMask);
                        const long total = long(data->size());
                        XChangeProperty(display, request.requestor, into, incr, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(&total), 1);
                        transfers.push_back({request.requestor, into, request.target, std::move(data), 0,
                                             std::chrono::steady_clock::now()});
                    }
                    reply.property = into;
                    break;
                }
            }
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    }

    // The next part of the transfer into that window's property; an empty part ends it.
    void SendNextPart(Window requestor, Atom property)
    {
        for (auto it = transfers.begin(); it != transfers.end(); ++it) {
            if (it->requestor != requestor || it->property != property) continue;
            const size_t n = std::min(kPartBytes, it->data->size() - it->offset);
            XChangeProperty(display, requestor, property, it->type, 8, PropModeReplace, it->data->data() + it->offset,
                            int(n));
            it->offset += n;
            it->last = std::chrono::steady_clock::now();
            if (n == 0) {
                XSelectInput(display, requestor, NoEventMask);
                transfers.erase(it);
            }
            return;
        }
    }

    // Transfers whose requestor went quiet (or away) are dropped.
    void DropStaleTransfers()
    {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(transfers, [now](const Transfer& t) { return now - t.last > kTransferIdle; });
    }

    // Returns true when the event took our ownership away.
    bool Handle(const XEvent& event)
    {
        if (event.type == SelectionRequest) {
            Answer(event.xselectionrequest);
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            SendNextPart(event.xproperty.window, event.xproperty.atom);
        } else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) {
            const bool was = owned;
            owned = false;
            offered.clear();
            offeredTargets.clear();
            return was;
        }
        return false;
    }
};

namespace {

// An error on our connection (a requestor window gone while we answer) must not end the program, as
// Xlib's default handler would; errors of other connections go to the handler that was there.
Display* gSelectionDisplay = nullptr;
XErrorHandler gPreviousHandler = nullptr;
int OnXError(Display* display, XErrorEvent* error)
{
    if (display == gSelectionDisplay || !gPreviousHandler) return 0;
    return gPreviousHandler(display, error);
}

} // namespace

std::unique_ptr<X11Selection> X11Selection::Open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    gSelectionDisplay = display;
    gPreviousHandler = XSetErrorHandler(OnXError);
    auto impl = std::make_unique<Impl>();
    impl->display = display;
    impl->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, impl->window, PropertyChangeMask);
    impl->clipboard = impl->Intern("CLIPBOARD");
    impl->targets = impl->Intern("TARGETS");
    impl->incr = impl->Intern("INCR");
    impl->property = impl->Intern("TINTORA_CLIPBOARD");
    impl->bmp = impl->Intern("image/bmp");
    impl->png = impl->Intern("image/png");
    impl->tiff = impl->Intern("image/tiff");
    XFlush(display);
    return std::unique_ptr<X11Selection>(new X11Selection(std::move(impl)));
}

X11Selection::X11Selection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Selection::~X11Selection() = default;

bool X11Selection::Own(const Clipboard::Blocks& blocks, const std::vector<std::string>& formatNames)
{
    Impl& x = *impl_;
    x.offered = blocks;
    x.offeredTargets.clear();
    for (const auto& [format, block] : blocks) {
        if (Atom target = x.TargetOf(format, formatNames)) x.offeredTargets.emplace_back(target, format);
    }
    XSetSelectionOwner(x.display, x.clipboard, x.window, CurrentTime);
    x.owned = XGetSelectionOwner(x.display, x.clipboard) == x.window;
    return x.owned;
}

void X11Selection::Release()
{
    Impl& x = *impl_;
    if (Owned()) XSetSelectionOwner(x.display, x.clipboard, None, CurrentTime);
    XFlush(x.display);
    x.owned = false;
    x.offered.clear();
    x.offeredTargets.clear();
}

bool X11Selection::Owned()
{
    Impl& x = *impl_;
    if (x.owned && XGetSelectionOwner(x.display, x.clipboard) != x.window) {
        x.owned = false;
        x.offered.clear();
        x.offeredTargets.clear();
    }
    return x.owned;
}

bool X11Selection::Offers(uint32_t format, const std::vector<std::string>& formatNames)
{
    Impl& x = *impl_;
    if (XGetSelectionOwner(x.display, x.clipboard) == None) return false;
    if (format == kClipboardBitmap && x.OwnerOffers(x.png)) return true;
    const Atom target = x.TargetOf(format, formatNames);
    return target != 0 && x.OwnerOffers(target);
}

int32_t X11Selection::Read(uint32_t format, const std::vector<std::string>& formatNames, std::vector<uint8_t>* out)
{
    Impl& x = *impl_;
    if (XGetSelectionOwner(x.display, x.clipboard) == None) return kClipboardNoData;
    const Atom target = x.TargetOf(format, formatNames);
    if (target == 0) return kClipboardNoData;
    std::vector<uint8_t> data;
    int32_t rc = x.Convert(target, &data);
    if (format != kClipboardBitmap) {
        if (rc == kClipboardOk) *out = std::move(data);
        return rc;
    }
    // A bitmap in our own form first; else the PNG most programs offer.
    if (rc == kClipboardOk && UnwrapBmpFile(data, out)) return kClipboardOk;
    if (rc == kClipboardFailed) return rc;
    rc = x.Convert(x.png, &data);
    if (rc == kClipboardOk) *out = WrapPngAsBitmap(data);
    return rc;
}

X11Selection::ServeResult X11Selection::Serve()
{
    Impl& x = *impl_;
    ServeResult result = kIdle;
    x.DropStaleTransfers();
    while (XPending(x.display) > 0) {
        XEvent event;
        XNextEvent(x.display, &event);
        if (x.Handle(event)) result = kLostOwnership;
    }
    return result;
}

} // namespace platform
