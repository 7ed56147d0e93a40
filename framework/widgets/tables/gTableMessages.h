#pragma once
// Notifications a table widget sends to its one listener (CTableWidget::Notify): through the
// listener's OnCommand (message, the table, parameter) or, when the table's listenerDelivery is set,
// through its OnMessage (message, the table, parameter, command). The listener's answer travels back
// through the operation that notified.
#include <cstdint>

// Rows changed (added, inserted, deleted, row height, layout). Parameter: the caller's redraw or
// flush argument (0 from layout).
constexpr uint32_t kMsgTableRowsChanged = 0xF0100001;
// Columns changed (added, width, layout). Parameter: 0.
constexpr uint32_t kMsgTableColumnsChanged = 0xF0100002;
// The scroll position was set (also when it did not move). Parameter: the caller's flush argument.
constexpr uint32_t kMsgTableScrolled = 0xF0100003;
// A click changed or cleared the selection. Parameter: 0.
constexpr uint32_t kMsgTableSelectionClicked = 0xF0100005;
// A click is about to be handled. Parameter: pointer to a CTableCellHit (valid during the call only).
// Answer 2 consumes the click; any other non-zero answer is returned by the click handler.
constexpr uint32_t kMsgTableClickBegins = 0xF0100006;
// A click hit a cell. Parameter: pointer to a CTableCellHit (valid during the call only).
constexpr uint32_t kMsgTableCellClicked = 0xF0100007;

// The cell under a click; either index may be -1 or out of range when the click missed.
struct CTableCellHit {
    int32_t column = -1;
    int32_t row = -1;
};
