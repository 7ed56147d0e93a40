// The session's server mode: one GET on an accepted connection, answered from the owner's resources.
#include "framework/net/CHTTPSession.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/net/gHTTPHeaders.h"
#include "framework/net/gNetSupport.h"
#include "tests/framework/net/NetTestKit.h"

namespace {

// State shared by the callbacks. The fixture owns the accepted sessions and deletes them in
// TearDown. lastPath is the last path the server asked for, and progress collects each permille
// report.
struct Owner {
    std::map<std::string, std::string> resources;
    std::vector<CHTTPSession*> accepted;
    std::vector<int> progress;
    std::string lastPath;
    bool refuseConnections = false;
    bool asStream = false;
};
// OnAcceptSession has no user pointer, so it reaches the owner through this global set in SetUp.
Owner* gOwner = nullptr;

// A non-zero result refuses the connection. The session is then not recorded, so the fixture never
// deletes it.
int32_t OnAcceptSession(CHTTPSession*, CHTTPSession* accepted)
{
    if (gOwner->refuseConnections) return kResultGenericFailure;
    gOwner->accepted.push_back(accepted);
    return 0;
}

// An unknown path is refused through *refuse while the function still returns 0. RepliesTable
// expects an empty reply for such a path.
int32_t OnFindResource(gCString path, void* user, CHTTPSession*, gCStream** source, int32_t*, int32_t* refuse,
                       gCString*)
{
    auto* owner = static_cast<Owner*>(user);
    // The path arrives as a gCString and is converted to bytes so it matches the std::string keys.
    owner->lastPath = gNetBytesFromText(path);
    const auto it = owner->resources.find(owner->lastPath);
    if (it == owner->resources.end()) {
        *refuse = 1;
        return 0;
    }
    // In stream mode the body comes from a memory file holding the resource. Rewind puts its read
    // position back at the first byte after the write.
    if (owner->asStream) {
        auto* stream = new gCMemFile;
        (void)stream->WriteBytes(it->second.data(), uint32_t(it->second.size()));
        (void)stream->Rewind();
        *source = stream;
    }
    return 0;
}

// Relies on OnFindResource having stored lastPath for the same request. operator[] inserts an
// empty entry if the key is missing.
int32_t OnFillBody(gCMemFile* body, int32_t*, void* user)
{
    const std::string& data = static_cast<Owner*>(user)->resources[static_cast<Owner*>(user)->lastPath];
    return body->WriteBytes(data.data(), uint32_t(data.size()));
}

int32_t OnProgress(CHTTPSession*, int32_t permille, void* user)
{
    static_cast<Owner*>(user)->progress.push_back(permille);
    return 0;
}

// Sends the request as one write and reads the reply until the server has been silent a while.
std::string Exchange(uint16_t port, const std::string& request)
{
    // A plain blocking client socket to the loopback address.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "connect failed";
    }
    // The 400 ms receive timeout makes recv fail after that much silence, which ends the loop, as
    // does the server closing the connection.
    const timeval quiet{0, 400000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, size_t(n));
    }
    ::close(fd);
    return reply;
}

// The letters repeat every 23 characters, and 23 does not divide 64000 (64000 mod 23 = 14). A
// piece sent at the wrong offset or out of order would therefore change the text.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char('A' + i % 23);
    return s;
}

class ServeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        gOwner = &owner;
        // The keys hold literal percent signs and an empty path, so the table can show how far the
        // request path is decoded.
        owner.resources = {{"index.html", "<p>hi</p>"},
                           {"aA.txt", "decoded"},
                           {"%41.txt", "once"},
                           {"%zz.txt", "kept"},
                           {"big.bin", Pattern(1000)},
                           {"picture.PNG", "png"},
                           {"noext", "raw"},
                           {"", "empty path"},
                           {"large.bin", Pattern(150000)}};
        listening.onAcceptSession = &OnAcceptSession;
        listening.onFindResource = &OnFindResource;
        listening.onFindResourceUser = &owner;
        listening.onFillBody = &OnFillBody;
        listening.onFillBodyUser = &owner;
        listening.onProgress = &OnProgress;
        listening.onProgressUser = &owner;
        // Port 0 lets the system pick a free port, which is then read back from boundPort.
        ASSERT_EQ(listening.StartListening(0x0100007F, 0), 0);
        ASSERT_NE(listening.boundPort, 0);
    }
    void TearDown() override
    {
        for (CHTTPSession* s : owner.accepted) delete s;
        gOwner = nullptr;
    }

    // The client thread sends the request while this thread keeps polling the listening session
    // and each accepted one, until the client finishes or the PollUntil limit runs out.
    std::string Serve(const std::string& request)
    {
        owner.progress.clear();
        // over is atomic because the client thread writes it while the polling loop reads it.
        std::atomic<bool> over{false};
        std::string reply;
        std::thread client([&] {
            reply = Exchange(listening.boundPort, request);
            over = true;
        });
        (void)nettest::PollUntil([&] { return over.load(); },
                                 [&] {
                                     (void)listening.Poll();
                                     // Every Poll result is kept in codes.
                                     for (CHTTPSession* s : owner.accepted) codes.push_back(s->Poll());
                                 },
                                 20000);
        client.join();
        return reply;
    }

    Owner owner;
    CHTTPSession listening;
    std::vector<int32_t> codes;
};

// The empty line closes the request headers, and more adds extra header lines just before it.
std::string Get(const std::string& target, const std::string& more = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Tester\r\n" + more + "\r\n";
}

TEST_F(ServeFixture, RepliesTable)
{
    const std::string head = "HTTP/1.1 200 OK\r\nServer: Tarrok HTTP\r\n";
    const std::string big = Pattern(1000);
    // The table shows the following rules. %41 decodes once (%2541 becomes %41). A bad escape like
    // %zz stays as it is. An uppercase .PNG goes out as application/binary. A range starting at
    // 1000 gets a 416. Of two requests sent together, only the first is answered. A request line
    // with no path, a POST, or a missing resource gets no reply at all.
    struct Case {
        std::string request;
        std::string reply;
        const char* path; // the path the owner was asked for ("-": not asked)
    } cases[] = {
        {Get("/index.html"), head + "Content-type: text/html\r\nContent-length: 9\r\n\r\n<p>hi</p>", "index.html"},
        {Get("/a%41.txt"), head + "Content-type: text/html\r\nContent-length: 7\r\n\r\ndecoded", "aA.txt"},
        {Get("/%2541.txt"), head + "Content-type: text/html\r\nContent-length: 4\r\n\r\nonce", "%41.txt"},
        {Get("/%zz.txt"), head + "Content-type: text/html\r\nContent-length: 4\r\n\r\nkept", "%zz.txt"},
        {Get("/picture.PNG"), head + "Content-type: application/binary\r\nContent-length: 3\r\n\r\npng",
         "picture.PNG"},
        {Get("/noext"), head + "Content-type: application/binary\r\nContent-length: 3\r\n\r\nraw", "noext"},
        {Get("/big.bin", "Range: bytes=100-\r\n"),
         "HTTP/1.1 206 Partial Content\r\nServer: Tarrok HTTP\r\nContent-type: application/binary\r\n"
         "Content-length: 900\r\nContent-Range: bytes 100-999/1000\r\n\r\n" + big.substr(100),
         "big.bin"},
        {Get("/big.bin", "Range: bytes=10-19\r\n"),
         "HTTP/1.1 206 Partial Content\r\nServer: Tarrok HTTP\r\nContent-type: application/binary\r\n"
         "Content-length: 10\r\nContent-Range: bytes 10-19/1000\r\n\r\n" + big.substr(10, 10),
         "big.bin"},
        {Get("/big.bin", "Range: bytes=1000-\r\n"),
         "HTTP/1.1 416 Range Not Satisfiable\r\nServer: Tarrok HTTP\r\nContent-Range: bytes */1000\r\n"
         "Content-length: 0\r\n\r\n",
         "big.bin"},
        {Get("/index.html") + Get("/big.bin"), head + "Content-type: text/html\r\nContent-length: 9\r\n\r\n<p>hi</p>",
         "index.html"},
        {"GET HTTP/1.1\r\n\r\n", "", "-"},
        {"GET /x\r\n\r\n", head + "Content-type: text/html\r\nContent-length: 10\r\n\r\nempty path", ""},
        {Get("/missing.html"), "", "missing.html"},
        {"POST /index.html HTTP/1.1\r\n\r\n", "", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Resetting lastPath to "-" lets a case show that the owner was never asked.
        owner.lastPath = "-";
        EXPECT_EQ(Serve(c.request), c.reply);
        EXPECT_EQ(owner.lastPath, c.path);
    }
}

TEST_F(ServeFixture, StreamSourceGoesOutInPieces)
{
    // In stream mode, OnFindResource hands over a stream instead of leaving the body to
    // OnFillBody.
    owner.asStream = true;
    const std::string reply = Serve(Get("/large.bin"));
    const std::string header = "HTTP/1.1 200 OK\r\nServer: Tarrok HTTP\r\nContent-type: application/binary\r\n"
                               "Content-length: 150000\r\n\r\n";
    ASSERT_EQ(reply.size(), header.size() + 150000);
    EXPECT_EQ(reply.substr(0, header.size()), header);
    // The body is compared with == so that a failure does not print 150000 bytes. In the progress
    // check below, each value is bytes sent times 1000 over 150000, truncated: 64000 gives 426 and
    // 128000 gives 853.
    EXPECT_TRUE(reply.substr(header.size()) == Pattern(150000));
    // Pieces of 64000, 64000 and 22000 bytes.
    EXPECT_EQ(owner.progress, (std::vector<int>{426, 853, 1000}));
    ASSERT_EQ(owner.accepted.size(), 1u);
    // The accepted session is marked done and keeps the request's User-Agent value.
    EXPECT_EQ(owner.accepted[0]->done, 1);
    EXPECT_EQ(owner.accepted[0]->userAgent.View(), u"Tester");
}

TEST_F(ServeFixture, RefusedConnectionIsDeleted)
{
    // Every connection is refused, so nothing is served and nothing is recorded.
    owner.refuseConnections = true;
    EXPECT_EQ(Serve(Get("/index.html")), "");
    EXPECT_TRUE(owner.accepted.empty()); // and the sanitizer finds nothing left behind
}

TEST(HTTPHeaders, ParsesAndFormatsBlocks)
{
    gCString first;
    gCArray<gCString> names;
    gCArray<gCString> values;
    // A block without its closing empty line returns 1; the complete block below returns 0.
    EXPECT_EQ(ParseHeaderBlock("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", &first, &names, &values), 1);
    // Both arrays are emptied, so the counts and indices checked below come from the second parse
    // alone.
    names.Release();
    values.Release();
    ASSERT_EQ(ParseHeaderBlock("HTTP/1.1 200 OK\r\n content-type :\ttext/x \r\nNoColon\r\n\r\nbody", &first, &names,
                               &values),
              0);
    // Names come back uppercased and trimmed, and the value loses its surrounding spaces and tab.
    // A line without a colon gets an empty value, and the body after the empty line is not read as
    // a header.
    EXPECT_EQ(first.View(), u"HTTP/1.1 200 OK");
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0].View(), u"CONTENT-TYPE");
    EXPECT_EQ(values[0].View(), u"text/x");
    EXPECT_EQ(names[1].View(), u"NOCOLON");
    EXPECT_TRUE(values[1].IsEmpty());
    gCString text;
    EXPECT_EQ(FormatHeaderLines(names, values, &text), 0);
    // Formatting joins a name and its value with a single space, writes the name alone when the
    // value is empty, and ends with an empty line.
    EXPECT_EQ(text.View(), u"CONTENT-TYPE text/x\r\nNOCOLON\r\n\r\n");
    (void)values[1].SetWide(u"a\nb");
    gCString refused;
    // A value holding a line break is refused with kResultBadParameter.
    EXPECT_EQ(FormatHeaderLines(names, values, &refused), kResultBadParameter);
    // Space, &, = and / are escaped, é becomes the single byte %E9, and ~ - . _ are kept as they
    // are.
    EXPECT_EQ(gEncodeURLValue(u"a b&c=d/\u00E9~-._").View(), u"a%20b%26c%3Dd%2F%E9~-._");
}

} // namespace
