#pragma once
// gCCmdTarget: an object that receives application messages and sends them on.
//
// Two roads carry messages (ids and payloads are declared in gMessages.h):
// - The target road: every command target reaches the same two global targets, the user-interface
//   target (the main window's backdrop) and the document target (the backbone). A message carries its
//   id, the sending object, a 64-bit value (a number, or a pointer that travels whole) and a flag
//   that says command (do it) or query (answer it). The receiver answers 0 when it handled the
//   message, 2 when it is not its message, any other value is a result code.
// - The application-wide road: OnCommand, offered by the application to itself, to the targets
//   registered with its hub and to the widget tree. Any answer other than 0 stops the walk.
//   Framework code below the shell sends on it through gSendCommand.
#include <cstdint>

#include "framework/core/gCBaseObject.h"

// The command-or-query flag of OnMessage (kept an int32 on the road).
enum gMessageKind : int32_t {
    kMessageQuery = 0,
    kMessageCommand = 1,
};

// Answers of the target road besides result codes.
enum gMessageAnswer : int32_t {
    kMessageHandled = 0,
    kMessageNotMine = 2,
};

class gCCmdTarget : public gCBaseObject {
public:
    gCCmdTarget() = default;
    virtual ~gCCmdTarget() = default;

    // The application-wide road. Both arguments are pointer-sized so that an object (the progress
    // report, for example) travels whole. The default answers 0: not consumed.
    [[nodiscard]] virtual int32_t OnCommand(uint32_t message, int64_t a, int64_t b);

    // The target road. These forwarders do not depend on the object they are called on; they answer
    // 0 while the target they address is not set.
    [[nodiscard]] virtual int32_t SendToBackdrop(uint32_t message, gCCmdTarget* sender, int64_t value);
    [[nodiscard]] virtual int32_t SendToBackbone(uint32_t message, gCCmdTarget* sender, int64_t value);
    [[nodiscard]] virtual int32_t QueryBackdrop(uint32_t message, gCCmdTarget* sender, int64_t value);
    [[nodiscard]] virtual int32_t QueryBackbone(uint32_t message, gCCmdTarget* sender, int64_t value);

    // The handler that managers, panes, the canvas, layers and tools override; isCommand is a
    // gMessageKind. The default answers 0.
    [[nodiscard]] virtual int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand);
};

// A pointer as the 64-bit value of a message, and back.
inline int64_t gMessageValue(const void* pointer)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
}
template <class T>
inline T* gMessagePointer(int64_t value)
{
    return reinterpret_cast<T*>(static_cast<intptr_t>(value));
}

// The two global targets; null clears one. Set and read on the UI thread only.
void gSetBackdropTarget(gCCmdTarget* target);
void gSetBackboneTarget(gCCmdTarget* target);
gCCmdTarget* gGetBackdropTarget();
gCCmdTarget* gGetBackboneTarget();

// The application-wide road as seen from the framework core. The shell installs the receiver that
// walks the road (the application's SendCommand); until then nobody listens and every message is
// answered 0. UI thread only.
void gSetCommandRoad(gCCmdTarget* road);
[[nodiscard]] int32_t gSendCommand(uint32_t message, int64_t a, int64_t b);
