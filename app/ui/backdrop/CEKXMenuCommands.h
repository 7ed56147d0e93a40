#pragma once
// CEKXMenuCommands: carries out the items of the menu bar's menus. An item becomes an application
// message, the query-and-toggle of an option, or an operation of the main window's backdrop. It keeps
// no state of its own: one is made for each item, over the backdrop and the menu bar it came from.
#include <cstdint>

class CEKXBackdrop;
class CTZ2MenuBar;

class CEKXMenuCommands {
public:
    // The application's language switch: the application object sits above this folder. It is called
    // with the menu and the item: a row of the language menu, or a language row of the help menu.
    using LanguageSwitch = int32_t (*)(int32_t menuId, int32_t itemId);

    // Makes the menu bar hand its chosen items to this executor, over the main window's backdrop;
    // language is called for the items of the language menu and the help menu's language rows.
    static void Install(LanguageSwitch language);
    static void Uninstall();

    CEKXMenuCommands(CEKXBackdrop* backdrop, CTZ2MenuBar* bar, LanguageSwitch language = nullptr)
        : backdrop(backdrop), bar(bar), language(language)
    {
    }

    // Runs one item of one menu: 0, or the non-zero result of an item whose result is handed back.
    // Only the low 32 bits of the item id count. Menus and items it does not know do nothing.
    [[nodiscard]] int32_t Execute(int32_t menuId, int64_t itemId);

private:
    [[nodiscard]] int32_t File(uint32_t item);
    int32_t Edit(uint32_t item);
    int32_t View(uint32_t item);
    int32_t Help(uint32_t item);
    int32_t Options(uint32_t item);
    int32_t RecentFile(uint32_t item);
    int32_t Layer(uint32_t item);
    int32_t LayerSetting(uint32_t message, uint32_t item);
    [[nodiscard]] int32_t ColourPickerMode(uint32_t item);
    [[nodiscard]] int32_t Tracing(uint32_t item);
    int32_t Stencils(uint32_t item);

    // The current layer's index (0 when nobody answers).
    int32_t CurrentLayer();
    // Queries an int option through the backdrop or the backbone, inverts it and sends it back:
    // the first non-zero answer, or 0.
    [[nodiscard]] int32_t ToggleByQuery(uint32_t message, bool throughBackbone);
    int32_t ClearCurrentLayer();
    // Sends message to the backbone between the two halves of the view-change notice.
    int32_t ChangeView(uint32_t message, const void* value);
    int32_t CentrePainting();
    // Shows an error box with code and the text of textId.
    void Report(int32_t code, int64_t textId);

    CEKXBackdrop* backdrop = nullptr;
    CTZ2MenuBar* bar = nullptr;
    LanguageSwitch language = nullptr;
};
