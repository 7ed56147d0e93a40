#pragma once
// The update client's texts from the application's string table.
#include <cstdint>

#include "framework/core/gCString.h"

// Part 0 of the text, or the string table's miss text when there is no application or no such text.
gCString gUpdaterText(int64_t textId);
// Flushes the main window's root widget at once, when there is a main window.
void gFlushMainWindow();
