#pragma once
// The work one read of outside data may spend decoding. Whoever starts such a read (a painting file
// of either format, a tracing image, a stencil collection image, a clipboard picture, a thumbnail's
// preview or composite) opens one DecodeBudget for it on the stack, sized from what a sound file of
// that kind can need. Every decoder charges the budgets open on its thread as it works, where its
// loop runs: the pixels of each row it decodes, once for every scan or pass that walks it, and whole
// tiles where an image is tiled (with the bytes read of each strip or tile, which strips may share).
// A decoder whose charge finds a budget spent stops with kCodecBadData, which the read treats as
// damage. A decode started with no budget open gets one of kDefaultDecodeWork of its own, so a road
// added later is bounded without anyone remembering it.
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// The work a decode with no budget of its caller may do: a 128-megapixel image walked 16 times.
constexpr int64_t kDefaultDecodeWork = int64_t(1) << 31;

class DecodeBudget {
public:
    // Opens a budget of work units (negative counts as 0) on this thread. Budgets nest: a charge is
    // made against every open budget, so an inner one never lets a read spend past its outer one.
    explicit DecodeBudget(int64_t work);
    ~DecodeBudget();
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    int64_t Left() const { return left_; }
    // Whether a charge went past this budget.
    bool Spent() const { return spent_; }
    // The work charged to this budget after the charge that found it spent: a decoder stops there, so
    // anything here is a decoder that walked on (a charge of 0, which only asks, adds nothing).
    int64_t AskedPastSpent() const { return askedPastSpent_; }

    // The innermost budget open on this thread, or null.
    static DecodeBudget* Current();
    // The least work left of all the budgets open on this thread (any of them stops a decode), or
    // kDefaultDecodeWork when none is open: what a decode elsewhere (in a helper) may spend.
    static int64_t LeastLeft();

private:
    friend bool ChargeDecodeWork(int64_t work);
    int64_t left_ = 0;
    bool spent_ = false;
    int64_t askedPastSpent_ = 0;
    DecodeBudget* outer_ = nullptr;
};

// Opens a budget of work (kDefaultDecodeWork unless given) when none is open on this thread; otherwise
// does nothing: inside a read, the read's budget is the one.
class DefaultDecodeBudget {
public:
    explicit DefaultDecodeBudget(int64_t work = kDefaultDecodeWork);

private:
    std::optional<DecodeBudget> own_;
};

// Hears the work the budgets on this thread take while it is open: a long read that shows its progress
// learns from it how far its decoders have got. Watches nest; only the innermost one hears.
class DecodeWatch {
public:
    // heard gets the work taken since the watch opened, after each charge that took some.
    explicit DecodeWatch(std::function<void(int64_t taken)> heard);
    ~DecodeWatch();
    DecodeWatch(const DecodeWatch&) = delete;
    DecodeWatch& operator=(const DecodeWatch&) = delete;

private:
    friend bool ChargeDecodeWork(int64_t work);
    friend void HearDecodeWorkElsewhere(int64_t doneSoFar);
    std::function<void(int64_t)> heard_;
    int64_t taken_ = 0;
    bool hearing_ = false;
    DecodeWatch* outer_ = nullptr;
};

// Whether a watch is open on this thread.
bool DecodeWatchOpen();
// Tells the watch open on this thread of the work done so far elsewhere (a helper process), whose
// budgets are charged only when it ends: the watch hears what it has taken and that, as if charged.
void HearDecodeWorkElsewhere(int64_t doneSoFar);

// Charges work to every budget open on this thread: false when one of them is spent, and the decoder
// stops. Work every budget took is added to the count CodecDecodeWork reports. A charge of 0 only asks.
[[nodiscard]] bool ChargeDecodeWork(int64_t work);

// The work decoders have asked the budgets for since the program started, granted or not: a decoder
// that goes on charging past a spent budget shows here, where CodecDecodeWork counts only what was
// granted. For tests and fuzz targets.
int64_t DecodeWorkAsked();

} // namespace platform
