#pragma once
// StreamBlockRecord: the value of kMsgStencilBlock and kMsgInterfaceBlock, a block of length bytes at
// the stream's position.
#include <cstdint>

class gCStream;

struct StreamBlockRecord {
    gCStream* stream = nullptr;
    uint64_t length = 0;
};
