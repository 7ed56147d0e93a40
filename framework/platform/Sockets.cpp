/*
 * Implements Sockets over POSIX descriptors. It maps errno to the framework's socket error numbers
 * and keeps a SocketState per handle in a mutex-guarded map. FetchEvents turns a zero-timeout poll
 * plus that state into one-shot connect, write and close events. Open and Select enter a handle
 * with fresh state; Connect, Listen and Send set flags that FetchEvents consumes; Close erases the
 * entry. A handle from Accept is not in the map until Select is called, so FetchEvents answers
 * kSockNotSocket for it before then.
 */
#include "framework/platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {

int32_t gSocketErrorFromErrno(int errnoValue)
{
    // For example, ECONNREFUSED becomes 10061 and EPIPE becomes 10054.
    switch (errnoValue) {
    case 0: return kSockOk;
    case EINTR: return kSockInterrupted;
    case EACCES:
    case EPERM: return kSockAccess;
    case EFAULT: return kSockFault;
    case EINVAL: return kSockInvalid;
    case EMFILE:
    case ENFILE: return kSockTooManyFiles;
    case EAGAIN: return kSockWouldBlock;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK: return kSockWouldBlock;
#endif
    case EINPROGRESS: return kSockInProgress;
    case EALREADY: return kSockAlready;
    case EBADF:
    case ENOTSOCK: return kSockNotSocket;
    case EMSGSIZE: return kSockMessageSize;
    case EPROTOTYPE: return kSockProtocolType;
    case EPROTONOSUPPORT: return kSockProtocolUnsupported;
    case ESOCKTNOSUPPORT: return kSockTypeUnsupported;
    case EOPNOTSUPP: return kSockOpUnsupported;
    case EAFNOSUPPORT: return kSockFamilyUnsupported;
    case EADDRINUSE: return kSockAddressInUse;
    case EADDRNOTAVAIL: return kSockAddressUnavailable;
    case ENETDOWN: return kSockNetworkDown;
    // A host that cannot be reached is as transient as a network that cannot.
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN: return kSockNetworkUnreachable;
    case ENETRESET: return kSockNetworkReset;
    case ECONNABORTED: return kSockConnectionAborted;
    case ECONNRESET:
    case EPIPE: return kSockConnectionReset;
    case ENOBUFS:
    case ENOMEM: return kSockNoBuffers;
    case EISCONN: return kSockIsConnected;
    case ENOTCONN: return kSockNotConnected;
    case ESHUTDOWN: return kSockShutdown;
    case ETIMEDOUT: return kSockTimedOut;
    case ECONNREFUSED: return kSockConnectionRefused;
    // Any errno not listed, such as ENOENT, is treated as unrecoverable.
    default: return kSockNoRecovery;
    }
}

namespace {

// Must run right after the failing call, before anything else can overwrite errno.
int32_t LastError() { return gSocketErrorFromErrno(errno); }

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address; // already in network byte order
    a.sin_port = htons(port);
    return a;
}

// What the event emulation remembers of a socket between fetches.
struct SocketState {
    bool connecting = false;    // a connect is under way: its end is reported once
    bool listening = false;
    bool wantWrite = false;     // a send would have blocked: report write once it can go on
    bool closeReported = false; // the peer's close was reported: nothing more is
};

class PosixSockets : public Sockets {
public:
    int32_t Open(SocketHandle* out) override
    {
        *out = kNoSocket;
        // SOCK_NONBLOCK keeps every later call from blocking. SOCK_CLOEXEC keeps the descriptor
        // from being inherited across exec.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) return LastError();
        Remember(fd);
        *out = fd;
        return kSockOk;
    }

    int32_t Select(SocketHandle handle) override
    {
        // Sets O_NONBLOCK even if it is already set, so a handle from elsewhere cannot block.
        // Remember then resets its event state.
        const int flags = ::fcntl(handle, F_GETFL);
        if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) return LastError();
        Remember(handle);
        return kSockOk;
    }

    int32_t Connect(SocketHandle handle, uint32_t address, uint16_t port) override
    {
        const sockaddr_in a = MakeAddress(address, port);
        // An immediate success still sets connecting, so the next FetchEvents reports connect (and
        // write) as it would after a background connect.
        if (::connect(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
            // Done at once (loopback can): still reported through the next fetch.
            Update(handle, [](SocketState& s) { s.connecting = true; });
            return kSockOk;
        }
        // Either errno means the connect carries on in the background; its end is picked up later
        // through SO_ERROR in FetchEvents.
        if (errno == EINPROGRESS || errno == EAGAIN) {
            Update(handle, [](SocketState& s) { s.connecting = true; });
            return kSockWouldBlock;
        }
        return LastError();
    }

    int32_t Listen(SocketHandle handle, uint32_t address, uint16_t port, uint16_t* bound) override
    {
        const int yes = 1;
        (void)::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const sockaddr_in a = MakeAddress(address, port);
        if (::bind(handle, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return LastError();
        if (::listen(handle, 16) != 0) return LastError();
        uint32_t local = 0;
        // Reads back the port actually bound, which matters when port 0 was asked for. A nonzero
        // error is returned unchanged, and listening is then not recorded.
        if (int32_t e = LocalAddress(handle, &local, bound)) return e;
        Update(handle, [](SocketState& s) { s.listening = true; });
        return kSockOk;
    }

    int32_t Accept(SocketHandle handle, SocketHandle* out) override
    {
        *out = kNoSocket;
        // The new descriptor is not remembered here; the caller must pass it to Select before
        // FetchEvents knows it.
        const int fd = ::accept4(handle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return LastError();
        *out = fd;
        return kSockOk;
    }

    int32_t Send(SocketHandle handle, const void* data, int32_t length, int32_t* sent) override
    {
        *sent = 0;
        if (length < 0) return kSockInvalid;
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, and so kSockConnectionReset,
        // instead of a SIGPIPE.
        const ssize_t n = ::send(handle, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            const int32_t e = LastError();
            // Only a would-block send arms the write event. Other errors leave the state alone.
            if (e == kSockWouldBlock) Update(handle, [](SocketState& s) { s.wantWrite = true; });
            return e;
        }
        *sent = int32_t(n);
        return kSockOk;
    }

    int32_t Receive(SocketHandle handle, void* data, int32_t length, int32_t* received) override
    {
        *received = 0;
        if (length < 0) return kSockInvalid;
        const ssize_t n = ::recv(handle, data, size_t(length), MSG_DONTWAIT);
        // A return of 0 stays kSockOk with *received 0, which callers take as the peer's close.
        if (n < 0) return LastError();
        *received = int32_t(n);
        return kSockOk;
    }

    int32_t Unread(SocketHandle handle, int32_t* bytes) override
    {
        int n = 0;
        *bytes = 0;
        if (::ioctl(handle, FIONREAD, &n) != 0) return LastError();
        *bytes = n;
        return kSockOk;
    }

    int32_t PeerAddress(SocketHandle handle, uint32_t* address, uint16_t* port) override
    {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        if (::getpeername(handle, reinterpret_cast<sockaddr*>(&a), &length) != 0) return LastError();
        *address = a.sin_addr.s_addr;
        *port = ntohs(a.sin_port);
        return kSockOk;
    }

    int32_t LocalAddress(SocketHandle handle, uint32_t* address, uint16_t* port) override
    {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        if (::getsockname(handle, reinterpret_cast<sockaddr*>(&a), &length) != 0) return LastError();
        *address = a.sin_addr.s_addr;
        *port = ntohs(a.sin_port);
        return kSockOk;
    }

    int32_t FetchEvents(SocketHandle handle, SocketEvents* out) override
    {
        *out = {};
        // Works on a copy taken under the lock and stores it back at the end. If Close ran in
        // between, Store finds no entry and the copy is dropped.
        SocketState state;
        if (!Find(handle, &state)) return kSockNotSocket;

        // POLLRDHUP shows a peer's half-close. POLLOUT is asked for only while a connect or write
        // event is pending, since a socket is writable most of the time.
        pollfd p{handle, short(POLLIN | POLLRDHUP), 0};
        if (state.connecting || state.wantWrite) p.events |= POLLOUT;
        const int r = ::poll(&p, 1, 0);
        // An interrupted poll counts as no events this time.
        if (r < 0) return errno == EINTR ? kSockOk : LastError();

        // A listening socket only ever reports accept.
        if (state.listening) {
            if (p.revents & POLLIN) out->events |= kSocketEventAccept;
            return kSockOk;
        }
        if (state.connecting) {
            // The connect has not ended yet: nothing is reported, and connecting stays set for the
            // next fetch.
            if (!(p.revents & (POLLOUT | POLLERR | POLLHUP))) return kSockOk;
            int error = 0;
            socklen_t length = sizeof error;
            // SO_ERROR holds the connect's outcome. A refused connect gives ECONNREFUSED, which
            // becomes 10061 in connectError.
            if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
            state.connecting = false;
            out->events |= kSocketEventConnect;
            out->connectError = gSocketErrorFromErrno(error);
            if (error == 0) out->events |= kSocketEventWrite; // a connected socket can send
            Store(handle, state);
            return kSockOk;
        }
        // Reported once; wantWrite is cleared, and only a later blocked Send arms it again.
        if (state.wantWrite && (p.revents & POLLOUT)) {
            state.wantWrite = false;
            out->events |= kSocketEventWrite;
        }
        // closeReported stops the close from being reported more than once, and read is not
        // reported after it either.
        if (!state.closeReported && (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) {
            int unread = 0;
            // While bytes are waiting, only read is reported and the close is held back. That is
            // how close comes only after every byte has been read.
            if (::ioctl(handle, FIONREAD, &unread) == 0 && unread > 0) {
                out->events |= kSocketEventRead;
            } else {
                // Nothing left to read: the peer closed (orderly or with an error), or it was a
                // wake-up without data.
                char byte = 0;
                // MSG_PEEK leaves the byte in place. A result above 0 means data arrived after
                // FIONREAD. 0 is an orderly close. Any error other than would-block or interrupt
                // is a close with that error. Would-block is a wake-up with nothing to report.
                const ssize_t n = ::recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n > 0) {
                    out->events |= kSocketEventRead;
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    state.closeReported = true;
                    out->events |= kSocketEventClose;
                    // LastError reads the errno left by recv. An orderly close gives 0.
                    out->closeError = n == 0 ? kSockOk : LastError();
                }
            }
        }
        Store(handle, state);
        return kSockOk;
    }

    int32_t Close(SocketHandle handle) override
    {
        {
            std::lock_guard lock(mutex_);
            // The entry is erased under the lock before the descriptor is released, so a later
            // fetch on this number gets kSockNotSocket.
            states_.erase(handle);
        }
        // EINTR from close counts as closed; any other failure is mapped and returned.
        if (::close(handle) != 0 && errno != EINTR) return LastError();
        return kSockOk;
    }

private:
    void Remember(SocketHandle handle)
    {
        std::lock_guard lock(mutex_);
        states_[handle] = SocketState{};
    }
    bool Find(SocketHandle handle, SocketState* state)
    {
        std::lock_guard lock(mutex_);
        const auto it = states_.find(handle);
        if (it == states_.end()) return false;
        *state = it->second;
        return true;
    }
    void Store(SocketHandle handle, const SocketState& state)
    {
        std::lock_guard lock(mutex_);
        const auto it = states_.find(handle);
        // Store and Update quietly skip handles that are no longer in the table, for example ones
        // already closed.
        if (it != states_.end()) it->second = state;
    }
    template <class F> void Update(SocketHandle handle, F change)
    {
        std::lock_guard lock(mutex_);
        const auto it = states_.find(handle);
        if (it != states_.end()) change(it->second);
    }

    // Sockets belong to the UI thread; the lock only keeps the table sound should another use it.
    std::mutex mutex_;
    std::unordered_map<SocketHandle, SocketState> states_;
};

} // namespace

Sockets& Sockets::Real()
{
    // A function-local static: one instance for the whole process, built on first use.
    static PosixSockets sockets;
    return sockets;
}

} // namespace platform
