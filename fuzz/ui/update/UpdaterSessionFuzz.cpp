// The update server's response to a download as the updater session takes it: the status line and
// headers (the protocol's "TZU-" headers among them), the body in pieces of any size, then the
// refusal's reason and fail type into the download pane's rows and the signature header's base64
// into the verification gate. Whatever the bytes, the header stays bounded, no server text becomes a
// row's link, and the gate refuses what it cannot check.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/update/CTZ2Download.h"
#include "app/updater/CTZUHTTPSession.h"
#include "app/updater/CTZUTransferManager.h"
#include "app/updater/gUpdateGate.h"
#include "framework/widgets/tables/CMLTableWidget.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/Signatures.h"
#include "fuzz/FuzzSilentBoxes.h"
#include "tests/app/ui/update/UpdatePaneKit.h"

namespace {

// The user-interface target: the download pane, as the backdrop passes the updater's lines to it.
class ToPane : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        return pane ? pane->OnMessage(message, sender, value, isCommand) : 0;
    }
    CTZ2Download* pane = nullptr;
};

// The update client of a program at version 2.0.
class Manager : public CTZUTransferManager {
public:
    gCString GetRunningVersion() const override { return gCString(u"2.0"); }
};

struct Stage {
    Stage()
    {
        stage.Stage().backdrop->animations = 0;
        created = pane.Create(nullptr, nullptr);
        ui.pane = &pane;
        gSetBackdropTarget(&ui);
        if (created == 0) created = pane.Show(0, 1, 1, nullptr);
        std::filesystem::create_directories(folder);
    }
    // The pane's widgets go after the target that passed lines to it.
    ~Stage() { gSetBackdropTarget(nullptr); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    tztest::UpdateStage stage{{"Controls", "Download pane"},
                              {"Download pane", "The update client", "Main window: paintings, images, help and panes"}};
    platform::ScriptedFileDialogs dialogs; // asked for a place: declined
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    tztest::StagedPane<CTZ2Download> pane;
    ToPane ui;
    int32_t created = -1;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tz-fuzz-updater-session";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20)) return 0;
    fuzzsupport::SilenceBoxes();
    static Stage stage;
    if (stage.created != 0) __builtin_trap();
    stage.dialogs.requests.clear();
    stage.stage.backbone.sent.clear();

    Manager manager;
    // A host the session refuses at once: the session stays the current one, with no connection.
    if (manager.StartRequest(gCString(u"bad\r\nhost"), gCString(u"/u"), gCString(u"tzu.tmp")) == 0) __builtin_trap();
    CTZUHTTPSession* session = manager.GetSession();
    if (!session) __builtin_trap();
    session->clientMode = 1;
    session->memoryBodyLimit = 1 << 16;
    session->maxBodyBytes = 1 << 16;
    // Half the inputs write an update body to a file of their own; the others ask (and are declined).
    if (data[0] & 1) session->downloadPath = gCFRef(gCString::FromUtf8((stage.folder / "update.run").string()));
    const size_t piece = 1 + data[1] % 193;
    for (size_t at = 2; at < size && !session->done; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        (void)session->TakeReceived(reinterpret_cast<const char*>(data + at), int32_t(n));
        if (session->recvBuffer.size > CHTTPSession::kMaxHeaderBytes + int64_t(piece)) __builtin_trap();
    }
    if (session->headerNames.size() != session->headerValues.size()) __builtin_trap();

    // The refusal's lines: no text of the server becomes a link of the download pane.
    CTZ2Download& pane = stage.pane;
    if (pane.ResetList(0) != 0) __builtin_trap();
    const int32_t before = pane.table->GetRowCount();
    (void)manager.ReportServerFailure();
    const int32_t after = pane.table->GetRowCount();
    if (after < before || after > before + 3) __builtin_trap();
    for (int32_t row = before; row < after; ++row)
        if (pane.RowLink(row)) __builtin_trap();

    // The signature's base64, and the gate, which has no file to check here.
    gCString version, command, signature;
    (void)session->GetHeader(gCString(u"TZU-version"), &version);
    (void)session->GetHeader(gCString(u"TZU-command"), &command);
    (void)session->GetHeader(gCString(u"TZU-signature"), &signature);
    std::vector<uint8_t> bytes;
    const std::string text = signature.ToUtf8();
    // Four characters of base64 make at most three bytes.
    if (platform::DecodeBase64(text, &bytes) && bytes.size() * 4 > text.size() * 3) __builtin_trap();
    const UpdateVerdict verdict = gVerifyUpdate(std::string(), version, manager.GetRunningVersion(), command, signature,
                                                gCString::FromUtf8(kBuiltInUpdateKey), 1 << 16);
    if (verdict == UpdateVerdict::kVerified) __builtin_trap();
    return 0;
}
