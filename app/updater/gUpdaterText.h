#pragma once
// The update client's texts from the application's string table.
#include <cstdint>

#include "framework/core/gCString.h"

class gCCmdTarget;

// Part 0 of the text, or the string table's miss text when there is no application or no such text.
gCString gUpdaterText(int64_t textId);
// Server text made safe for a status line: the download pane reads a '|' in a line as the start of
// a link, and no link may come from the server, so every '|' becomes a broken bar.
gCString gUnlinkedText(const gCString& text);
// Sends a status line (0xFF0F0004 or 0xFF0F0006, value UpdateStatusLine*) to the user interface.
[[nodiscard]] int32_t gSendStatusLine(gCCmdTarget& sender, uint32_t message, const gCString& text, uint32_t colour);
