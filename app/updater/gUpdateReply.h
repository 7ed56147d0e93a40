#pragma once
// The update server's reply to an update check: a results section of key:value entries and a list of
// news items, each 8-bit text or UTF-16 with a byte-order mark.
#include <cstdint>
#include <span>

#include "framework/core/gCArray.h"
#include "framework/core/gCString.h"

// The largest reply the program reads.
inline constexpr int64_t kMaxUpdateReplyBytes = 1048576;

// Reads a reply body into the results list the update pane shows: element 0 the latest version, ", "
// and the up-to-date value; element 1 the update page's address; then the news items in reply order.
// 0, or 16 for a reply outside the grammar (empty, too long, no "Results:[", "%%]" or "News:[", no
// up-to-date value, a news item cut short by the end of the body); 5 without memory. The list is
// filled only on success. 8-bit text is taken byte for byte (Latin-1).
[[nodiscard]] int32_t gParseUpdateReply(std::span<const uint8_t> body, gCArray<gCString>* results);
