#pragma once
// Memory about to be written whole: its pages are made present in one call, where the system can.
// Touching fresh pages one at a time costs a fault each, which on some machines (virtual ones
// above all) is many times the cost of making them present together.
#include <cstddef>

namespace platform {

// Makes the whole pages inside [block, block + bytes) present and writable; the contents are kept.
// Does nothing where the system has no such call; the pages then come on first touch as usual.
void PrepareForWriting(void* block, size_t bytes);

} // namespace platform
