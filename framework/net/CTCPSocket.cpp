/*
 * Implements the non-blocking socket over the platform socket layer. Create opens or re-selects a
 * handle, Connect or ConnectByName start a connection, Listen and Accept serve incoming ones, Send
 * and Receive move bytes through memory blocks, and Poll turns fetched events into state changes
 * and callbacks. Errors go through Mapped, which records lastError. Name lookups go to the global
 * resolver, whose answer comes back via OnResolvedCallback to OnResolved and then Connect; Close
 * cancels those lookups so no answer reaches a closed socket.
 */
#include "framework/net/CTCPSocket.h"

#include <cstring>

#include "framework/core/gCAutoRestore.h"
#include "framework/core/gResult.h"
#include "framework/net/CResolver.h"
#include "framework/net/gNetSupport.h"
#include "framework/platform/Sockets.h"

namespace {

platform::Sockets& Net() { return platform::Sockets::Get(); }

} // namespace

CTCPSocket::~CTCPSocket() { (void)Close(); }

int32_t CTCPSocket::Mapped(int32_t error)
{
    lastError = error;
    return GetErrFatality(error);
}

void CTCPSocket::ChangeState(int32_t newState) { state = newState; }

CTCPSocket* CTCPSocket::NewSocket() { return new CTCPSocket; }

int32_t CTCPSocket::Create(uint16_t port)
{
    defaultPort = port;
    // A socket from Accept already has a handle; only its selection is checked here, and on
    // failure the socket is closed.
    if (handle == -1) {
        platform::SocketHandle h = platform::kNoSocket;
        if (const int32_t e = Net().Open(&h)) return Mapped(e);
        handle = h;
    } else if (Net().Select(handle) != platform::kSockOk) {
        (void)Close();
        return kResultNetworkError;
    }
    event = 1;
    // The address of this end as the socket knows it; nothing is looked up (0 until connected).
    uint32_t address = 0;
    uint16_t localPort = 0;
    localAddress = Net().LocalAddress(handle, &address, &localPort) == platform::kSockOk ? address : 0;
    return kResultSuccess;
}

int32_t CTCPSocket::Connect(uint32_t address, uint16_t port)
{
    // Port 0 falls back to the defaultPort set by Create; would-block is the normal non-blocking
    // outcome, and the result arrives later as a connect event in Poll.
    const int32_t e = Net().Connect(handle, address, port ? port : defaultPort);
    if (e != platform::kSockOk && e != platform::kSockWouldBlock) {
        const int32_t rc = Mapped(e);
        (void)Close();
        return rc;
    }
    ChangeState(Connecting);
    // peerPort keeps the port as passed, possibly 0; Poll replaces it with the real one through
    // UpdatePeerAddress once the connect event arrives.
    peerPort = port;
    peerAddress = address;
    return kResultSuccess;
}

int32_t CTCPSocket::ConnectByName(gCString host, uint16_t port)
{
    // Stored before the lookup because OnResolved connects to peerPort later; for a dotted quad
    // Resolve calls back before returning, so the connect happens inside this call.
    peerPort = port ? port : defaultPort;
    int32_t error = 0;
    // error is local and discarded; only the mapped result reaches the caller.
    return Resolve(host, &CTCPSocket::OnResolvedCallback, nullptr, &error);
}

int32_t CTCPSocket::Listen(uint32_t address, uint16_t port)
{
    uint16_t bound = 0;
    if (const int32_t e = Net().Listen(handle, address, port, &bound)) return Mapped(e);
    boundPort = bound;
    return kResultSuccess;
}

int32_t CTCPSocket::Resolve(gCString host, int32_t (*callback)(gCString, uint32_t, void*, CTCPSocket*), void* user,
                            int32_t* error)
{
    // Numeric hosts skip the resolver: the callback runs now with the parsed address, and its
    // result becomes the result of Resolve.
    if (gIsNumericHost(host)) return callback(host, gParseDottedQuad(host), user, this);
    return gResolver().Add(host, callback, user, this, error);
}

int32_t CTCPSocket::OnResolvedCallback(gCString host, uint32_t address, void* user, CTCPSocket* socket)
{
    return socket->OnResolved(host, address, user);
}

int32_t CTCPSocket::OnResolved(gCString host, uint32_t address, void* user)
{
    (void)host;
    (void)user;
    // Address 0 is the failed-lookup answer: the socket moves to Failed and onLookupFailed is
    // told, but the resolver still gets 0.
    if (address == 0) {
        ChangeState(Failed);
        if (onLookupFailed) (void)onLookupFailed(0, onLookupFailedUser);
        return kResultSuccess;
    }
    // A failed Connect has already closed the socket; onLookupDone is then not called.
    if (const int32_t rc = Connect(address, peerPort)) return rc;
    if (onLookupDone) (void)onLookupDone(0, onLookupDoneUser);
    return kResultSuccess;
}

int32_t CTCPSocket::Send(int32_t* length, CMemBlockT<char>* block)
{
    int32_t want = *length;
    // A negative length, or one beyond the block's count, sends the whole block; for example a
    // length of 500 on a 300-byte block sends 300.
    if (!block || want < 0 || want > block->count) want = block ? block->count : 0;
    int32_t sent = 0;
    const int32_t e = Net().Send(handle, block ? block->data : nullptr, want, &sent);
    if (e != platform::kSockOk) {
        *length = -1;
        // Would-block clears writable until Poll sees the next write event; the block is left as
        // it was.
        if (e == platform::kSockWouldBlock) writable = 0;
        return Mapped(e);
    }
    *length = sent;
    bytesSent += uint32_t(sent);
    // What the system did not take stays at the front of the block for the next send.
    const int32_t left = block->count - sent;
    if (left > 0) {
        std::memmove(block->data, block->data + sent, size_t(left));
        (void)block->SetSize(left, false);
    } else {
        (void)block->SetSize(0, false);
    }
    if (onSent) return onSent(sent, onSentUser);
    return kResultSuccess;
}

int32_t CTCPSocket::Receive(int32_t* length, CMemBlockT<char>* block)
{
    moreData = 0;
    int32_t want = *length;
    // The same clamping as Send: the block's count is the capacity, so a length beyond it is cut
    // down to it.
    if (!block || want < 0 || want > block->count) want = block ? block->count : 0;
    int32_t got = 0;
    const int32_t e = Net().Receive(handle, block ? block->data : nullptr, want, &got);
    if (e != platform::kSockOk) {
        *length = 0;
        return Mapped(e);
    }
    *length = got;
    int32_t unread = 0;
    // Bytes still waiting set moreData, which makes the next Poll report the socket readable
    // without a new read event and lets a close wait for them.
    if (Net().Unread(handle, &unread) == platform::kSockOk && unread > 0) moreData = 1;
    bytesReceived += uint32_t(got);
    if (onReceived) return onReceived(got, onReceivedUser);
    return kResultSuccess;
}

int32_t CTCPSocket::Close()
{
    // These flags are reset before onClosing is asked, so even a Close that onClosing refuses
    // leaves connected and moreData cleared.
    connected = 0;
    moreData = 0;
    closePending = 0;
    closeError = 0;
    if (handle != -1) {
        // A Close re-entered from inside onClosing returns at once; the outer call finishes the
        // closing.
        if (closing_) return kResultSuccess;
        if (onClosing) {
            // The guard puts closing_ back to 0 when this block exits, including when onClosing
            // refuses.
            gCAutoRestore<int32_t> guard(closing_, 0);
            closing_ = 1;
            if (const int32_t rc = onClosing(0, onClosingUser)) return rc;
        }
        if (handle != -1) {
            // If the platform close fails, the handle stays and the error is returned before the
            // pending lookups are cancelled.
            if (const int32_t e = Net().Close(handle)) return Mapped(e);
            handle = -1;
        }
    }
    event = 0;
    // Reached also when there was no handle at all, so a socket still waiting on a lookup is
    // silenced.
    gCancelResolves(this);
    return kResultSuccess;
}

int32_t CTCPSocket::UpdatePeerAddress()
{
    uint32_t address = 0;
    uint16_t port = 0;
    const int32_t e = Net().PeerAddress(handle, &address, &port);
    // Not being connected is not an error here: the peer fields and lastError are cleared and 0 is
    // returned.
    if (e == platform::kSockNotConnected) {
        peerAddress = 0;
        peerPort = 0;
        lastError = 0;
        return kResultSuccess;
    }
    if (e != platform::kSockOk) return Mapped(e);
    peerAddress = address;
    peerPort = port;
    return kResultSuccess;
}

int32_t CTCPSocket::Poll()
{
    if (handle == -1) return kResultSuccess;
    platform::SocketEvents ev;
    if (const int32_t e = Net().FetchEvents(handle, &ev)) return Mapped(e);

    if (ev.events & platform::kSocketEventConnect) {
        // The connect counts as successful only when the peer the system reports is the address
        // that was asked for.
        const uint32_t asked = peerAddress;
        if (const int32_t rc = UpdatePeerAddress()) return rc;
        int32_t ok = 0;
        if (ev.connectError == 0 && peerAddress == asked) {
            ChangeState(Connected);
            connected = 1;
            ok = 1;
            uint32_t address = 0;
            uint16_t localPort = 0;
            if (Net().LocalAddress(handle, &address, &localPort) == platform::kSockOk) localAddress = address;
        } else {
            if (ev.connectError) lastError = ev.connectError;
            ChangeState(Failed);
            connected = 0;
            // On failure the socket is closed before onConnected hears ok 0.
            if (const int32_t rc = Close()) return rc;
        }
        if (onConnected)
            if (const int32_t rc = onConnected(ok, onConnectedUser)) return rc;
    }
    // moreData from the last Receive keeps the socket reported readable until the owner drains the
    // waiting bytes.
    if ((ev.events & platform::kSocketEventRead) || moreData) {
        readable = 1;
        if (onReadable)
            if (const int32_t rc = onReadable(0, onReadableUser)) return rc;
    }
    if (ev.events & platform::kSocketEventWrite) {
        writable = 1;
        if (onWritable)
            if (const int32_t rc = onWritable(0, onWritableUser)) return rc;
    }
    // A clean close with nothing pending closes at once as Closed. Otherwise, while bytes remain
    // unread, the close is deferred: closePending, plus closeError for an error close, make each
    // later Poll return here. For example, an error close with 10 bytes unread sets both flags;
    // once those bytes are received, the next Poll ends as ClosedWithError.
    if ((ev.events & platform::kSocketEventClose) || closePending) {
        const bool reported = (ev.events & platform::kSocketEventClose) != 0;
        const bool withError = reported && ev.closeError != 0;
        if (reported && !withError && !closePending) {
            ChangeState(Closed);
            connected = 0;
            if (const int32_t rc = Close()) return rc;
        } else if (moreData) {
            if (withError && !closePending) closeError = 1;
            closePending = 1;
        } else {
            ChangeState(((withError && !closePending) || (closePending && closeError)) ? ClosedWithError : Closed);
            connected = 0;
            if (const int32_t rc = Close()) return rc;
        }
        // lastError gets the close's error even when the close itself is deferred.
        if (withError) lastError = ev.closeError;
    }
    if (ev.events & platform::kSocketEventAccept) {
        // Readiness to accept only notifies; the connection is taken by calling Accept.
        if (onAcceptReady) (void)onAcceptReady(0, onAcceptReadyUser);
    }
    return kResultSuccess;
}

int32_t CTCPSocket::Accept()
{
    platform::SocketHandle h = platform::kNoSocket;
    if (const int32_t e = Net().Accept(handle, &h)) return Mapped(e);
    // NewSocket is virtual, so a subclass listener produces accepted sockets of its own class.
    CTCPSocket* accepted = NewSocket();
    if (!accepted) {
        (void)Net().Close(h);
        return kResultNoMemory;
    }
    accepted->handle = h;
    // From here on a socket that is not handed over is deleted, which closes the connection.
    if (const int32_t rc = accepted->UpdatePeerAddress()) {
        delete accepted;
        return rc;
    }
    if (!onAccepted) {
        delete accepted;
        return kResultNetworkError;
    }
    // onAccepted sees the socket before its callbacks and events are set; a non-zero result
    // deletes it.
    if (const int32_t rc = onAccepted(accepted, onAcceptedUser)) {
        delete accepted;
        return rc;
    }
    (void)accepted->CreateWithCallbacks(onAccepted, onAcceptReady, onConnected, onReadable, onWritable, onClosing,
                                        defaultPort);
    // CreateWithCallbacks gave the new socket the listener's callbacks, with itself as every user
    // pointer, and found its handle already open; the connection is marked connected and writable
    // at once.
    accepted->connected = 1;
    accepted->writable = 1;
    accepted->ChangeState(Connected);
    return kResultSuccess;
}

int32_t CTCPSocket::CreateWithCallbacks(CSocketAcceptCallback accepted, CSocketCallback acceptReady,
                                        CSocketCallback connectedCallback, CSocketCallback readableCallback,
                                        CSocketCallback writableCallback, CSocketCallback closing, uint16_t port)
{
    onAccepted = accepted;
    onAcceptReady = acceptReady;
    onConnected = connectedCallback;
    onReadable = readableCallback;
    onWritable = writableCallback;
    onClosing = closing;
    // All six user pointers become this socket; the lookup, send and receive callbacks and their
    // user pointers are left unchanged.
    onAcceptedUser = onAcceptReadyUser = onConnectedUser = onReadableUser = onWritableUser = onClosingUser = this;
    return Create(port);
}
