#include "app/document/CEKXPrintManager.h"

#include "app/document/gDocumentText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFTypeList.h"
#include "framework/core/gCSafeSaveFile.h"
#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/PrintJob.h"
#include "framework/platform/TempFiles.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCFileDlg.h"

namespace {

// The type entry of the PDF save dialog (an id no listed type uses).
constexpr int32_t kPdfTypeId = 41;
// Each write of the file takes at most this many bytes (the stream counts in 32 bits).
constexpr size_t kWriteChunk = size_t(1) << 30;

const void* MainWindowHandle()
{
    auto* main = dynamic_cast<CWinWindow*>(CAppBase::GetMainWindow());
    return main ? main->NativeHandle() : nullptr;
}

std::string DefaultPrinter(const std::vector<platform::PrinterInfo>& printers)
{
    for (const platform::PrinterInfo& printer : printers)
        if (printer.isDefault) return printer.name;
    return std::string();
}

// Writes the bytes as the file at path, replacing it only once all is written.
int32_t WriteWhole(const gCFPath& path, const uint8_t* data, size_t size)
{
    gCSafeSaveFile file;
    if (int32_t rc = file.Open(&path)) return rc;
    for (size_t done = 0; done < size;) {
        const size_t part = std::min(kWriteChunk, size - done);
        if (int32_t rc = file.WriteBytes(data + done, uint32_t(part))) return rc;
        done += part;
    }
    return file.Commit();
}

} // namespace

int32_t CEKXPrintManager::Initialise()
{
    destination_ = eDestination::kNone;
    printer_.clear();
    return 0;
}

CPrintPlacement CEKXPrintManager::Place(int32_t printerDpiX, int32_t printerDpiY, float paintingDpi, int32_t pageWidth,
                                        int32_t pageHeight, int32_t imageWidth, int32_t imageHeight)
{
    // At the painting's own size on paper: a 1200-dpi painting on a 600-dpi printer takes half its
    // pixel count in device pixels.
    double sx = double(printerDpiX) / paintingDpi;
    double sy = double(printerDpiY) / paintingDpi;
    // 90 % of the page, as W x 9 / 10 rather than W x 0.9: exact for whole pages.
    const double maxWidth = double(pageWidth) * 9.0 / 10.0;
    const double maxHeight = double(pageHeight) * 9.0 / 10.0;
    if (maxWidth < imageWidth * sx) {
        const double fit = maxWidth / (sx * imageWidth);
        sx *= fit;
        sy *= fit;
    }
    if (maxHeight < imageHeight * sy) {
        const double fit = maxHeight / (sy * imageHeight);
        sx *= fit;
        sy *= fit;
    }
    // A hair above the product: a fitted side lands on its limit, not one pixel short of it.
    constexpr double kHair = 1e-7;
    CPrintPlacement placement;
    placement.width = int32_t(std::trunc(imageWidth * sx + kHair));
    placement.height = int32_t(std::trunc(imageHeight * sy + kHair));
    placement.x = pageWidth / 2 - placement.width / 2;
    placement.y = pageHeight / 2 - placement.height / 2;
    return placement;
}

int32_t CEKXPrintManager::Print(const gCString& documentName, CImage* image, int32_t showDialog)
{
    if (!image) return 0;
    const std::vector<platform::PrinterInfo> printers = platform::Printers::Get().List();
    eDestination destination = eDestination::kPdfFile;
    std::string printer;
    if (showDialog) {
        // Without printers the only choice is the file, which its own dialog asks for.
        if (!printers.empty()) {
            platform::PrinterChoiceRequest request;
            request.owner = MainWindowHandle();
            request.printers = printers;
            if (destination_ == eDestination::kPrinter) request.selected = printer_;
            else if (destination_ == eDestination::kNone) request.selected = DefaultPrinter(printers);
            const platform::PrinterChoice choice = platform::PrinterDialog::Get().Run(request);
            if (choice.outcome == platform::PrinterChoice::kCancelled) return 0;
            if (choice.outcome == platform::PrinterChoice::kPrinter) {
                destination = eDestination::kPrinter;
                printer = choice.printer;
            }
        }
        destination_ = destination;
        printer_ = printer;
    } else {
        printer = DefaultPrinter(printers);
        if (!printer.empty()) destination = eDestination::kPrinter;
    }
    PrintTo(destination, printer, documentName, image);
    return 0;
}

void CEKXPrintManager::PrintTo(eDestination destination, const std::string& printer, const gCString& documentName,
                               CImage* image)
{
    const platform::PrintPage page = destination == eDestination::kPrinter
                                         ? platform::Printers::Get().PageOf(printer)
                                         : platform::DefaultPrintPage();
    CImNav nav(image, nullptr);
    if (!nav.pixels || nav.bytesPerPixel != 4) return;
    const CPrintPlacement place =
        Place(page.dpiX, page.dpiY, resolution, page.width, page.height, nav.width, nav.height);
    platform::PrintPicture picture;
    picture.pixels = nav.Row(0);
    picture.width = nav.width;
    picture.height = nav.height;
    picture.strideBytes = nav.strideBytes;

    const std::string title = documentName.ToUtf8();
    std::vector<uint8_t> pdf;
    const int32_t rendered = platform::RenderPdfPage(page, picture, place, title, &pdf);
    (void)nav.Unlock();
    // Nothing is sent after a shortage: an empty sheet would only waste paper.
    if (rendered == kResultNoMemory) ShowErrorMessage(kResultNoMemory, gDocumentText(kTextOutOfMemory, u""));
    if (rendered != 0) return;

    if (destination == eDestination::kPdfFile) {
        const int32_t rc = SavePdf(documentName, pdf.data(), pdf.size());
        // A cancelled dialog is no failure; a file that was not written is, or the user would
        // look for it in vain.
        if (rc != kResultSuccess && rc != kResultDialogCancelled) ShowErrorMessage(rc, gCString());
        return;
    }
    std::string path;
    if (platform::TempFiles::CreateUnique(std::string(), "TZPrint", ".pdf", &path) != 0) return;
    if (WriteWhole(gCFRef(gCString::FromUtf8(path)), pdf.data(), pdf.size()) == kResultSuccess)
        (void)platform::Printers::Get().Submit(printer, path, title);
    // The print server has its own copy once the job is submitted.
    (void)std::remove(path.c_str());
}

int32_t CEKXPrintManager::SavePdf(const gCString& documentName, const uint8_t* data, size_t size)
{
    gCFTypeList types;
    types.AddCustomType(kPdfTypeId, u"PDF Document (*.pdf)", u".pdf");
    if (int32_t rc = types.SetSelectedType(kPdfTypeId)) return rc;
    gCFRef path;
    // An unnamed painting ("%%%") suggests no file name.
    if (!documentName.IsEmpty() && documentName.At(0) != u'%') {
        gCString name = documentName;
        if (name.Append(gCString(u".pdf")) != kResultSuccess) return kResultNoMemory;
        (void)path.SetPathString(name);
    }
    if (int32_t rc = gAskSaveFile(&path, &types)) return rc;
    return WriteWhole(path, data, size);
}

void CEKXPrintManager::ShowErrorMessage(int32_t code, const gCString& detail)
{
    if (CAppBase* app = CAppBase::Get()) (void)app->ShowErrorMessage(code, detail);
}
