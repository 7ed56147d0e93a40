#pragma once
// Host-name lookups off the UI thread. One worker thread runs the system's IPv4 lookup for each
// request in turn and answers by posting kMsgLookupAnswer (0x8001) to the UI queue:
//   wParam            the lookup's task number (never 0),
//   lParam bits 16-31 the socket error number (0 when found; 11001 host not found, 11002 try again,
//                     11003 failure, 11004 no address),
//   lParam bits 32-63 the first address found, network byte order (0 on error).
// A forgotten task posts nothing. Host names are bytes (no locale conversion).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// The error and address packed in an answer's lParam.
constexpr int64_t gLookupAnswerParam(int32_t error, uint32_t address)
{
    return int64_t((uint64_t(address) << 32) | (uint64_t(uint16_t(error)) << 16));
}
constexpr int32_t gLookupAnswerError(int64_t lParam) { return int32_t((uint64_t(lParam) >> 16) & 0xFFFF); }
constexpr uint32_t gLookupAnswerAddress(int64_t lParam) { return uint32_t(uint64_t(lParam) >> 32); }

class Resolver : public ServiceSlot<Resolver> {
public:
    virtual ~Resolver() = default;

    // Queues a lookup and returns at once with its task number in *task; 0, or a socket error number.
    [[nodiscard]] virtual int32_t Start(const std::string& host, uint64_t* task) = 0;
    // The task's answer will not be posted (it may already be on the queue: the dispatcher then
    // finds no request for it).
    virtual void Forget(uint64_t task) = 0;

    static Resolver& Real();
};

// The real resolver, also usable by tests with a lookup function of their own (slow or scripted).
// The lookup returns 0 and the address (network byte order), or a socket error number.
class ThreadResolver : public Resolver {
public:
    using LookupFunction = std::function<int32_t(const std::string& host, uint32_t* address)>;

    // Without a function: the system's lookup (getaddrinfo, IPv4 only).
    explicit ThreadResolver(LookupFunction lookup = {});
    // Stops the worker: a lookup that is still running is abandoned and posts nothing.
    ~ThreadResolver() override;
    ThreadResolver(const ThreadResolver&) = delete;
    ThreadResolver& operator=(const ThreadResolver&) = delete;

    [[nodiscard]] int32_t Start(const std::string& host, uint64_t* task) override;
    void Forget(uint64_t task) override;

    // The system's lookup as a LookupFunction.
    static int32_t SystemLookup(const std::string& host, uint32_t* address);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace platform
