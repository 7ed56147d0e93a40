#pragma once
// The frosted copy of a window's picture that dialogs lay behind themselves: the picture shrunk into
// half the target's width and a third of its height, blurred both ways, and stretched over the
// target. Shrinking first keeps the blur cheap at any window size.
#include <cstdint>

class CImage;

// Draws the frosted copy of window into target; window is only read. 0; 6 for a missing image or a
// target too small to shrink (below 2 x 3); 5 without memory for the work images.
[[nodiscard]] int32_t gFrostImage(const CImage* window, CImage* target, float radius);
