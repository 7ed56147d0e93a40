#pragma once
// CTCPSocket: a non-blocking IPv4 TCP connection driven from the UI thread. It never blocks and has
// no thread of its own: the owner calls Poll from its periodic work, and Poll turns the events the
// system recorded since the last call into state changes and callbacks. Host names are looked up
// by the resolver, whose answer comes through the message loop.
//
// Every callback returns a result code; a null one is skipped; unless said otherwise a non-zero
// result stops the operation that called it and becomes its result. Each has a user pointer of its
// own, passed back as the last argument.
#include <cstdint>

#include "framework/core/CMemBlockT.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

class CTCPSocket;

// (value, user): value is 0, the ok flag of a connect, or a byte count.
using CSocketCallback = int32_t (*)(int32_t value, void* user);
// (the socket just accepted, user): non-zero refuses it.
using CSocketAcceptCallback = int32_t (*)(CTCPSocket* accepted, void* user);

class CTCPSocket : public gCCmdTarget {
public:
    enum State : int32_t {
        Idle = 0,
        Connecting = 1,
        Failed = 2,
        Connected = 3,
        Closed = 4,
        ClosedWithError = 5,
    };

    CTCPSocket() = default;
    // Closes the socket (result ignored).
    ~CTCPSocket() override;
    CTCPSocket(const CTCPSocket&) = delete;
    CTCPSocket& operator=(const CTCPSocket&) = delete;

    // Fetches the events since the last Poll and handles them: connect, read (or data left from the
    // last receive), write, close, accept, in this order. 0 without a handle.
    [[nodiscard]] virtual int32_t Poll();
    // Stores the state; the HTTP session also tells its owner.
    virtual void ChangeState(int32_t newState);
    // A new socket of the object's own class (null when memory is short).
    virtual CTCPSocket* NewSocket();
    // A lookup's answer: address 0 fails the socket, otherwise the connect starts.
    [[nodiscard]] virtual int32_t OnResolved(gCString host, uint32_t address, void* user);

    // Stores the default port and opens the socket when it has none (an accepted one only gets its
    // events). localAddress comes from the socket itself; nothing is looked up.
    [[nodiscard]] int32_t Create(uint16_t port);
    // Connects to an address (network byte order) and port (0: defaultPort); would-block is success.
    [[nodiscard]] int32_t Connect(uint32_t address, uint16_t port);
    // Looks the host up and connects when the answer comes; a dotted quad is answered at once.
    [[nodiscard]] int32_t ConnectByName(gCString host, uint16_t port);
    // Binds to the address and port (0: any free one, then read boundPort) and listens; waiting
    // connections are announced through onAcceptReady and taken with Accept.
    [[nodiscard]] int32_t Listen(uint32_t address, uint16_t port);
    // One send of length bytes of the block. What the system took is removed from the front of the
    // block; a tail it did not take stays there for the next send. *length becomes the count sent
    // (-1 on failure). Would-block: 27, writable cleared, block unchanged.
    [[nodiscard]] int32_t Send(int32_t* length, CMemBlockT<char>* block);
    // One receive of at most *length bytes into the block (which must hold them); *length becomes
    // the count (0 on failure). moreData tells whether bytes are still waiting.
    [[nodiscard]] int32_t Receive(int32_t* length, CMemBlockT<char>* block);
    // Closes the handle after onClosing agreed (non-zero: returned, the socket stays open), releases
    // the events and silences pending lookups. The state is left as it was. 0 when already closed.
    [[nodiscard]] int32_t Close();
    [[nodiscard]] int32_t UpdatePeerAddress();
    // Accepts one waiting connection into a new socket of the same class; a socket that onAccepted
    // refuses (or that fails before it is handed over) is deleted.
    [[nodiscard]] int32_t Accept();
    [[nodiscard]] int32_t CreateWithCallbacks(CSocketAcceptCallback accepted, CSocketCallback acceptReady,
                                              CSocketCallback connected, CSocketCallback readable,
                                              CSocketCallback writableCallback, CSocketCallback closing,
                                              uint16_t port);
    // The lookup of a host name for this socket: numeric hosts are answered before it returns.
    [[nodiscard]] int32_t Resolve(gCString host, int32_t (*callback)(gCString, uint32_t, void*, CTCPSocket*),
                                  void* user, int32_t* error);
    // The resolver's answer callback: the socket's OnResolved.
    static int32_t OnResolvedCallback(gCString host, uint32_t address, void* user, CTCPSocket* socket);

    int32_t GetState() const { return state; }
    bool HasHandle() const { return handle != -1; }

    uint32_t localAddress = 0; // network byte order; 0 when unknown
    uint32_t peerAddress = 0;  // network byte order
    uint16_t peerPort = 0;     // as passed until the connect completes, then network byte order
    uint16_t boundPort = 0;    // a listening socket's port (host byte order)
    int32_t writable = 0;
    int32_t connected = 0;
    int32_t readable = 0;
    int32_t state = Idle;
    int32_t handle = -1;
    int32_t lastError = 0;
    uint16_t defaultPort = 0;
    uint32_t bytesSent = 0;
    uint32_t bytesReceived = 0;
    int32_t moreData = 0;
    int32_t closePending = 0;
    int32_t closeError = 0;

    CSocketAcceptCallback onAccepted = nullptr;
    CSocketCallback onConnected = nullptr;
    CSocketCallback onAcceptReady = nullptr;
    CSocketCallback onReadable = nullptr;
    CSocketCallback onWritable = nullptr;
    CSocketCallback onClosing = nullptr;
    CSocketCallback onLookupDone = nullptr;
    CSocketCallback onLookupFailed = nullptr;
    CSocketCallback onSent = nullptr;
    CSocketCallback onReceived = nullptr;

    void* onAcceptedUser = nullptr;
    void* onConnectedUser = nullptr;
    void* onAcceptReadyUser = nullptr;
    void* onReadableUser = nullptr;
    void* onWritableUser = nullptr;
    void* onClosingUser = nullptr;
    void* onLookupDoneUser = nullptr;
    void* onLookupFailedUser = nullptr;
    void* onSentUser = nullptr;
    void* onReceivedUser = nullptr;

    // The socket's events are selected (stands for the system's event object).
    int32_t event = 0;

protected:
    // Maps a socket error number: stores it in lastError and returns GetErrFatality of it.
    [[nodiscard]] int32_t Mapped(int32_t error);

private:
    // Close is running: a callback inside onClosing that closes again finds nothing to do.
    int32_t closing_ = 0;
};
