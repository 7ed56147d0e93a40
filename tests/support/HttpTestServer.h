#pragma once
// Starts and stops the HTTP test server (tests/tools/HttpTestServer.cpp, the program
// tz-http-test-server) for one test. The server listens on 127.0.0.1 at a free port and answers each
// connection with the next block of a script; see the program's header comment for the directives.
//
//   HttpTestServer server(HttpTestServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
//   ASSERT_TRUE(server.Started());
//   ... connect to server.HostPort() ("127.0.0.1:<port>") or 127.0.0.1 / server.Port() ...
//   std::string request = server.WaitForRequest(1);   // the first request, raw
//
// Scripts can also be written by hand:
//   "connection\nread-request\nsend HTTP/1.1 200 OK\\r\\n\\r\\n\nbody 1000\nclose\n"
// The destructor kills the server and removes its folder.
//
// From a shell script (tests/tools/http_test_server.sh):
//   . tests/tools/http_test_server.sh
//   http_test_server_start <program> <script file>   # sets HTTP_TEST_SERVER_PORT and _DIR
//   ...; http_test_server_stop
#include <cstdint>
#include <string>
#include <sys/types.h>

class HttpTestServer {
public:
    // Writes the script, starts the server and waits (up to 10 s) for its port.
    explicit HttpTestServer(const std::string& script);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool Started() const { return port_ != 0; }
    uint16_t Port() const { return port_; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    // The n-th request the server read (from 1), raw; waits up to timeoutMs, "" when none came.
    std::string WaitForRequest(int n, int timeoutMs = 10000) const;
    // How many requests have been read so far.
    int RequestCount() const;

    // A script line that sends the text as it is (escapes applied for CR, LF, backslash and bytes
    // outside printable ASCII).
    static std::string Send(const std::string& bytes);
    // One connection block: read the request, send the reply bytes, close.
    static std::string Reply(const std::string& bytes);

private:
    std::string dir_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};
