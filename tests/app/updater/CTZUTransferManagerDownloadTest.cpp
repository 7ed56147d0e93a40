/*
 * Drives the update client's download path from start to end against a scripted local HTTP server,
 * with fake settings, shell, file dialogs, message boxes and clock installed as scoped services.
 * Each fixture test starts a download, polls the manager as the idle step would until an end
 * notice arrives, then checks four things: the notices the backbone target received, the status
 * lines the backdrop target received, the file left in the save folder and what the shell was
 * asked to start. Two Recorder targets capture the messages, and DownloadTest wires them to the
 * manager. Before each test it also registers a string table of short texts and stores the test
 * public key. A standalone test at the end checks how version strings are compared.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/platform/Clock.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Settings.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CApp.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/UpdateSigning.h"

namespace {

namespace fs = std::filesystem;

// One status or closing line as the pane receives it; the defaulted equality lets whole expected
// sequences be compared with EXPECT_EQ.
struct Line {
    uint32_t message = 0;
    std::u16string text;
    uint32_t colour = 0;
    bool operator==(const Line&) const = default;
};

// The document target and the user interface as the update client sees them: every message, and the
// status lines the client itself sent (not its sessions').
class Recorder : public gCCmdTarget {
public:
    // Every message id and value goes into two parallel vectors whatever its sender. Only status
    // and closing lines whose sender is `from` are decoded, so lines a session sends on its own
    // never enter `lines`. Always answers success.
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t) override
    {
        ids.push_back(message);
        values.push_back(value);
        if ((message == kMsgUpdateStatusLine || message == kMsgUpdateClosingLine) && sender == from) {
            // The value is turned back into a pointer through gMessagePointer, and the text is
            // copied into an owned u16string so the record keeps its own copy.
            const auto* line = gMessagePointer<UpdateStatusLine>(value);
            lines.push_back(Line{message, std::u16string(line->text->View()), line->colour});
        }
        return kResultSuccess;
    }
    // Counts every arrival of a message, repeats included; PollUntilEnd sums these counts to
    // detect an end.
    int Count(uint32_t message) const { return int(std::count(ids.begin(), ids.end(), message)); }
    int64_t ValueOf(uint32_t message) const
    {
        // Only the first arrival's value is returned; -99 marks a message never received, a value
        // none of the tests here expects (refusal types are 2, 7 or -1, the button value 0).
        const auto at = std::find(ids.begin(), ids.end(), message);
        return at == ids.end() ? -99 : values[size_t(at - ids.begin())];
    }
    // The download's notices to the document target, in order.
    std::vector<uint32_t> Notices() const
    {
        // Keeps only the six download notices, in arrival order, so progress and other messages in
        // `ids` do not disturb comparisons such as {Arrived, NotVerified}.
        std::vector<uint32_t> out;
        std::copy_if(ids.begin(), ids.end(), std::back_inserter(out), [](uint32_t id) {
            return id == kMsgUpdateArrived || id == kMsgUpdateDownloadFailed || id == kMsgUpdateDownloaded ||
                   id == kMsgUpdateNotVerified || id == kMsgUpdateRefused || id == kMsgUpdateBroken;
        });
        return out;
    }
    // Resets all three records between cases; `from` is kept, so a test that replaces the manager
    // must set it again itself.
    void Clear()
    {
        ids.clear();
        values.clear();
        lines.clear();
    }

    // The manager whose own status lines are recorded; set in the fixture constructor and again
    // whenever a test makes a new manager.
    const gCCmdTarget* from = nullptr;
    std::vector<uint32_t> ids;
    std::vector<int64_t> values;
    std::vector<Line> lines;
};

// A shell that records starts and fails the start with the given number (from 1).
class StartShell : public platform::FakeShell {
public:
    int32_t StartProgramArgv(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder) override
    {
        // After the base call, the size of startedArgv is taken as this start's number counted
        // from 1, so failStart 2 fails the second start; failStart 0 never matches because the
        // size is then at least 1.
        const int32_t result = platform::FakeShell::StartProgramArgv(program, arguments, workingFolder);
        return int32_t(startedArgv.size()) == failStart ? kOpenAccessDenied : result;
    }
    int32_t failStart = 0;
};

// The update client of a program at version 2.0.
class VersionedManager : public CTZUTransferManager {
public:
    // The fixed running version; TheSignatureBindsANewerVersion accepts only offered versions
    // newer than this 2.0.
    gCString GetRunningVersion() const override { return gCString(u"2.0"); }
};

class DownloadTest : public testing::Test {
protected:
    // Runs after all members exist, so the fake services are already installed before anything
    // here talks to settings or the shell.
    DownloadTest()
    {
        gSetBackboneTarget(&backbone);
        gSetBackdropTarget(&interface);
        // Both recorders keep only this manager's lines; the session's own lines are left out.
        backbone.from = interface.from = manager.get();
        // Each text id gets a short, distinct text so status lines can be matched literally; ids
        // and texts go into two parallel lists and pair up by position.
        const std::pair<int64_t, const char16_t*> texts[] = {
            {kTextDownloadDone, u"done"},      {kTextNoReason, u"no reason"},   {kTextRefused, u"refused"},
            {kTextRefusedEnd, u"refused end"}, {kTextBroken, u"broken"},        {kTextBrokenEnd, u"broken end"},
            {kTextDownloadStart, u"starting"}, {kTextTextReply, u"text reply"}, {kTextNotVerified, u"not verified"},
            {kTextSavedAs, u"Saved as:"},      {kTextTooLarge, u"too large"},   {kTextSilent, u"silent"},
            {kTextNotStarted, u"not started"}, {kTextRequestFailed, u"no answer"}, {kTextReplaced, u"replaced"},
            {kTextTooSlow, u"too slow"}};
        // The int64 id is narrowed through uint32 to the int32 the id list holds.
        for (const auto& [id, text] : texts) {
            (void)app.stringTable.ids.Add(int32_t(uint32_t(id)));
            (void)app.stringTable.texts.Add(gCString(text));
        }
        // The trailing slash lets the expected initial file of a save dialog be written as
        // documents / name.
        shell.documentsFolder = documents.string() + "/";
        fs::create_directories(documents);
        fs::create_directories(saveFolder);
        // With the test public key as the key setting, signatures made by testsupport::SignUpdate
        // verify; the gate test blanks or removes this setting per case.
        SetSetting(CTZUTransferManager::kPublicKeySetting, testsupport::TestUpdatePublicKey());
    }
    // The manager is destroyed first, while the targets and scoped services still exist, so
    // whatever it does on teardown meets the same fakes.
    ~DownloadTest() override
    {
        manager.reset();
        gSetBackboneTarget(nullptr);
        gSetBackdropTarget(nullptr);
    }

    // The text is stored as its raw bytes under the manager's settings key in the user hive, with
    // no terminator added.
    void SetSetting(const char16_t* name, const std::string& text)
    {
        settings.hives[platform::kHiveUser].Put(gCString(CTZUTransferManager::kSettingsKey).ToUtf8(),
                                                gCString(name).ToUtf8(),
                                                platform::SettingValue{platform::kSettingString,
                                                                       std::vector<uint8_t>(text.begin(), text.end())});
    }
    void SetNumber(const char16_t* name, int32_t value)
    {
        // The number is stored as four little-endian bytes: 1 becomes {1,0,0,0} and 0x01020304
        // becomes {4,3,2,1}; a negative value keeps its two's-complement bits.
        std::vector<uint8_t> bytes(4);
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
        settings.hives[platform::kHiveUser].Put(gCString(CTZUTransferManager::kSettingsKey).ToUtf8(),
                                                gCString(name).ToUtf8(),
                                                platform::SettingValue{platform::kSettingNumber, bytes});
    }
    // The next save dialog chooses this file.
    void ChooseFile(const fs::path& file)
    {
        // The answer is appended to the dialogs' answer list; a test that expects a save dialog
        // queues one before starting the download.
        platform::FileDialogAnswer answer;
        answer.outcome = platform::FileDialogAnswer::kChosen;
        answer.path = file.string();
        dialogs.answers.push_back(answer);
    }
    int32_t Download(const HttpTestServer& server)
    {
        // The test server's host:port and a fixed path with query; the result is StartDownload's
        // own, checked by the caller.
        return manager->StartDownload(gCString::FromUtf8(server.HostPort()), gCString(u"/TZU/getupdate_v5.php?lang=x"));
    }
    // Polls as the idle step does until one of the download's ends has been reported.
    bool PollUntilEnd()
    {
        // Only the four final notices count as an end; Arrived and DownloadFailed come before one
        // of them and do not stop the polling.
        return nettest::PollUntil(
            [&] {
                return backbone.Count(kMsgUpdateDownloaded) + backbone.Count(kMsgUpdateNotVerified) +
                           backbone.Count(kMsgUpdateRefused) + backbone.Count(kMsgUpdateBroken) >
                       0;
            },
            [&] { manager->Poll(); });
    }
    // Builds an HTTP/1.0 200 reply: the status line, each header already ending in CRLF, a blank
    // line, then the body; with no headers the blank line follows the status line directly.
    static std::string Reply(const std::string& headers, const std::string& body)
    {
        return HttpTestServer::Reply("HTTP/1.0 200 OK\r\n" + headers + "\r\n" + body);
    }
    // An update reply: the file, its name, version, command and signature headers.
    static std::string UpdateReply(const std::string& body, const std::string& command, const std::string& signature,
                                   const std::string& version = testsupport::kTestUpdateVersion)
    {
        // The content type, update type and file name are always present. An empty version,
        // command or signature leaves its header out, so passing "" for the signature makes an
        // unsigned reply.
        std::string headers = "Content-Type: application/octet-stream\r\nTZU-type: update\r\nTZU-file: update.run\r\n";
        if (!version.empty()) headers += "TZU-version: " + version + "\r\n";
        if (!command.empty()) headers += "TZU-command: " + command + "\r\n";
        if (!signature.empty()) headers += "TZU-signature: " + signature + "\r\n";
        return Reply(headers, body);
    }

    // Members are built in declaration order, so the queue and every scoped fake service exist
    // before the app, the recorders and the manager, and outlive them on destruction.
    nettest::PrivateQueue queue;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    platform::FakeSettings settings;
    platform::ScopedService<platform::Settings> settingsScope{settings};
    StartShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    tztest::TempDir temp{"update_download"};
    fs::path documents = temp.Path() / "Documents";
    fs::path saveFolder = temp.Path() / "My Updates";
    CApp app;
    Recorder backbone;
    Recorder interface;
    // A VersionedManager so that the running version is 2.0 in every fixture test.
    std::unique_ptr<CTZUTransferManager> manager = std::make_unique<VersionedManager>();
};

// The end of a download by its content type and whether all announced bytes came.
TEST_F(DownloadTest, TheEndIsClassifiedByContentTypeAndCompleteness)
{
    struct Case {
        const char* type; // "" for none
        bool complete;
        std::vector<uint32_t> notices;
    };
    const std::vector<uint32_t> arrived{kMsgUpdateArrived, kMsgUpdateNotVerified};
    const std::vector<uint32_t> refused{kMsgUpdateDownloadFailed, kMsgUpdateRefused};
    const std::vector<uint32_t> broken{kMsgUpdateDownloadFailed, kMsgUpdateBroken};
    // A whole body with no content type or octet-stream arrives and, unsigned, is not verified.
    // Complete text types are refused. A short body is refused for every type except text/html,
    // which ends as broken.
    const Case cases[] = {
        {"", true, arrived},           {"application/octet-stream", true, arrived},
        {"text/plain", true, refused}, {"application/text", true, refused},
        {"", false, refused},          {"application/octet-stream", false, refused},
        {"text/html", false, broken},  {"application/text", false, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.complete ? " complete" : " short"));
        backbone.Clear();
        interface.Clear();
        // Content-Length 10 matches the ten-byte body "0123456789"; 100 announces ninety bytes
        // that never come, so the server's close leaves the body short.
        std::string headers = c.complete ? "Content-Length: 10\r\n" : "Content-Length: 100\r\n";
        if (*c.type) headers += "Content-Type: " + std::string(c.type) + "\r\n";
        HttpTestServer server(Reply(headers, "0123456789"));
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(Download(server), kResultSuccess);
        EXPECT_EQ(manager->GetState(), CTZUTransferManager::kDownloading);
        ASSERT_TRUE(PollUntilEnd());
        EXPECT_EQ(backbone.Notices(), c.notices);
        ASSERT_FALSE(interface.lines.empty());
        // Whatever the case, the pane's first line from the client is the black "starting" line.
        EXPECT_EQ(interface.lines.front(), (Line{kMsgUpdateStatusLine, u"starting", kStatusBlack}));
        // In the broken case the third line, after "starting" and one more line, quotes the
        // text-reply detail in light red.
        if (c.notices == broken) {
            // A text that ends short quotes the text reply's detail.
            EXPECT_EQ(interface.lines[2], (Line{kMsgUpdateStatusLine, u"\"text reply\"", kStatusLightRed}));
        }
        // A body nobody chose a file for stays in memory; nothing is saved or offered to run.
        EXPECT_TRUE(manager->GetDownloadPath().IsEmpty());
        // Since these replies name no file, no save happens; the state stays kDownloading after
        // the end notice until the session is finished.
        EXPECT_EQ(manager->GetState(), CTZUTransferManager::kDownloading);
    }
    // Across all eight cases no save dialog was asked for and nothing was written to the documents
    // folder.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(fs::is_empty(documents));
}

// A refusal's lines by its fail type; server text never carries a link into the pane.
TEST_F(DownloadTest, RefusalLinesFollowTheFailType)
{
    struct Case {
        std::string headers;
        std::vector<Line> lines;
        int64_t type;
        bool keepsButtonDisabled;
    };
    // Fail type 2 shows the server's reason as one green line with '|' turned into U+00A6 and
    // sends one ButtonInteractive 0. Type 7, whose spaces are trimmed, gives the red refused,
    // reason and closing triple. With no headers the reason is replaced by "no reason" and the
    // type reads -1.
    const Case cases[] = {
        {"TZU-FailType: 2\r\nTZU-FailReason: Try later|file:///etc/passwd\r\n",
         {{kMsgUpdateStatusLine, u"Try later\u00A6file:///etc/passwd", kStatusGreen}},
         2,
         true},
        {"TZU-FailType:  7 \r\nTZU-FailReason: No update for you\r\n",
         {{kMsgUpdateStatusLine, u"refused", kStatusRed},
          {kMsgUpdateStatusLine, u"No update for you", kStatusRed},
          {kMsgUpdateClosingLine, u"refused end", kStatusRed}},
         7,
         false},
        {"",
         {{kMsgUpdateStatusLine, u"refused", kStatusRed},
          {kMsgUpdateStatusLine, u"no reason", kStatusRed},
          {kMsgUpdateClosingLine, u"refused end", kStatusRed}},
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        backbone.Clear();
        interface.Clear();
        HttpTestServer server(Reply("Content-Type: text/plain\r\n" + c.headers, "refused"));
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        // The first line is always "starting", so only the lines after it are compared.
        const std::vector<Line> lines(interface.lines.begin() + 1, interface.lines.end());
        EXPECT_EQ(lines, c.lines);
        // The refusal notice carries the parsed fail type as its value, -1 when the header is
        // absent.
        EXPECT_EQ(backbone.ValueOf(kMsgUpdateRefused), c.type);
        EXPECT_EQ(interface.Count(kMsgUpdateButtonInteractive), c.keepsButtonDisabled ? 1 : 0);
        if (c.keepsButtonDisabled) EXPECT_EQ(interface.ValueOf(kMsgUpdateButtonInteractive), 0);
    }
}

// A request that cannot start, and a server nobody answers at, end as broken transfers: the pane
// never waits for an end that does not come.
TEST_F(DownloadTest, AFailedStartAndARefusedConnectionAreBrokenTransfers)
{
    // A host with CR LF in it is rejected at once with kResultBadParameter, yet the pane still
    // gets a full broken ending: two notices and four lines, the detail a quoted "no answer".
    EXPECT_EQ(manager->StartDownload(gCString(u"bad\r\nhost"), gCString(u"/u")), kResultBadParameter);
    EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
    EXPECT_EQ(interface.lines,
              (std::vector<Line>{{kMsgUpdateStatusLine, u"starting", kStatusBlack},
                                 {kMsgUpdateStatusLine, u"broken", kStatusRed},
                                 {kMsgUpdateStatusLine, u"\"no answer\"", kStatusLightRed},
                                 {kMsgUpdateClosingLine, u"broken end", kStatusRed}}));
    // One poll is enough for the failed session to be released.
    manager->Poll();
    EXPECT_FALSE(manager->HasSession());

    backbone.Clear();
    // Nothing listens at this port, so the connection is refused after the start itself succeeded.
    const uint16_t port = nettest::UnusedPort();
    ASSERT_EQ(manager->StartDownload(gCString::FromUtf8("127.0.0.1:" + std::to_string(port)), gCString(u"/u")),
              kResultSuccess);
    ASSERT_TRUE(PollUntilEnd());
    // Extra polls after the end show that the broken ending is reported only once.
    for (int i = 0; i < 20; ++i) manager->Poll();
    EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
    // Unlike a silent download, a refused connection also sends kMsgUpdateFailed; only at least
    // one is required.
    EXPECT_GE(backbone.Count(kMsgUpdateFailed), 1);
    EXPECT_FALSE(manager->HasSession());
}

// The server's file name becomes a plain name in the documents folder; the saved file cannot run.
TEST_F(DownloadTest, TheOfferedNameIsReducedAndTheSavedFileIsNotExecutable)
{
    // The offered name carries relative folder steps, and the type "Update" is capitalised; the
    // dialog still offers only the last path part, inside the documents folder.
    HttpTestServer server(Reply("TZU-type: Update\r\nTZU-file: ../../evil/Tintora Update.run\r\n", "installer"));
    ASSERT_TRUE(server.Started());
    const fs::path chosen = saveFolder / "Tintora Update.run";
    ChooseFile(chosen);
    ASSERT_EQ(Download(server), kResultSuccess);
    ASSERT_TRUE(PollUntilEnd());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, platform::FileDialogRequest::kSave);
    EXPECT_EQ(dialogs.requests[0].initialFile, (documents / "Tintora Update.run").string());
    EXPECT_EQ(manager->GetDownloadPath().ToUtf8(), chosen.string());
    std::ifstream in(chosen);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "installer");
    struct stat info{};
    ASSERT_EQ(::stat(chosen.c_str(), &info), 0);
    // No execute bit is set for the user, the group or others.
    EXPECT_EQ(info.st_mode & 0111, 0u);
    // Unsigned: the pane learns where it lies, and nothing runs.
    EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateArrived, kMsgUpdateNotVerified}));
    EXPECT_EQ(interface.lines.back(),
              (Line{kMsgUpdateStatusLine, u"Saved as: " + std::u16string(gCString::FromUtf8(chosen.string()).View()),
                    kStatusBlack}));
    // An unsigned download gives kResultInvalidFile here: nothing starts, nothing is made
    // executable and the program does not quit.
    EXPECT_EQ(manager->RunCommand(1), kResultInvalidFile);
    EXPECT_TRUE(shell.startedArgv.empty());
    EXPECT_TRUE(shell.madeExecutable.empty());
    EXPECT_FALSE(app.IsQuitting());

    // Declining the dialog that the reply's name brings stops the transfer; the pane learns that
    // nothing came.
    backbone.Clear();
    interface.Clear();
    // An empty name clears any preset name. The one queued answer was used above, and this second
    // dialog is the declined one the comment above describes.
    manager->SetDownloadFileName(gCString());
    ASSERT_EQ(Download(server), kResultSuccess);
    ASSERT_TRUE(PollUntilEnd());
    EXPECT_EQ(dialogs.requests.size(), 2u);
    // A declined dialog reports only Broken, with no DownloadFailed before it, and closes with the
    // red "refused end" line.
    EXPECT_EQ(backbone.Notices(), std::vector<uint32_t>{kMsgUpdateBroken});
    EXPECT_EQ(interface.lines.back(), (Line{kMsgUpdateClosingLine, u"refused end", kStatusRed}));
    EXPECT_TRUE(manager->GetDownloadPath().IsEmpty());
    manager->Poll();
    EXPECT_FALSE(manager->HasSession());

    // A name offered before the download asks at once; declining asks nothing of the server.
    backbone.Clear();
    // A preset name with backslash folders is reduced to "next.run", and the dialog appears before
    // any request is sent.
    manager->SetDownloadFileName(gCString(u"C:\\evil\\next.run"));
    ASSERT_EQ(Download(server), kResultSuccess);
    ASSERT_EQ(dialogs.requests.size(), 3u);
    EXPECT_EQ(dialogs.requests[2].initialFile, (documents / "next.run").string());
    EXPECT_EQ(backbone.Notices(), std::vector<uint32_t>{kMsgUpdateBroken});
    // The request count stays at 2: the third download never reached the server.
    EXPECT_EQ(server.RequestCount(), 2);
}

// Past the largest allowed size (here 1 MiB) a download ends as broken; what was written goes.
TEST_F(DownloadTest, ADownloadPastTheLargestSizeIsBroken)
{
    // Setting 1 gives the 1 MiB limit named in the test comment; it is stored through SetNumber as
    // four bytes.
    SetNumber(CTZUTransferManager::kMaxDownloadSetting, 1);
    // 1 << 20 is 1048576 bytes.
    const uint64_t limit = 1 << 20;
    struct Case {
        const char* what;
        std::string headers;
        uint64_t bodyBytes;
        bool fits;
        bool asks;
    };
    // A too-large announced length ends before any dialog. An unannounced body asks for a file
    // first and then breaks at byte 1048577. A body of exactly 1048576 bytes is kept whole.
    const Case cases[] = {
        {"announced too large", "Content-Length: " + std::to_string(limit + 1) + "\r\n", limit + 1, false, false},
        {"unannounced, one byte too many", "", limit + 1, false, true},
        {"exactly the largest size", "Content-Length: " + std::to_string(limit) + "\r\n", limit, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backbone.Clear();
        interface.Clear();
        dialogs.requests.clear();
        const fs::path chosen = saveFolder / "big.run";
        fs::remove(chosen);
        ChooseFile(chosen);
        // Server script: accept, read the request, send the head, send bodyBytes body bytes, then
        // close.
        HttpTestServer server("connection\nread-request\n" +
                              HttpTestServer::Send("HTTP/1.0 200 OK\r\nTZU-type: update\r\nTZU-file: big.run\r\n" +
                                                   c.headers + "\r\n") +
                              "\nbody " + std::to_string(c.bodyBytes) + "\nclose\n");
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        if (c.fits) {
            EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateArrived, kMsgUpdateNotVerified}));
            EXPECT_EQ(fs::file_size(chosen), limit);
        } else {
            EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
            EXPECT_NE(std::find(interface.lines.begin(), interface.lines.end(),
                                Line{kMsgUpdateStatusLine, u"\"too large\"", kStatusLightRed}),
                      interface.lines.end());
            // The bytes written before the limit was passed are removed, not left in the chosen
            // file.
            EXPECT_FALSE(fs::exists(chosen));
            // When no dialog used the queued answer it is dropped, so it cannot answer the next
            // case's dialog.
            if (!c.asks) dialogs.answers.clear();
        }
        EXPECT_EQ(dialogs.requests.size(), c.asks ? 1u : 0u);
    }
}

// A download that receives nothing for a minute ends as broken; a check's 20 s do not apply.
TEST_F(DownloadTest, ADownloadSilentForAMinuteIsBroken)
{
    // The clock starts 65536 ms before its 32-bit count wraps.
    platform::FakeClock clock(0xFFFF0000u); // the minute runs across the wrap of the count
    platform::ScopedService<platform::Clock> clockScope(clock);
    HttpTestServer server("connection\nread-request\n" +
                          HttpTestServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc") + "\nhold\n");
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(Download(server), kResultSuccess);
    // Waits until the three body bytes "abc" have come; the server holds the connection open with
    // 97 bytes still owed.
    ASSERT_TRUE(nettest::PollUntil([&] { return manager->GetSession()->received == 3; }, [&] { manager->Poll(); }));
    // Extra polls without the clock moving show that nothing ends by itself.
    for (int i = 0; i < 20; ++i) manager->Poll();
    // Exactly kSilenceMilliseconds of silence is still tolerated; the limit is only passed one
    // millisecond later.
    clock.Advance(CTZUTransferManager::kSilenceMilliseconds);
    manager->Poll();
    EXPECT_TRUE(backbone.Notices().empty());
    EXPECT_EQ(manager->GetState(), CTZUTransferManager::kDownloading);
    clock.Advance(1);
    manager->Poll();
    EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
    EXPECT_EQ(interface.lines[interface.lines.size() - 2], (Line{kMsgUpdateStatusLine, u"\"silent\"", kStatusLightRed}));
    // Silence reports no kMsgUpdateFailed, unlike the refused connection above.
    EXPECT_EQ(backbone.Count(kMsgUpdateFailed), 0);
    // The session goes at the next poll; nothing of it is reported again.
    manager->Poll();
    EXPECT_FALSE(manager->HasSession());
    EXPECT_EQ(backbone.Count(kMsgUpdateBroken), 1);
}

// The gate: only a download signed with the update key runs, and only the downloaded file itself.
TEST_F(DownloadTest, OnlyAVerifiedDownloadStartsAndOnlyItself)
{
    const std::string body = "#!/bin/sh\necho update\n";
    const fs::path chosen = saveFolder / "update.run";
    const std::string path = chosen.string();
    const std::string folder = saveFolder.string() + "/";
    using Argvs = std::vector<std::vector<std::string>>;
    struct Command {
        const char* text;
        Argvs argv; // what a verified download starts; empty: nothing (the command is refused)
    };
    // The first three commands run; their placeholders expand to quotes, the downloaded path and
    // its folder with a trailing slash. The empty line between newlines starts nothing, and "two
    // words" stays one argument. Upper-case @@DOWNLOADPATH, a command whose program is not the
    // download, and a later line naming another folder refuse the whole command.
    const Command commands[] = {
        {"@@quote@@downloadpath@@quote", {{path}}},
        {"@@osexecute@@downloadpath --silent", {{path, "--silent"}}},
        {"@@downloadpath -a@@newline@@newline@@quote@@downloadpath@@quote \"two words\" @@quote@@downloaddir@@quote",
         {{path, "-a"}, {path, "two words", folder}}},
        {"@@DOWNLOADPATH", {}},
        {"/bin/sh -c @@downloadpath", {}},
        {"@@downloadpath@@newline/bin/rm -rf @@supportdir", {}},
    };
    // kBuiltInKey: no key setting, so the built-in key checks a signature made with the test key.
    enum Key { kNoKey, kBuiltInKey, kNoSignature, kWrongSignature, kGoodSignature };
    // Five key cases times six commands make thirty downloads.
    for (const Key key : {kNoKey, kBuiltInKey, kNoSignature, kWrongSignature, kGoodSignature}) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.text) + " key case " + std::to_string(int(key)));
            backbone.Clear();
            interface.Clear();
            shell.startedArgv.clear();
            shell.madeExecutable.clear();
            // kNoKey stores an empty key text, while kBuiltInKey removes the setting altogether.
            SetSetting(CTZUTransferManager::kPublicKeySetting, key == kNoKey ? "" : testsupport::TestUpdatePublicKey());
            if (key == kBuiltInKey)
                (void)settings.hives[platform::kHiveUser].Remove(gCString(CTZUTransferManager::kSettingsKey).ToUtf8(),
                                                                 gCString(CTZUTransferManager::kPublicKeySetting).ToUtf8());
            std::string signature = testsupport::SignUpdate(body, command.text);
            // A signature over a different body, so the reply's body no longer matches it.
            if (key == kWrongSignature) signature = testsupport::SignUpdate(body + "tampered", command.text);
            if (key == kNoSignature) signature.clear();
            HttpTestServer server(UpdateReply(body, command.text, signature));
            ASSERT_TRUE(server.Started());
            ChooseFile(chosen);
            ASSERT_EQ(Download(server), kResultSuccess);
            ASSERT_TRUE(PollUntilEnd());
            // Only kGoodSignature verifies; the built-in key does not accept a signature made with
            // the test key.
            const bool verified = key == kGoodSignature;
            EXPECT_EQ(backbone.Notices(),
                      (std::vector<uint32_t>{kMsgUpdateArrived, verified ? kMsgUpdateDownloaded : kMsgUpdateNotVerified}));
            const bool runs = verified && !command.argv.empty();
            EXPECT_EQ(manager->RunCommand(0), runs ? kResultSuccess : kResultInvalidFile);
            Argvs started;
            for (const auto& start : shell.startedArgv) {
                // Every start runs in the save folder, written with its trailing slash.
                EXPECT_EQ(start.workingFolder, folder);
                started.push_back(start.argv);
            }
            EXPECT_EQ(started, runs ? command.argv : Argvs{});
            // On a run, only the downloaded file itself is made executable, once.
            EXPECT_EQ(shell.madeExecutable, runs ? std::vector<std::string>{path} : std::vector<std::string>{});
            // A refused run sends another NotVerified: an unverified download has two, one from
            // its end and one from RunCommand; a verified one with a refused command has one.
            if (!runs) EXPECT_EQ(backbone.Count(kMsgUpdateNotVerified), verified ? 1 : 2);
            // Finishing and polling releases the session so the next case starts clean.
            EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
            manager->Poll();
        }
    }
    EXPECT_FALSE(app.IsQuitting());
}

// Quitting comes only after every line started; a line that fails stops the rest and the quit.
TEST_F(DownloadTest, TheProgramQuitsOnlyAfterEveryLineStarted)
{
    const std::string body = "payload";
    // Three command lines, each starting the downloaded file with a different argument.
    const std::string command = "@@downloadpath 1@@newline@@downloadpath 2@@newline@@downloadpath 3";
    const std::string signature = testsupport::SignUpdate(body, command);
    // failStart 2 runs first, so a failed run is seen to leave the program running before the case
    // that quits.
    for (const int32_t failStart : {2, 0}) {
        SCOPED_TRACE(failStart);
        backbone.Clear();
        shell.startedArgv.clear();
        shell.failStart = failStart;
        HttpTestServer server(UpdateReply(body, command, signature));
        ASSERT_TRUE(server.Started());
        ChooseFile(saveFolder / "update.run");
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        ASSERT_EQ(backbone.Count(kMsgUpdateDownloaded), 1);
        // When the second start fails, RunCommand returns kResultBadParameter after two recorded
        // starts and the third never runs; with no failure all three start and the app begins
        // quitting.
        EXPECT_EQ(manager->RunCommand(1), failStart ? kResultBadParameter : kResultSuccess);
        EXPECT_EQ(shell.startedArgv.size(), failStart ? 2u : 3u);
        EXPECT_EQ(app.IsQuitting() != 0, failStart == 0);
    }
    // Without a session there is nothing to run.
    EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
    manager->Poll();
    // With the session released, RunCommand reports kResultResourceNotFound.
    EXPECT_EQ(manager->RunCommand(1), kResultResourceNotFound);
}

// A header the client cannot read ends the download even when the server keeps the connection open:
// the button of the download pane takes clicks again.
TEST_F(DownloadTest, ABadHeaderOnAnOpenConnectionEndsTheDownload)
{
    // A status line that does not begin with HTTP, and a header line of 70000 bytes that never
    // ends.
    const std::string cases[] = {"XTTP/1.0 200 OK\r\n\r\n", "HTTP/1.0 200 OK\r\nX-Long: " + std::string(70000, 'a')};
    for (const std::string& header : cases) {
        SCOPED_TRACE(header.substr(0, 20));
        backbone.Clear();
        // The server holds the connection open, so the end can only come from the header being
        // rejected.
        HttpTestServer server("connection\nread-request\n" + HttpTestServer::Send(header) + "\nhold\n");
        ASSERT_TRUE(server.Started());
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
        manager->Poll();
        EXPECT_FALSE(manager->HasSession());
    }
}

// The names in a folder, hidden ones too.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    // directory_iterator lists names starting with a dot too; sorting makes the list comparable.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A download is written beside the chosen file and takes its place only when it ended whole, never
// executable; a broken one leaves what the file held before.
TEST_F(DownloadTest, TheChosenFileIsReplacedOnlyByAWholeDownload)
{
    const fs::path chosen = saveFolder / "update.run";
    struct Case {
        const char* what;
        std::string reply;
        std::string content; // of the chosen file afterwards
        unsigned mode;
    };
    const std::string header = "HTTP/1.0 200 OK\r\nTZU-type: update\r\nTZU-file: update.run\r\n";
    // The updater never asks for a part: a 206 is no download, whatever its range adds up to.
    const std::string part = "HTTP/1.0 206 Partial\r\nTZU-type: update\r\nTZU-file: update.run\r\n";
    // Every incomplete or unasked reply leaves "old" with mode 0755: a short body, any 206 reply,
    // a chunk cut off, or chunking beside a length. Whole replies give the new content with mode
    // 0644, whether their end was announced, came with the close, or came as a final zero chunk.
    const Case cases[] = {
        {"fewer bytes than announced", HttpTestServer::Reply(header + "Content-Length: 100\r\n\r\nabc"), "old", 0755},
        {"a part unasked, its range the whole", HttpTestServer::Reply(part + "Content-Range: bytes 0-2/3\r\n\r\nnew"),
         "old", 0755},
        {"a part unasked, the first of many",
         HttpTestServer::Reply(part + "Content-Range: bytes 0-2/100\r\n\r\nnew"), "old", 0755},
        {"a part unasked, without a range", HttpTestServer::Reply(part + "Content-Length: 3\r\n\r\nnew"), "old", 0755},
        {"whole, announced", HttpTestServer::Reply(header + "Content-Length: 3\r\n\r\nnew"), "new", 0644},
        {"whole, ended by the close", HttpTestServer::Reply(header + "\r\nnewer"), "newer", 0644},
        {"chunked, whole", HttpTestServer::Reply(header + "Transfer-Encoding: chunked\r\n\r\n3\r\nnew\r\n0\r\n\r\n"),
         "new", 0644},
        {"chunked, cut inside a chunk", HttpTestServer::Reply(header + "Transfer-Encoding: chunked\r\n\r\n5\r\nne"),
         "old", 0755},
        {"chunked beside a length",
         HttpTestServer::Reply(header + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nnew\r\n0\r\n\r\n"),
         "old", 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backbone.Clear();
        {
            std::ofstream out(chosen, std::ios::trunc);
            out << "old";
        }
        // Mode 0755 marks the old file, so one left in place is told apart from a replacement by
        // its mode.
        fs::permissions(chosen, fs::perms(0755));
        HttpTestServer server(c.reply);
        ASSERT_TRUE(server.Started());
        ChooseFile(chosen);
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        std::ifstream in(chosen);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
        struct stat info{};
        ASSERT_EQ(::stat(chosen.c_str(), &info), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits, so a replacement must carry
        // none of them.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        // Only the chosen file is left, with no file beside it from the transfer.
        EXPECT_EQ(FilesIn(saveFolder), std::vector<std::string>{"update.run"});
        EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
        manager->Poll();
    }
}

// A download stopped before its end leaves no partial file: replaced by an update check (the
// download pane learns it broke off), cancelled by the pane (it releases the session) or cut by the
// program's quit.
TEST_F(DownloadTest, AStoppedDownloadLeavesNoPartialFile)
{
    const fs::path chosen = saveFolder / "update.run";
    enum Stop { kReplaced, kCancelled, kQuit };
    for (const Stop stop : {kReplaced, kCancelled, kQuit}) {
        SCOPED_TRACE(int(stop));
        backbone.Clear();
        interface.Clear();
        HttpTestServer server("connection\nread-request\n" +
                              HttpTestServer::Send("HTTP/1.0 200 OK\r\nTZU-type: update\r\nTZU-file: update.run\r\n"
                                                   "Content-Length: 100\r\n\r\nabc") +
                              "\nhold\n");
        ASSERT_TRUE(server.Started());
        ChooseFile(chosen);
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(nettest::PollUntil([&] { return manager->GetSession()->received == 3; }, [&] { manager->Poll(); }));
        // The one entry is the new file being written; the chosen name does not exist yet.
        ASSERT_EQ(FilesIn(saveFolder).size(), 1u); // the new file beside the chosen one
        EXPECT_FALSE(fs::exists(chosen));
        if (stop == kReplaced) {
            // A check request in host:port|path form, aimed at a port where nothing listens.
            const std::string check = "127.0.0.1:" + std::to_string(nettest::UnusedPort()) + "|/check";
            EXPECT_EQ(manager->SendRequest(gCString::FromUtf8(check)), kResultSuccess);
            // The replaced download reports a broken ending at once, quoting "replaced".
            EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
            EXPECT_NE(std::find(interface.lines.begin(), interface.lines.end(),
                                Line{kMsgUpdateStatusLine, u"\"replaced\"", kStatusLightRed}),
                      interface.lines.end());
            EXPECT_EQ(manager->Cancel(), kResultSuccess);
        } else if (stop == kCancelled) {
            // Finishing removes the partial file and closes the handle at once; the session object
            // itself goes at the next poll.
            EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
            EXPECT_TRUE(FilesIn(saveFolder).empty());
            EXPECT_FALSE(manager->GetSession()->HasHandle());
            manager->Poll();
            EXPECT_FALSE(manager->HasSession());
        } else {
            // Assigning destroys the old manager mid-transfer; the recorders are pointed at the
            // new one.
            manager = std::make_unique<VersionedManager>();
            backbone.from = interface.from = manager.get();
        }
        EXPECT_TRUE(FilesIn(saveFolder).empty());
    }
}

// A download ends as soon as its announced length has arrived, though the server keeps the
// connection open and goes on sending: nothing past the length is written, and no time passes.
TEST_F(DownloadTest, ADownloadEndsAtItsAnnouncedLength)
{
    // The clock stays at 1000 throughout, so any end here cannot come from a timeout.
    platform::FakeClock clock(1000);
    platform::ScopedService<platform::Clock> clockScope(clock);
    const fs::path chosen = saveFolder / "update.run";
    const std::string header = "HTTP/1.0 200 OK\r\nTZU-type: update\r\nTZU-file: update.run\r\nContent-Length: 5\r\n\r\n";
    // After the body, two more bytes come with pauses in between while the connection stays open.
    const std::string trickle = "\npause 100\n" + HttpTestServer::Send("x") + "\npause 100\n" + HttpTestServer::Send("y");
    struct Case {
        const char* what;
        std::string script;
        std::string content = "hello"; // of the chosen file afterwards
    };
    // The announced length is 5 in all but the last case. A range total of 0 on a 200 reply does
    // not change it, and an announced length of 0 gives an empty file.
    const Case cases[] = {
        {"more in the same read", HttpTestServer::Send(header + "helloEXTRA") + trickle},
        {"the rest and more in a later read",
         HttpTestServer::Send(header + "hel") + "\npause 100\n" + HttpTestServer::Send("loEXTRA") + trickle},
        {"a byte now and then after the length", HttpTestServer::Send(header + "hello") + trickle},
        {"a range total of 0 on a 200 reply",
         HttpTestServer::Send(header.substr(0, header.size() - 2) + "Content-Range: bytes 0-4/0\r\n\r\nhelloEXTRA") +
             trickle},
        {"an announced length of 0",
         HttpTestServer::Send(header.substr(0, header.size() - 5) + "0\r\n\r\nhelloEXTRA") + trickle, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backbone.Clear();
        HttpTestServer server("connection\nread-request\n" + c.script + "\nhold\n");
        ASSERT_TRUE(server.Started());
        ChooseFile(chosen);
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateArrived, kMsgUpdateNotVerified}));
        // Exactly 5 bytes, or 0, were counted; the bytes past the length were not read into the
        // file.
        EXPECT_EQ(manager->GetSession()->received, c.content.size());
        EXPECT_FALSE(manager->GetSession()->HasHandle());
        std::ifstream in(chosen);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
        EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
        manager->Poll();
    }
}

// A server that sends now and then, never silent for a minute, is held to a least rate.
TEST_F(DownloadTest, ATrickleIsBroken)
{
    platform::FakeClock clock(1000);
    platform::ScopedService<platform::Clock> clockScope(clock);
    // 1000 bytes are announced; "a" comes at once and "b" 200 ms later, then the server holds the
    // connection.
    HttpTestServer server("connection\nread-request\n" +
                          HttpTestServer::Send("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\na") + "\npause 200\n" +
                          HttpTestServer::Send("b") + "\nhold\n");
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(Download(server), kResultSuccess);
    ASSERT_TRUE(nettest::PollUntil([&] { return manager->GetSession()->received == 1; }, [&] { manager->Poll(); }));
    // Forty seconds between the bytes keeps each gap under the silence limit.
    clock.Advance(40000);
    ASSERT_TRUE(nettest::PollUntil([&] { return manager->GetSession()->received == 2; }, [&] { manager->Poll(); }));
    // Together the advances reach exactly kRateWindowMilliseconds; with two bytes over that span
    // the download still runs, and one millisecond more ends it as "too slow".
    clock.Advance(CTZUTransferManager::kRateWindowMilliseconds - 40000);
    manager->Poll();
    EXPECT_TRUE(backbone.Notices().empty());
    clock.Advance(1);
    manager->Poll();
    EXPECT_EQ(backbone.Notices(), (std::vector<uint32_t>{kMsgUpdateDownloadFailed, kMsgUpdateBroken}));
    EXPECT_EQ(interface.lines[interface.lines.size() - 2],
              (Line{kMsgUpdateStatusLine, u"\"too slow\"", kStatusLightRed}));
}

// The signature covers the offered version, and only a version newer than the running one (2.0)
// passes: an older signed update replayed by anyone on the path does not.
TEST_F(DownloadTest, TheSignatureBindsANewerVersion)
{
    const std::string body = "payload";
    const std::string command = "@@downloadpath";
    struct Case {
        const char* header; // the reply's version
        const char* signedVersion;
        bool verified;
    };
    // Verification needs the header's version to equal the signed one and to be newer than 2.0. A
    // mismatched version, 2.0 itself, "2", an empty version and "2.1a" all fail.
    const Case cases[] = {
        {"99.1", "99.1", true},  {"2.0.1", "2.0.1", true}, {"99.2", "99.1", false}, {"2.0", "2.0", false},
        {"1.9", "1.9", false},   {"2", "2", false},         {"", "", false},         {"2.1a", "2.1a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        backbone.Clear();
        // The signature is made over the body, the command and the given version.
        HttpTestServer server(UpdateReply(body, command, testsupport::SignUpdate(body, command, c.signedVersion), c.header));
        ASSERT_TRUE(server.Started());
        ChooseFile(saveFolder / "update.run");
        ASSERT_EQ(Download(server), kResultSuccess);
        ASSERT_TRUE(PollUntilEnd());
        EXPECT_EQ(backbone.Notices(),
                  (std::vector<uint32_t>{kMsgUpdateArrived, c.verified ? kMsgUpdateDownloaded : kMsgUpdateNotVerified}));
        EXPECT_EQ(manager->MarkSessionFinished(), kResultSuccess);
        manager->Poll();
    }
}

// Standalone test, without the fixture; only gIsNewerVersion is exercised.
TEST(UpdateVersion, NewerIsComparedPartByPartAsNumbers)
{
    struct Case {
        const char16_t* offered;
        const char16_t* running;
        bool newer;
    };
    // Parts compare as numbers, so 2.10 beats 2.9 and 3 beats 2.99.99, and trailing zero parts add
    // nothing (2.0.0 over 2 is false). An empty part, a sign, a trailing space, a ten-digit part,
    // nine parts or an empty running version all make the result false.
    const Case cases[] = {
        {u"2.1", u"2.0.0", true},   {u"2.10", u"2.9", true},      {u"3", u"2.99.99", true}, {u"2.0.0", u"2", false},
        {u"2.0.1", u"2", true},     {u"1.99", u"2.0", false},     {u"2.0", u"2.0", false},  {u"", u"1", false},
        {u"2.", u"1", false},       {u".2", u"1", false},         {u"2..1", u"1", false},   {u"-3", u"1", false},
        {u"2 ", u"1", false},       {u"9999999999", u"1", false}, {u"2", u"", false},       {u"1.2.3.4.5.6.7.8.9", u"1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gIsNewerVersion(gCString(c.offered), gCString(c.running)), c.newer)
            << gCString(c.offered).ToUtf8() << " over " << gCString(c.running).ToUtf8();
}

} // namespace
