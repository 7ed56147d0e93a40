#pragma once
// Printing. A page is drawn into a one-page PDF (cairo); the printers of the system (CUPS) take such a
// file as a job. The user picks a printer, or saving the page as a PDF file, in a small list dialog
// run by the desktop's dialog program (zenity, else kdialog), like the file dialogs. Tests install
// FakePrinters and ScriptedPrinterDialog. Texts and paths are UTF-8.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

struct PrinterInfo {
    std::string name;        // the queue name ("queue" or "queue/instance")
    std::string description; // what the user reads; the name when the printer has none
    bool isDefault = false;
    bool operator==(const PrinterInfo&) const = default;
};

// A printer's page in device pixels at its resolution. The whole sheet: the picture never comes
// nearer than 5 % of it to an edge, beyond every printer's unprintable margin.
struct PrintPage {
    int32_t dpiX = 300;
    int32_t dpiY = 300;
    int32_t width = 0;  // device pixels
    int32_t height = 0; // device pixels
    bool guessed = false; // the printer told neither its paper or its resolution: the default was used
    bool operator==(const PrintPage&) const = default;
};

// The page of a printer that tells nothing of its own, and of a PDF file: A4 at 300 dpi.
PrintPage DefaultPrintPage();
// A sheet of the size in hundredths of a millimetre at the resolution, in whole device pixels
// (rounded); false for a size or resolution that is not positive or does not fit in int32.
[[nodiscard]] bool PageOfSize(int32_t widthHmm, int32_t heightHmm, int32_t dpiX, int32_t dpiY, PrintPage* page);
// The size of a media name in hundredths of a millimetre: the self-describing names
// ("iso_a4_210x297mm", "na_letter_8.5x11in") and the common short ones ("A4", "Letter", "Legal",
// "A3", "A5"); false when the name tells no size.
[[nodiscard]] bool MediaSize(const std::string& media, int32_t* widthHmm, int32_t* heightHmm);
// A resolution text ("600dpi", "600x1200dpi", "236dpcm"): false when it is none.
[[nodiscard]] bool ParseResolution(const std::string& text, int32_t* dpiX, int32_t* dpiY);

// The picture of a page: 32-bit pixels 0xAARRGGBB, drawn opaque (alpha is ignored, as paper has none).
struct PrintPicture {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t strideBytes = 0;
};

// Where the picture lands on the page, in device pixels; its size is the drawn size.
struct PrintPlacement {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const PrintPlacement&) const = default;
};

// Draws the picture, scaled to the placement, on one page of the page's size (in points: device
// pixels x 72 / dpi) and stores the PDF in *pdf, titled with the job title. 0; 5 when memory runs
// short; 6 for an empty picture or page.
[[nodiscard]] int32_t RenderPdfPage(const PrintPage& page, const PrintPicture& picture, const PrintPlacement& placement,
                                    const std::string& title, std::vector<uint8_t>* pdf);

class Printers : public ServiceSlot<Printers> {
public:
    virtual ~Printers() = default;

    // The printers, the default one marked; empty when there is none or no print server answers.
    virtual std::vector<PrinterInfo> List() = 0;
    // The page of a printer: its default paper at its default resolution; DefaultPrintPage (guessed)
    // for what it does not tell.
    virtual PrintPage PageOf(const std::string& printer) = 0;
    // Hands a PDF file to a printer as a job of that title: 0, or 1 when the printer did not take it.
    // The file may be removed once this returns.
    [[nodiscard]] virtual int32_t Submit(const std::string& printer, const std::string& pdfPath,
                                         const std::string& title) = 0;

    static Printers& Real();
};

// The printers of the CUPS server the system is set up for.
class CupsPrinters : public Printers {
public:
    std::vector<PrinterInfo> List() override;
    PrintPage PageOf(const std::string& printer) override;
    [[nodiscard]] int32_t Submit(const std::string& printer, const std::string& pdfPath, const std::string& title) override;
    // Whether a print server answers at all.
    static bool ServerAnswers();
};

// Test double: printers and pages as set; every job is kept with the file's contents.
class FakePrinters : public Printers {
public:
    struct Job {
        std::string printer;
        std::string title;
        std::vector<uint8_t> pdf;
    };

    std::vector<PrinterInfo> List() override { return printers; }
    PrintPage PageOf(const std::string& printer) override;
    [[nodiscard]] int32_t Submit(const std::string& printer, const std::string& pdfPath, const std::string& title) override;

    std::vector<PrinterInfo> printers;
    std::map<std::string, PrintPage> pages; // a printer not here has DefaultPrintPage
    std::vector<Job> jobs;
    int32_t submitResult = 0;
};

struct PrinterChoiceRequest {
    const void* owner = nullptr; // the native window the dialog belongs to, or null
    std::vector<PrinterInfo> printers;
    std::string selected; // the printer chosen first; empty: saving as PDF
};

struct PrinterChoice {
    enum Outcome : int32_t { kPrinter = 0, kSaveAsPdf = 1, kCancelled = 2 };
    Outcome outcome = kCancelled;
    std::string printer; // with kPrinter
    bool operator==(const PrinterChoice&) const = default;
};

// The label of the list's last row.
inline constexpr const char* kSaveAsPdfLabel = "Save as PDF\u2026";

class PrinterDialog : public ServiceSlot<PrinterDialog> {
public:
    virtual ~PrinterDialog() = default;
    // Shows the list and blocks until it closes.
    virtual PrinterChoice Run(const PrinterChoiceRequest& request) = 0;

    static PrinterDialog& Real();
};

// The list in zenity or kdialog, found on the search path. Each row has a key ("1" to "n" for the
// printers, "pdf" for saving as PDF) that the program answers. Without either program the first
// selection stands, as if the user had confirmed it: printing is not blocked by a missing helper.
class DesktopPrinterDialog : public PrinterDialog {
public:
    PrinterChoice Run(const PrinterChoiceRequest& request) override;

    static std::vector<std::string> ZenityArguments(const std::string& program, const PrinterChoiceRequest& request);
    static std::vector<std::string> KdialogArguments(const std::string& program, const PrinterChoiceRequest& request);
    // The choice a program's answer (exit code and output) stands for.
    static PrinterChoice Answer(const PrinterChoiceRequest& request, int32_t exitCode, std::string output);
    // The choice the dialog starts on.
    static PrinterChoice Preselected(const PrinterChoiceRequest& request);

    // The folders searched for the programs; empty: the process's PATH.
    std::string searchPath;
};

// Test double: records every request and answers from a script (cancelled when it has run out).
class ScriptedPrinterDialog : public PrinterDialog {
public:
    PrinterChoice Run(const PrinterChoiceRequest& request) override
    {
        requests.push_back(request);
        if (answers.empty()) return PrinterChoice{};
        PrinterChoice answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<PrinterChoice> answers;
    std::vector<PrinterChoiceRequest> requests;
};

} // namespace platform
