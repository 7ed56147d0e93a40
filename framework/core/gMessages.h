#pragma once
// The message catalogue: every application message id, with what its 64-bit value (target road) or
// its two arguments (application-wide road) carry and what the receiver answers. Senders and
// receivers use these names, never the bare numbers. Where a sender and a receiver disagree about a
// message, the receiver's description here holds and the sender adapts.
//
// Families, by the high bits of the id:
//   0xFF0000xx  program commands, mostly to the document target (SendToBackbone / QueryBackbone)
//   0xFF0010xx  notifications and queries among panes, backdrop and document
//   0xFF0F00xx  network events
//   0xF1xxxxxx  application-wide notifications (gCCmdTarget::OnCommand, gSendCommand)
//
// Adding a message: put it in its family's block in id order, name it after what it does (kMsg +
// verb or subject), and say in its comment who receives it, whether it is a command or a query,
// what the value carries and what the answer means. On the target road the answers are 0 handled,
// 2 not mine, anything else a result code; on the application-wide road 0 means not consumed and
// any other answer stops the walk. A pointer in a value travels whole (gMessageValue /
// gMessagePointer in gCCmdTarget.h); a message that needs a pointer and a number takes a pointer
// to a small record.
#include <cstdint>

// ---- 0xFF0000xx: program commands ------------------------------------------------------------

// Document target, command. Value: pointer to the document record naming the file (and the
// painting's name) to write. Answer: 0 when the painting was saved, else the writer's result code.
constexpr uint32_t kMsgSaveDocument = 0xFF000003;

// Document target. Value: pointer to an int32. Query: the int receives 1 when the document has unsaved
// changes, else 0. Command: the document's modified flag becomes the int. Answer: 0.
constexpr uint32_t kMsgDocumentModified = 0xFF00000E;

// Document target, command: the ink path reported a pen-down. Value: 0. Answer: the result of the
// pen-down handling (a value other than 0 when the pen sample had no pressure).
constexpr uint32_t kMsgInkPenDown = 0xFF000017;

// User-interface target, command: offer to save before an action that would discard the document.
// Value: the code of the pending action, run again once the save prompt is answered. Answer: 0 when
// the prompt took over, else the code of the failing step.
constexpr uint32_t kMsgSaveFirst = 0xFF00001C;

// User-interface target, command: play interface sound number value (0 to 4) when interface sounds
// are on. Answer: 0.
constexpr uint32_t kMsgPlayInterfaceSound = 0xFF000021;

// ---- 0xFF0010xx: notifications and queries -----------------------------------------------------

// Document or user-interface target. Value: pointer to an int32 (may be null: nothing happens).
// Command: the Tablet PC ink flag becomes the int (1 when a tablet object exists and ink is in use).
// Query: the int receives the flag. Answer: 0.
constexpr uint32_t kMsgTabletInk = 0xFF001055;

// ---- 0xFF0F00xx: network events ----------------------------------------------------------------

// (none yet)

// ---- 0xF1xxxxxx: application-wide notifications --------------------------------------------------

// Progress of a long operation. Argument a: the gCProgress* (its title, mode and fraction can be
// read). Argument b: 0, except for the update. Answer: 0 to go on; any other value refuses the
// operation, which then stops (an answer to the update is only handed back to the operation).
constexpr uint32_t kMsgProgressBegin = 0xF1000300;  // a progress report was created
constexpr uint32_t kMsgProgressShow = 0xF1000301;   // the operation has lasted long enough to show
constexpr uint32_t kMsgProgressUpdate = 0xF1000302; // b: the fraction done x 0xFFFFFF, 0 to 0xFFFFFF
constexpr uint32_t kMsgProgressEnd = 0xF1000303;    // the report ends; the answer changes nothing
