#pragma once
// CEKXPrintManager: prints the painting's composite image on one page, centred, at the painting's
// resolution and never beyond 90 % of the page. The page is drawn into a PDF; with a printer it goes
// to the printer the user chose, otherwise it is saved as a PDF file the user names.
#include <cstdint>
#include <string>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"
#include "framework/platform/PrintJob.h"

class CImage;

// Where the picture lands on the page, in the printer's device pixels.
using CPrintPlacement = platform::PrintPlacement;

class CEKXPrintManager : public gCCmdTarget {
public:
    CEKXPrintManager() = default;
    ~CEKXPrintManager() override = default;

    // Forgets the destination chosen by earlier jobs.
    [[nodiscard]] virtual int32_t Initialise();
    // Always 0: a cancelled or failed job reports nothing but a memory shortage and a PDF file that
    // could not be written. With showDialog the user picks a printer or a PDF file (the last choice
    // is offered first); without it the default printer prints, or, with none, a PDF file is asked for.
    [[nodiscard]] int32_t Print(const gCString& documentName, CImage* image, int32_t showDialog);

    // The picture's place on a page of pageWidth x pageHeight device pixels of a printer of
    // printerDpiX x printerDpiY: printed at the painting's resolution (scale printer dpi / painting
    // dpi), then shrunk, keeping its aspect, to at most 90 % of each page dimension, and centred.
    static CPrintPlacement Place(int32_t printerDpiX, int32_t printerDpiY, float paintingDpi, int32_t pageWidth,
                                 int32_t pageHeight, int32_t imageWidth, int32_t imageHeight);

    float resolution = 75.0f; // dots per inch of the painting

protected:
    // The application's error message.
    virtual void ShowErrorMessage(int32_t code, const gCString& detail);

private:
    enum class eDestination : int32_t { kNone, kPrinter, kPdfFile };

    // Draws the page and hands it to the printer, or saves it where the user says.
    void PrintTo(eDestination destination, const std::string& printer, const gCString& documentName, CImage* image);
    [[nodiscard]] int32_t SavePdf(const gCString& documentName, const uint8_t* data, size_t size);

    eDestination destination_ = eDestination::kNone; // the choice of the last job
    std::string printer_;                            // with kPrinter
};
