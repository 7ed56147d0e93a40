/*
 * Starts xdg-email, found in the configured folders or on PATH, as a child process given the
 * attachment and subject as separate arguments, and does not wait for it. The child's pid is kept
 * so that the next Send, or Reap with wait, collects it once it has ended.
 */
#include "framework/platform/MailSender.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "framework/platform/FileDialogs.h"

extern char** environ;

namespace platform {

MailSender& MailSender::Real()
{
    static XdgMailSender sender;
    return sender;
}

std::string XdgMailSender::Program() const
{
    std::string search = searchPath;
    if (search.empty()) {
        const char* path = std::getenv("PATH");
        search = path ? path : "";
    }
    return DesktopFileDialogs::FindProgram("xdg-email", search);
}

std::vector<std::string> XdgMailSender::Arguments(const std::string& program, const MailRequest& request)
{
    std::vector<std::string> argv{program, "--attach", request.attachment};
    if (!request.subject.empty()) {
        argv.emplace_back("--subject");
        argv.push_back(request.subject);
    }
    return argv;
}

void XdgMailSender::Reap(bool wait)
{
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [wait](int pid) {
                                       int status = 0;
                                       pid_t done = 0;
                                       // Retries waitpid when a signal interrupts it. Without
                                       // wait, WNOHANG gives 0 while the child still runs, so its
                                       // pid stays in the list; a returned pid or an error removes
                                       // it.
                                       while ((done = ::waitpid(pid_t(pid), &status, wait ? 0 : WNOHANG)) < 0 &&
                                              errno == EINTR) {
                                       }
                                       return done != 0;
                                   }),
                    children_.end());
}

int32_t XdgMailSender::Send(const MailRequest& request)
{
    // Collects the mail programs that ended since the last call, so that finished children do not
    // linger as zombies.
    Reap(false);
    const std::string program = Program();
    if (program.empty()) return kNoMailProgram;
    const std::vector<std::string> argv = Arguments(program, request);
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call; posix_spawn does not write
    // through them.
    for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
    args.push_back(nullptr);

    // The mail program gets no terminal input of ours.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return kNotStarted;
    (void)posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // args[0] is the full path from Program, so no path search happens here; the child gets this
    // process's environment and /dev/null as its input.
    const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return kNotStarted;
    children_.push_back(int(pid));
    return kSent;
}

} // namespace platform
