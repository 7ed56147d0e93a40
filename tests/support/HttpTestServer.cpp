/*
 * Runs the test server as a child process in a new temporary folder and talks to it only through
 * files there: the script it reads, a port file it writes once it listens, and one request-N file
 * for each request it reads. WaitForRequest and RequestCount poll those files; the destructor
 * stops the child and removes the folder. Send and Reply only build script text.
 */
#include "tests/support/HttpTestServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

} // namespace

HttpTestServer::HttpTestServer(const std::string& script)
{
    char pattern[] = "/tmp/tz-http-test-XXXXXX";
    // On failure dir_ stays empty and port_ stays 0, so Started() is false and the destructor does
    // nothing.
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    const std::string scriptPath = dir_ + "/script";
    std::ofstream(scriptPath, std::ios::binary) << script;
    const std::string program = TINTORA_HTTP_TEST_SERVER;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(scriptPath.c_str()),
                    const_cast<char*>(dir_.c_str()), nullptr};
    // If spawning fails, pid_ goes back to -1 so the destructor neither kills nor waits on it.
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        pid_ = -1;
        return;
    }
    // On timeout port_ stays 0 and Started() is false, but the child keeps running until the
    // destructor.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const std::string text = ReadFile(dir_ + "/port");
        if (!text.empty()) {
            port_ = uint16_t(std::atoi(text.c_str()));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

HttpTestServer::~HttpTestServer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string HttpTestServer::WaitForRequest(int n, int timeoutMs) const
{
    const std::string path = dir_ + "/request-" + std::to_string(n);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The do-while checks for the file at least once, even when timeoutMs is 0 or negative.
    do {
        if (std::filesystem::exists(path)) return ReadFile(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

int HttpTestServer::RequestCount() const
{
    int n = 0;
    while (std::filesystem::exists(dir_ + "/request-" + std::to_string(n + 1))) ++n;
    return n;
}

std::string HttpTestServer::Send(const std::string& bytes)
{
    std::string line = "send ";
    for (const char c : bytes) {
        const auto b = uint8_t(c);
        if (b == '\r') line += "\\r";
        else if (b == '\n') line += "\\n";
        else if (b == '\\') line += "\\\\";
        else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            line += hex;
        } else line.push_back(c);
    }
    return line + "\n";
}

std::string HttpTestServer::Reply(const std::string& bytes) { return "connection\nread-request\n" + Send(bytes) + "close\n"; }
