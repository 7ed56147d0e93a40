#pragma once
// CTZ3ChoiceMenus: what a control needs of the popup manager to offer its choices as a popup menu:
// opening a text-list menu, and telling which menu an answer comes from. CTZ2PopupManager implements
// it; tests stand in for it.
#include <cstdint>

class gCCmdTarget;
struct COpenMenuRequest;

class CTZ3ChoiceMenus {
public:
    virtual ~CTZ3ChoiceMenus() = default;
    // Opens the popup the request describes; the choice comes back to its owner as
    // kMsgPopupItemChosen, whose answer is read by one rule (CTZ2PopupManager::FailureOfAnswer): 0
    // or 2 for a row that ran or was not the owner's, another code only for a command that failed;
    // a popup closed without a choice reports nothing. 0 or a result code.
    [[nodiscard]] virtual int32_t OpenMenu(const COpenMenuRequest& request) = 0;
    // The text-list resource id of the menu an answer comes from (-1 for anything else).
    virtual int32_t MenuIdOf(gCCmdTarget* menu) const = 0;
    // The user value the opener gave the last popup (0 when it gave none).
    virtual int64_t GetUserValue() const { return 0; }
};
