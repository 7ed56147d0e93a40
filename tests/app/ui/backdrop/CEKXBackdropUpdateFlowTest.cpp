// The download pane in the real backdrop with the real update client, the HTTP test server and the
// system's program start: a signed update is downloaded into the folder the save dialog chose and,
// after the install click (the modified painting offered for saving first), started with its
// arguments; an unsigned one starts nothing, is listed where it was saved, and the pane offers the
// update page instead.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/panes/CSavePrompt.h"
#include "app/ui/update/CTZ2Download.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/gUpdaterMessages.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/Settings.h"
#include "framework/platform/Shell.h"
#include "framework/widgets/tables/CMLTableWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/app/ui/panes/ShippedResources.h"
#include "tests/framework/net/NetTestKit.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/UpdateSigning.h"

namespace {

namespace fs = std::filesystem;

// The system's shell with the documents folder of the test; web pages are recorded, not opened.
class TestShell : public platform::LinuxShell {
public:
    // The built program's folder: the version information is read from its Resources.
    std::string ExecutableFolder() override { return std::string(TINTORA_BINARY_DIR) + "/bin/"; }
    bool DocumentsFolder(std::string* out) override
    {
        *out = documents;
        return true;
    }
    int32_t Open(const std::string& target, const std::string&) override
    {
        opened.push_back(target);
        return kOpenDone;
    }
    std::string documents;
    std::vector<std::string> opened;
};

struct UpdateFlow : ::testing::Test {
    UpdateFlow()
    {
        tztest::LoadShippedTexts(s.stage.app, {"Download pane", "The update client", "File and wire constants"});
        fs::create_directories(saveFolder);
        shell.documents = temp.Path().string() + "/";
        Put(CTZUTransferManager::kPublicKeySetting, testsupport::TestUpdatePublicKey());
        // The document target as the backbone is for the update client: the download and the command
        // go to the client, the client's notices on to the backdrop; the painting is modified.
        s.backbone.onMessage = [this](uint32_t message, int64_t value, int32_t isCommand) -> int32_t {
            switch (message) {
            case kMsgStartUpdateDownload:
                checkResult = client.CheckForUpdates();
                return checkResult;
            case kMsgRunUpdateCommand:
                return client.RunCommand(int32_t(value));
            case kMsgUpdateSessionFinished:
                return client.MarkSessionFinished();
            case kMsgDocumentModified:
                if (auto* flag = gMessagePointer<int32_t>(value)) {
                    if (isCommand) modified = *flag;
                    else *flag = modified;
                }
                return kResultSuccess;
            default:
                if ((message & 0xFFFF0000u) == 0xFF0F0000u && isCommand) return s.backdrop->OnMessage(message, nullptr, value, 1);
                return kResultSuccess;
            }
        };
    }
    ~UpdateFlow() override { gSetBackboneTarget(nullptr); }

    void Put(const char16_t* name, const std::string& text)
    {
        settings.hives[platform::kHiveUser].Put(gCString(CTZUTransferManager::kSettingsKey).ToUtf8(),
                                                gCString(name).ToUtf8(),
                                                platform::SettingValue{platform::kSettingString,
                                                                       std::vector<uint8_t>(text.begin(), text.end())});
    }
    // The check names the file the update will be saved as; then the pane asks for the download.
    void Serve(const std::string& body, const std::string& command, const std::string& signature)
    {
        std::string headers = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nTZU-type: update\r\n"
                              "TZU-file: update.run\r\nTZU-command: " + command + "\r\n" +
                              "TZU-version: " + testsupport::kTestUpdateVersion + "\r\n";
        if (!signature.empty()) headers += "TZU-signature: " + signature + "\r\n";
        const std::string check = "HTTP/1.0 200 OK\r\nTZU-File: update.run\r\n\r\nResults:[UPTODATE:NO,LATESTVER:2.1%%]News:[]";
        server = std::make_unique<HttpTestServer>(HttpTestServer::Reply(check) + HttpTestServer::Reply(headers + "\r\n" + body));
        ASSERT_TRUE(server->Started());
        Put(CTZUTransferManager::kUpdateServerSetting, server->HostPort());
        ASSERT_EQ(client.SendRequest(gCString::FromUtf8(server->HostPort() + "|/check")), kResultSuccess);
        ASSERT_TRUE(nettest::PollUntil([&] { return client.GetState() != CTZUTransferManager::kChecking; },
                                       [&] { client.Poll(); }));
        platform::FileDialogAnswer answer;
        answer.outcome = platform::FileDialogAnswer::kChosen;
        answer.path = chosen.string();
        dialogs.answers.push_back(answer);
    }
    CTZ2Download* Pane() { return dynamic_cast<CTZ2Download*>(s.backdrop->downloadPane); }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        CMLTableWidget* table = Pane()->table;
        for (int32_t r = 0; r < table->GetRowCount(); ++r) rows.push_back(gCString(table->GetCellText(r, 0)).ToUtf8());
        return rows;
    }
    // Shows the pane, clicks its action part and polls until the download has ended.
    void Download(uint32_t end)
    {
        ASSERT_EQ(s.backdrop->ShowDownloadPane(), 0);
        ASSERT_NE(Pane(), nullptr);
        ASSERT_EQ(Pane()->ClickButton(50), 0);
        ASSERT_TRUE(nettest::PollUntil([&] { return Count(end) > 0; }, [&] { client.Poll(); })) << Log() << " check " << checkResult;
    }
    std::string Log() const
    {
        std::ostringstream out;
        for (const auto& sent : s.backbone.log) out << std::hex << sent.message << " ";
        return out.str();
    }
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const auto& sent : s.backbone.log) n += sent.message == message ? 1 : 0;
        return n;
    }

    platform::FakeSettings settings;
    platform::ScopedService<platform::Settings> settingsScope{settings};
    TestShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    tztest::TempDir temp{"update_flow"};
    fs::path saveFolder = temp.Path() / "My Updates";
    fs::path chosen = saveFolder / "update.run";
    backdropkit::BackdropStage s;
    CTZUTransferManager client;
    std::unique_ptr<HttpTestServer> server;
    int32_t modified = 1;
    int32_t checkResult = -1;
};

TEST_F(UpdateFlow, ASignedUpdateStartsAfterTheSavePromptWithItsArguments)
{
    ASSERT_EQ(s.Build(), kResultSuccess);
    // The update: a program that writes its arguments beside itself.
    const std::string body = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/marker\"\n";
    const std::string command = "@@quote@@downloadpath@@quote --from-update \"two words\"";
    Serve(body, command, testsupport::SignUpdate(body, command));
    Download(kMsgUpdateDownloaded);
    CTZ2Download* pane = Pane();
    EXPECT_EQ(pane->step, eDownloadStep::kRun);
    EXPECT_EQ(pane->interactive, 1);
    std::ifstream saved(chosen, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), body);
    EXPECT_FALSE(fs::exists(saveFolder / "marker"));

    // Install: the modified painting is offered for saving first; nothing starts before the answer.
    ASSERT_EQ(pane->ClickButton(50), 0);
    ASSERT_NE(s.backdrop->savePrompt, nullptr);
    EXPECT_TRUE(s.backdrop->savePrompt->IsAsking());
    EXPECT_EQ(Count(kMsgRunUpdateCommand), 0);
    // Don't save: the pane runs the update and the program quits.
    EXPECT_EQ(s.backdrop->OnMessage(kMsgSaveAnswerDiscard, nullptr, int64_t(ePendingAction::kRunUpdate), 1), 0);
    EXPECT_EQ(Count(kMsgRunUpdateCommand), 1);
    EXPECT_TRUE(s.stage.app.IsQuitting());
    // The started program runs on its own: the file may be there before all of it is written.
    const std::string expected = "--from-update\ntwo words\n";
    std::string written;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::ifstream marker(saveFolder / "marker");
        std::stringstream content;
        content << marker.rdbuf();
        written = content.str();
        if (written == expected || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(written, expected) << "the update did not write its arguments within 10 s";
}

TEST_F(UpdateFlow, AnUnsignedUpdateStartsNothingAndOffersTheUpdatePage)
{
    const std::string body = "#!/bin/sh\ntouch \"$(dirname \"$0\")/marker\"\n";
    Serve(body, "@@quote@@downloadpath@@quote", "");
    Download(kMsgUpdateNotVerified);
    CTZ2Download* pane = Pane();
    EXPECT_EQ(pane->step, eDownloadStep::kOpen);
    const std::vector<std::string> rows = Rows();
    bool listsThePlace = false;
    for (const std::string& row : rows) listsThePlace = listsThePlace || row.find(chosen.string()) != std::string::npos;
    EXPECT_TRUE(listsThePlace) << ::testing::PrintToString(rows);
    EXPECT_NE(pane->RowLink(int32_t(rows.size()) - 1), nullptr);

    // The action part now opens the update page; the file never runs, and is not executable.
    ASSERT_EQ(pane->ClickButton(50), 0);
    EXPECT_EQ(shell.opened, std::vector<std::string>{"https://www.tintora.example/update/"});
    EXPECT_EQ(Count(kMsgRunUpdateCommand), 0);
    EXPECT_NE(client.RunCommand(0), kResultSuccess);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(saveFolder / "marker"));
    EXPECT_EQ(fs::status(chosen).permissions() & fs::perms::owner_exec, fs::perms::none);
}

} // namespace
