#pragma once
// The update client's own messages, beside the network events of the framework's catalogue
// (framework/core/gMessages.h: 0xFF0F0000 results, 0xFF0F0001 failed, 0xFF0F0014 session finished,
// 0xFF0F0015 the reply named a download file; the value of 0000 and 0015 is gCArray<gCString>* the
// results, valid during the message).
#include <cstdint>

// To the user interface from an update session: a status line (value UpdateStatusLine*, declared with
// the session) and a download's percentage (value 0 to 100, more when the server sends more than it
// announced).
constexpr uint32_t kMsgUpdateStatusLine = 0xFF0F0004;
constexpr uint32_t kMsgUpdateProgress = 0xFF0F0005;
// To the user interface from the download: the closing line of a failed download, added even while
// the download pane is hidden. Value UpdateStatusLine*.
constexpr uint32_t kMsgUpdateClosingLine = 0xFF0F0006;
// To the document target, passed on to the user interface: the download is complete and verified,
// ready to install (value gCStream*, the receive stream, rewound; empty when the body went to a file),
// and the same with the alternate notice (nothing sends it).
constexpr uint32_t kMsgUpdateDownloaded = 0xFF0F0007;
constexpr uint32_t kMsgUpdateDownloadedAlternate = 0xFF0F0008;
// To the user interface: close the download pane. Value 0.
constexpr uint32_t kMsgUpdateClosePane = 0xFF0F0009;
// To the document target, passed on: the server refused the download (value: the fail type, int64),
// the transfer broke off (value 0). The download pane's button takes clicks again (not for type 2).
constexpr uint32_t kMsgUpdateRefused = 0xFF0F000A;
constexpr uint32_t kMsgUpdateBroken = 0xFF0F000B;
// Queries of the update client to the document target; nothing answers them in this program.
// Value int32_t*, preset to -1: a number the version information hands back.
constexpr uint32_t kMsgUpdateVersionAnswer = 0xFF0F000C;
// To the user interface: a notice the download pane shows as an entry. Nothing sends it.
constexpr uint32_t kMsgUpdateNotice = 0xFF0F000D;
// Value CTZUHTTPSession**, preset to null: a session object for the next request (the client owns it).
constexpr uint32_t kMsgUpdateOfferSession = 0xFF0F000E;
// To the document target, passed on: a download's end was classified as arrived (000F) or failed
// (0010), before it is reported. Value 0; no pane acts.
constexpr uint32_t kMsgUpdateArrived = 0xFF0F000F;
constexpr uint32_t kMsgUpdateDownloadFailed = 0xFF0F0010;
// To the document target, passed on: the downloaded file did not pass the verification (no key, no
// signature or a mismatch); nothing will run. The download pane shows the failure report with a
// link to the update page (its own texts; no server text). Value 0.
constexpr uint32_t kMsgUpdateNotVerified = 0xFF0F0011;
// From the download pane to the document target after that report. Value 0; no pane acts.
constexpr uint32_t kMsgUpdateNotVerifiedShown = 0xFF0F0012;
// To the user interface: the download pane's button takes clicks (value 1) or not (0).
constexpr uint32_t kMsgUpdateButtonInteractive = 0xFF0F0013;
