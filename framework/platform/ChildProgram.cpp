#include "framework/platform/ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace platform {
namespace {

// A helper answers a path or a choice; anything beyond this is not an answer and is dropped.
constexpr size_t kMaxAnswerBytes = 1 << 16;
// How long one wait for the program's output lasts before whileWaiting runs again.
constexpr int kWaitSliceMs = 15;

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::function<void()>& whileWaiting)
{
    ProgramRun run;
    std::vector<char*> args;
    for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.error = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        run.error = ENOMEM;
        return run;
    }
    // No terminal input; the toolkit's warnings would only clutter the program's own error output.
    (void)posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    (void)posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    (void)posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    run.error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (run.error != 0) {
        ::close(pipeEnds[0]);
        return run;
    }

    char buffer[4096];
    for (;;) {
        if (whileWaiting) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            const int n = ::poll(&ready, 1, kWaitSliceMs);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) {
                whileWaiting();
                continue;
            }
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const size_t room = kMaxAnswerBytes - std::min(kMaxAnswerBytes, run.output.size());
        run.output.append(buffer, std::min(size_t(got), room));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(pid, &status, whileWaiting ? WNOHANG : 0);
        if (ended == pid) break;
        if (ended < 0) {
            if (errno == EINTR) continue;
            return run;
        }
        // Its output is closed but it still runs: the caller keeps being served meanwhile.
        whileWaiting();
        (void)::poll(nullptr, 0, kWaitSliceMs);
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

std::string ProgramSearchPath(const std::string& searchPath)
{
    if (!searchPath.empty()) return searchPath;
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

} // namespace platform
