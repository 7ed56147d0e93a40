// tz-http-test-server: a small HTTP server for the tests, written on plain POSIX sockets so that it
// checks the program's own networking instead of mirroring it. It listens on 127.0.0.1 at a free
// port, writes the port (decimal, then a line feed) to <dir>/port once it listens, saves every
// request it reads as <dir>/request-<n> (n from 1, in the order read), and answers each connection
// with the next block of a script. Each connection's end goes to <dir>/steps as the line
// "connection <n> ended" (n from 1, in the order accepted), once it is closed: a test waits for that
// instead of for the script's pauses. It runs until it is killed (SIGTERM).
//
//   tz-http-test-server <script file> <dir>
//
// Script: one directive per line; blank lines and lines starting with '#' are skipped. Each
// "connection" line starts the actions for the next accepted connection; connections after the last
// block get the last block again. Texts take the escapes \r \n \t \\ and \xHH.
//   connection             start the next connection's block
//   read-request           read up to the blank line that ends the request (and save it)
//   send <text>            write the text
//   repeat <count> <text>  write the text count times
//   body <n>               write n bytes of the pattern 'a' + i % 26
//   chunked <size> <n>     write n pattern bytes as chunks of size bytes, then the last chunk
//   pause <ms>             wait
//   await <ms> <name>      wait until the test creates the file <dir>/<name> (a state it has seen),
//                          but no longer than ms
//   close                  close the connection (also done after the last action)
//   reset                  close with a reset (RST) instead
//   endless                write pattern bytes until the client goes away
//   hold                   wait until the client closes
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Action {
    std::string verb;
    std::string text;
    uint64_t a = 0;
    uint64_t b = 0;
};
using Block = std::vector<Action>;

std::string Unescape(const std::string& in)
{
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out.push_back(in[i]);
            continue;
        }
        const char c = in[++i];
        if (c == 'r') out.push_back('\r');
        else if (c == 'n') out.push_back('\n');
        else if (c == 't') out.push_back('\t');
        else if (c == 'x' && i + 2 < in.size()) {
            out.push_back(char(std::stoi(in.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else out.push_back(c);
    }
    return out;
}

std::vector<Block> ReadScript(const char* path)
{
    std::vector<Block> blocks;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Action act;
        words >> act.verb;
        if (act.verb == "connection") {
            blocks.emplace_back();
            continue;
        }
        if (blocks.empty()) blocks.emplace_back();
        if (act.verb == "send") {
            const size_t at = line.find(' ');
            act.text = at == std::string::npos ? std::string() : Unescape(line.substr(at + 1));
        } else if (act.verb == "repeat" || act.verb == "await") {
            words >> act.a;
            std::string rest;
            std::getline(words, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            act.text = Unescape(rest);
        } else {
            words >> act.a >> act.b;
        }
        blocks.back().push_back(act);
    }
    return blocks;
}

bool WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += k;
        n -= size_t(k);
    }
    return true;
}

std::string Pattern(uint64_t from, size_t n)
{
    std::string s(n, 'a');
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (from + i) % 26);
    return s;
}

std::string gDir;
std::mutex gRequestMutex;
int gRequestCount = 0;
std::mutex gStepMutex;

void LogStep(const std::string& line)
{
    std::lock_guard lock(gStepMutex);
    std::ofstream(gDir + "/steps", std::ios::app) << line << '\n';
}

void SaveRequest(const std::string& request)
{
    std::lock_guard lock(gRequestMutex);
    const std::string path = gDir + "/request-" + std::to_string(++gRequestCount);
    std::ofstream(path + ".part", std::ios::binary) << request;
    std::rename((path + ".part").c_str(), path.c_str());
}

void Serve(int fd, Block block, size_t number)
{
    bool open = true;
    for (const Action& act : block) {
        if (!open) break;
        if (act.verb == "read-request") {
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t k = ::recv(fd, buffer, sizeof buffer, 0);
                if (k <= 0) break;
                request.append(buffer, size_t(k));
            }
            SaveRequest(request);
        } else if (act.verb == "send") {
            open = WriteAll(fd, act.text.data(), act.text.size());
        } else if (act.verb == "repeat") {
            std::string all;
            for (uint64_t i = 0; i < act.a && open; ++i) {
                all += act.text;
                if (all.size() >= 65536) {
                    open = WriteAll(fd, all.data(), all.size());
                    all.clear();
                }
            }
            if (open) open = WriteAll(fd, all.data(), all.size());
        } else if (act.verb == "body") {
            for (uint64_t sent = 0; sent < act.a && open;) {
                const size_t n = size_t(std::min<uint64_t>(act.a - sent, 1 << 16));
                const std::string piece = Pattern(sent, n);
                open = WriteAll(fd, piece.data(), n);
                sent += n;
            }
        } else if (act.verb == "chunked") {
            const uint64_t size = act.a ? act.a : 1;
            std::string all;
            for (uint64_t sent = 0; sent < act.b && open;) {
                const uint64_t n = std::min(size, act.b - sent);
                char head[32];
                std::snprintf(head, sizeof head, "%llx\r\n", static_cast<unsigned long long>(n));
                all += head;
                all += Pattern(sent, size_t(n));
                all += "\r\n";
                sent += n;
                if (all.size() >= 65536) {
                    open = WriteAll(fd, all.data(), all.size());
                    all.clear();
                }
            }
            all += "0\r\n\r\n";
            if (open) open = WriteAll(fd, all.data(), all.size());
        } else if (act.verb == "pause") {
            std::this_thread::sleep_for(std::chrono::milliseconds(act.a));
        } else if (act.verb == "await") {
            const std::string path = gDir + "/" + act.text;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(act.a);
            while (::access(path.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (act.verb == "endless") {
            const std::string piece = Pattern(0, 26 * 2048);
            while (WriteAll(fd, piece.data(), piece.size())) {}
            open = false;
        } else if (act.verb == "hold") {
            char buffer[4096];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {}
        } else if (act.verb == "reset") {
            const linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            break;
        } else if (act.verb == "close") {
            break;
        }
    }
    ::close(fd);
    LogStep("connection " + std::to_string(number) + " ended");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tz-http-test-server <script> <dir>\n");
        return 2;
    }
    const std::vector<Block> blocks = ReadScript(argv[1]);
    gDir = argv[2];
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 64) != 0) {
        std::perror("tz-http-test-server");
        return 1;
    }
    socklen_t length = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    {
        const std::string path = gDir + "/port";
        std::ofstream(path + ".part") << ntohs(a.sin_port) << "\n";
        std::rename((path + ".part").c_str(), path.c_str());
    }
    size_t next = 0;
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        const Block block = blocks.empty() ? Block{} : blocks[std::min(next, blocks.size() - 1)];
        ++next;
        std::thread(Serve, fd, block, next).detach();
    }
}
