#pragma once
// Web addresses that may be handed to the system's opener: texts that arrive from outside (string
// files a distributor replaces, update-server replies) open only as http or https pages, never as
// documents, programs or mail.
#include "framework/core/gCString.h"

// An http or https address (either case) with something after the scheme and no blank or control
// character anywhere.
bool gIsWebAddress(const gCString& text);
