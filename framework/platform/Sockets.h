#pragma once
// Non-blocking IPv4 TCP sockets for the networking layer. Failures are the socket error numbers the
// framework was built around (10035 would-block, 10054 reset, 10061 refused, ...), mapped from errno,
// so that one table (GetErrFatality) turns them into result codes. The real implementation uses
// POSIX sockets and poll(); it never blocks and never raises SIGPIPE.
//
// Events are emulated the way the framework expects them from an event-selected socket:
// - connect is reported once, when the connect ends, with the error the socket recorded (SO_ERROR);
// - write is reported after a connect succeeded and after a send that would have blocked, once the
//   socket can take data again (not on every poll);
// - read is reported while unread bytes are waiting;
// - close is reported once, and only after every byte the peer sent has been read;
// - accept is reported while a listening socket has a connection waiting.
#include <cstdint>

#include "framework/platform/ServiceSlot.h"

namespace platform {

// Socket error numbers (the values are binding; the names are ours).
enum eSocketError : int32_t {
    kSockOk = 0,
    kSockInterrupted = 10004,
    kSockAccess = 10013,
    kSockFault = 10014,
    kSockInvalid = 10022,
    kSockTooManyFiles = 10024,
    kSockWouldBlock = 10035,
    kSockInProgress = 10036,
    kSockAlready = 10037,
    kSockNotSocket = 10038,
    kSockMessageSize = 10040,
    kSockProtocolType = 10041,
    kSockProtocolUnsupported = 10043,
    kSockTypeUnsupported = 10044,
    kSockOpUnsupported = 10045,
    kSockFamilyUnsupported = 10047,
    kSockAddressInUse = 10048,
    kSockAddressUnavailable = 10049,
    kSockNetworkDown = 10050,
    kSockNetworkUnreachable = 10051,
    kSockNetworkReset = 10052,
    kSockConnectionAborted = 10053,
    kSockConnectionReset = 10054,
    kSockNoBuffers = 10055,
    kSockIsConnected = 10056,
    kSockNotConnected = 10057,
    kSockShutdown = 10058,
    kSockTimedOut = 10060,
    kSockConnectionRefused = 10061,
    kSockNotInitialised = 10093,
    kSockHostNotFound = 11001,
    kSockTryAgain = 11002,
    kSockNoRecovery = 11003,
    kSockNoData = 11004,
};

// The socket error number of an errno value: 0 for 0; a value without a counterpart gives
// kSockNoRecovery (the network cannot be used).
int32_t gSocketErrorFromErrno(int errnoValue);

// Event bits as the framework numbers them (the select mask of a socket is 0x3B).
enum eSocketEvent : uint32_t {
    kSocketEventRead = 0x01,
    kSocketEventWrite = 0x02,
    kSocketEventAccept = 0x08,
    kSocketEventConnect = 0x10,
    kSocketEventClose = 0x20,
};

struct SocketEvents {
    uint32_t events = 0;      // eSocketEvent bits
    int32_t connectError = 0; // with kSocketEventConnect: 0 when connected
    int32_t closeError = 0;   // with kSocketEventClose: 0 for an orderly close by the peer
};

using SocketHandle = int32_t;
constexpr SocketHandle kNoSocket = -1;

class Sockets : public ServiceSlot<Sockets> {
public:
    virtual ~Sockets() = default;

    // Every operation returns 0 or a socket error number. Addresses are IPv4 in network byte order
    // (the bytes a.b.c.d in memory order); ports are in host byte order.

    // A new non-blocking TCP socket, with its events selected.
    [[nodiscard]] virtual int32_t Open(SocketHandle* out) = 0;
    // Starts the events of a socket that came from Accept (already non-blocking).
    [[nodiscard]] virtual int32_t Select(SocketHandle handle) = 0;
    // Starts a connect; kSockWouldBlock when it goes on in the background (the usual answer).
    [[nodiscard]] virtual int32_t Connect(SocketHandle handle, uint32_t address, uint16_t port) = 0;
    // Binds to the address and port (0: any free port) and listens; the port actually bound.
    [[nodiscard]] virtual int32_t Listen(SocketHandle handle, uint32_t address, uint16_t port, uint16_t* bound) = 0;
    // Takes one waiting connection of a listening socket (non-blocking, events not yet selected).
    [[nodiscard]] virtual int32_t Accept(SocketHandle handle, SocketHandle* out) = 0;
    // One send; *sent is what the system took. kSockWouldBlock arms the next write event.
    [[nodiscard]] virtual int32_t Send(SocketHandle handle, const void* data, int32_t length, int32_t* sent) = 0;
    // One receive of at most length bytes; *received 0 means the peer closed.
    [[nodiscard]] virtual int32_t Receive(SocketHandle handle, void* data, int32_t length, int32_t* received) = 0;
    // Bytes waiting to be read.
    [[nodiscard]] virtual int32_t Unread(SocketHandle handle, int32_t* bytes) = 0;
    [[nodiscard]] virtual int32_t PeerAddress(SocketHandle handle, uint32_t* address, uint16_t* port) = 0;
    [[nodiscard]] virtual int32_t LocalAddress(SocketHandle handle, uint32_t* address, uint16_t* port) = 0;
    // The events since the last call (never waits). Each is reported as described above.
    [[nodiscard]] virtual int32_t FetchEvents(SocketHandle handle, SocketEvents* out) = 0;
    // Closes the socket and forgets its events.
    [[nodiscard]] virtual int32_t Close(SocketHandle handle) = 0;

    static Sockets& Real();
};

} // namespace platform
