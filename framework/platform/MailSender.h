#pragma once
// Handing a file to the user's mail program, which opens a new message with the file attached. The
// real service starts xdg-email (found on the search path) as a child process with an argument vector,
// never through a command interpreter, and does not wait for it: the mail program may stay open for
// as long as the user writes. Paths and texts are UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

struct MailRequest {
    std::string attachment;  // absolute path of the file to attach
    std::string displayName; // the name the attachment should carry in the message, when supported
    std::string subject;     // empty: none
};

class MailSender : public ServiceSlot<MailSender> {
public:
    // Results of Send, numbered as the framework's result codes.
    enum SendResult : int32_t { kSent = 0, kNoMailProgram = 2, kNotStarted = 24 };

    virtual ~MailSender() = default;

    // Whether a mail program is there to hand files to.
    virtual bool Available() = 0;
    // Starts the mail program with the request; a SendResult.
    [[nodiscard]] virtual int32_t Send(const MailRequest& request) = 0;

    static MailSender& Real();
};

class XdgMailSender : public MailSender {
public:
    bool Available() override { return !Program().empty(); }
    [[nodiscard]] int32_t Send(const MailRequest& request) override;

    // The argument vector (argv[0] is the program's path). xdg-email has no option for the
    // attachment's display name: the message shows the file's own name.
    static std::vector<std::string> Arguments(const std::string& program, const MailRequest& request);
    // Collects the mail programs that have ended; with wait, blocks until every one has.
    void Reap(bool wait);

    // The folders searched for xdg-email; empty: the process's PATH.
    std::string searchPath;

private:
    std::string Program() const;

    std::vector<int> children_; // started mail programs not yet reaped
};

} // namespace platform
