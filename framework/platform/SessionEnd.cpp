#include "framework/platform/SessionEnd.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's two ends; -1 until installed. The handler reads only the write end.
std::atomic<int> gReadEnd{-1};
std::atomic<int> gWriteEnd{-1};

void Handler(int)
{
    const int saved = errno;
    const int fd = gWriteEnd.load(std::memory_order_relaxed);
    const char byte = 1;
    // A full pipe already holds a notice that has not been read: one is enough.
    if (fd >= 0) (void)!write(fd, &byte, 1);
    errno = saved;
}

} // namespace

bool InstallSessionEnd()
{
    if (gWriteEnd.load() < 0) {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
        gReadEnd.store(fds[0]);
        gWriteEnd.store(fds[1]);
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    // A blocking call the signal interrupts goes on: the pump sees the notice on its next round.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP}) (void)sigaction(sig, &action, nullptr);
    return true;
}

bool TakeSessionEnd()
{
    const int fd = gReadEnd.load(std::memory_order_relaxed);
    if (fd < 0) return false;
    bool ended = false;
    char buffer[16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            ended = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return ended;
    }
}

Event SessionEndEvent()
{
    Event e;
    e.message = kMsgEndSession;
    e.wParam = 1;
    e.lParam = 1;
    return e;
}

} // namespace platform
