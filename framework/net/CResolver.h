#pragma once
// Asynchronous host-name lookups answered on the UI thread. A request waits in the one global list
// until the lookup's answer message (0x8001) comes through the message loop, which hands it to
// gResolverDispatch; the answer calls the request's callback unless the socket that asked has been
// closed since (its requests are then cancelled: they stay silent until their answer arrives).
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"

namespace platform {
struct Event;
}
class CTCPSocket;

// (host, address in network byte order or 0 when the lookup failed, user, socket) -> result code.
using CResolveCallback = int32_t (*)(gCString host, uint32_t address, void* user, CTCPSocket* socket);

class CResolveReq : public gCBaseObject {
public:
    CResolveReq() = default;
    virtual ~CResolveReq() = default;

    uint64_t task = 0;
    void* user = nullptr;
    CTCPSocket* socket = nullptr;
    CResolveCallback callback = nullptr;
    int32_t cancelled = 0;
    gCString host;
};

class CResolver : public gCBaseObject {
public:
    CResolver() = default;
    ~CResolver();
    CResolver(const CResolver&) = delete;
    CResolver& operator=(const CResolver&) = delete;

    // Starts the lookup of a host name (not a numeric address) and queues its request: 0, 24 when
    // the request cannot be made, 5 when the list cannot grow, or the mapped error of a refused start.
    [[nodiscard]] int32_t Add(const gCString& host, CResolveCallback callback, void* user, CTCPSocket* socket,
                              int32_t* error);
    // Silences every pending request of the socket.
    void Cancel(const CTCPSocket* socket);
    // Handles one answer message; always 0.
    int32_t Dispatch(const platform::Event& message);
    // Deletes every pending request (their lookups are forgotten: they post nothing more).
    void Release();

    int32_t PendingCount() const { return requests.Count(); }

    gCArray<CResolveReq*> requests;
};

// The one resolver of the run.
CResolver& gResolver();
// Cancels the socket's pending lookups (run by CTCPSocket::Close).
void gCancelResolves(const CTCPSocket* socket);
// The message loop's handler of lookup answers (0x8001); returns 0.
int32_t gResolverDispatch(const platform::Event& message);
