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
// Queries of the update client to the document target; nothing answers them in this program.
// Value int32_t*, preset to -1: a number the version information hands back.
constexpr uint32_t kMsgUpdateVersionAnswer = 0xFF0F000C;
// Value CTZUHTTPSession**, preset to null: a session object for the next request (the client owns it).
constexpr uint32_t kMsgUpdateOfferSession = 0xFF0F000E;
