#pragma once
// Messages of the colour panels among themselves.
#include <cstdint>

// Floating colour well to its owner, command: the user chose a colour. Sender: the well; value: the
// chosen 32-bit colour. Answer: 0.
constexpr uint32_t kMsgFloatingColourChosen = 0xFF001044;
