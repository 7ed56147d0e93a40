#pragma once
// The limits the thumbnail host holds every run to (the figures are gThumbnailHost.h's): set before
// anything of the file is read.

// Holds this process to the host's address space, processor time and deadline for the rest of its
// life (platform::HoldProcessToLimits). False when one of them could not be set.
[[nodiscard]] bool gHoldThumbnailHostToLimits();
