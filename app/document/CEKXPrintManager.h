#pragma once
// CEKXPrintManager: prints the painting's composite image on one page, centred, at the painting's
// resolution and never beyond 90 % of the page. The page is drawn into a PDF; with a printer it goes
// to the printer the user chose, otherwise it is saved as a PDF file the user names.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

class CImage;

class CEKXPrintManager : public gCCmdTarget {
public:
    CEKXPrintManager() = default;
    ~CEKXPrintManager() override = default;

    [[nodiscard]] virtual int32_t Initialise();
    // Always 0: a cancelled or failed job reports nothing but a memory shortage.
    [[nodiscard]] int32_t Print(const gCString& documentName, CImage* image, int32_t showDialog);

    float resolution = 75.0f; // dots per inch of the painting
};
