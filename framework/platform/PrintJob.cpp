/*
 * Chooses a printer, gets its page and draws one picture into a PDF it can print. Media names and
 * resolution texts become a page in device pixels, a picture is painted onto that page as a
 * one-page PDF gathered in memory, and CUPS lists printers, reports their defaults and takes the
 * file as a job. The desktop dialog builds rows from a request, shows them in zenity or kdialog
 * and maps the printed key back to a printer. The keys written by Rows and read by Answer must
 * agree, so Answer needs the same request, in the same printer order, that built the arguments.
 */
#include "framework/platform/PrintJob.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "framework/platform/ChildProgram.h"
#include "framework/platform/FileDialogs.h"

namespace platform {
namespace {

constexpr int32_t kDefaultDpi = 300;
constexpr int32_t kA4WidthHmm = 21000;
constexpr int32_t kA4HeightHmm = 29700;
// Hundredths of a millimetre per inch (25.4 mm); A4 at 300 dpi is 21000 / 2540 × 300 = 2480.3 →
// 2480 by 29700 / 2540 × 300 = 3507.9 → 3508 pixels.
constexpr double kHmmPerInch = 2540.0;
// Network printers are asked for their defaults; one that does not answer must not hang the program.
constexpr int kServerTimeoutMs = 3000;

// A positive number at the start of text (digits with an optional fraction); 0 when there is none.
double LeadingNumber(const std::string& text, size_t* used)
{
    // Digits and dots are counted together, so *used also covers a second dot, which then yields
    // 0; a lone "." gives used 1 and value 0.
    size_t at = 0;
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
    *used = at;
    if (at == 0) return 0.0;
    // Parsed by hand: the process locale may want a decimal comma.
    double whole = 0.0;
    // Zero while before the point; after it, the place value of the latest digit: "8.5" gives
    // whole 8, then scale 0.1 and 8 + 5 × 0.1 = 8.5.
    double scale = 0.0;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '.') {
            if (scale != 0.0) return 0.0;
            scale = 1.0;
            continue;
        }
        const int digit = text[i] - '0';
        if (scale == 0.0) {
            whole = whole * 10.0 + digit;
        } else {
            scale /= 10.0;
            whole += digit * scale;
        }
    }
    return whole;
}

// From one hundredth of a millimetre to 100 metres, which keeps the later int32 conversion in
// range and rejects a missing (0) number.
bool FitsHmm(double value) { return value >= 1.0 && value <= 10'000'000.0; }

// "210x297mm", "8.5x11in".
bool DimensionsSize(const std::string& text, int32_t* widthHmm, int32_t* heightHmm)
{
    size_t used = 0;
    const double w = LeadingNumber(text, &used);
    // The 'x' must follow the first number directly; "210 x 297mm" is refused.
    if (used == 0 || used >= text.size() || text[used] != 'x') return false;
    const std::string rest = text.substr(used + 1);
    const double h = LeadingNumber(rest, &used);
    // The unit must be the whole remainder, so trailing text after "mm" or "in" is refused.
    const std::string unit = rest.substr(used);
    double perUnit = 0.0;
    if (unit == "mm") perUnit = 100.0;
    else if (unit == "in") perUnit = kHmmPerInch;
    else return false;
    // "8.5x11in" gives 8.5 × 2540 = 21590 by 11 × 2540 = 27940, the same as the "Letter" table
    // entry.
    if (!FitsHmm(w * perUnit) || !FitsHmm(h * perUnit)) return false;
    *widthHmm = int32_t(std::nearbyint(w * perUnit));
    *heightHmm = int32_t(std::nearbyint(h * perUnit));
    return true;
}

// Only trailing newlines, carriage returns and spaces go, such as the newline a dialog program
// ends its answer with.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// A row's text as the programs show it: one line, never read as an option.
std::string RowLabel(std::string label)
{
    for (char& c : label)
        if (c == '\n' || c == '\r' || c == '|') c = ' ';
    // The leading space keeps a label starting with '-' from looking like a command-line switch.
    if (!label.empty() && label[0] == '-') label.insert(0, " ");
    return label;
}

// One-based: printer index 0 gets key "1"; Answer compares against this same function to map back.
std::string KeyOf(size_t printerIndex) { return std::to_string(printerIndex + 1); }
constexpr const char* kPdfKey = "pdf";

// The rows of the list: key, label and whether it is selected first.
struct Row {
    std::string key;
    std::string label;
    bool selected = false;
};

// Selection flags come from Preselected, so the rows start on the dialog's first choice; the PDF
// row is always appended last.
std::vector<Row> Rows(const PrinterChoiceRequest& request)
{
    const PrinterChoice first = DesktopPrinterDialog::Preselected(request);
    std::vector<Row> rows;
    for (size_t i = 0; i < request.printers.size(); ++i) {
        const PrinterInfo& printer = request.printers[i];
        const std::string& text = printer.description.empty() ? printer.name : printer.description;
        rows.push_back(Row{KeyOf(i), RowLabel(text),
                           first.outcome == PrinterChoice::kPrinter && first.printer == printer.name});
    }
    rows.push_back(Row{kPdfKey, kSaveAsPdfLabel, first.outcome == PrinterChoice::kSaveAsPdf});
    return rows;
}

// "queue/instance" split for CUPS; the instance is null when there is none.
cups_dest_t* NamedDest(const std::string& printer)
{
    // Split at the first slash: "queue/inst" asks for queue "queue", instance "inst"; "queue/"
    // asks for no instance, and an empty queue never reaches CUPS. A non-null result is freed by
    // the caller with cupsFreeDests(1, …).
    const size_t slash = printer.find('/');
    const std::string queue = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);
    if (queue.empty()) return nullptr;
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
}

struct PdfSink {
    std::vector<uint8_t>* out = nullptr;
    bool noMemory = false;
};

// cairo's write callback. bad_alloc is caught here so no exception travels through cairo's C code;
// the write error becomes the surface's status, which RenderPdfPage reads.
cairo_status_t WritePdf(void* closure, const unsigned char* data, unsigned int length)
{
    auto* sink = static_cast<PdfSink*>(closure);
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->noMemory = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The picture as a cairo surface: its own pixels when their rows already have cairo's stride, else a
// copy. Alpha is not read (RGB24).
cairo_surface_t* PictureSurface(const PrintPicture& picture)
{
    // A padded source stride fails this match and is copied. When it matches, the surface borrows
    // the pixels, so they must outlive it; RenderPdfPage destroys it before returning.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, picture.width);
    if (stride == picture.strideBytes)
        return cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.pixels)), CAIRO_FORMAT_RGB24, picture.width,
            picture.height, stride);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    // A failed surface is returned as is, so the caller sees the error through
    // cairo_surface_status and still destroys it.
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) return copy;
    // Direct access to an image surface's data is bracketed by flush before and mark_dirty after.
    cairo_surface_flush(copy);
    unsigned char* target = cairo_image_surface_get_data(copy);
    const int targetStride = cairo_image_surface_get_stride(copy);
    const auto* source = reinterpret_cast<const unsigned char*>(picture.pixels);
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(target + int64_t(y) * targetStride, source + int64_t(y) * picture.strideBytes,
                    size_t(picture.width) * 4);
    cairo_surface_mark_dirty(copy);
    return copy;
}

} // namespace

// ---- pages ----

PrintPage DefaultPrintPage()
{
    PrintPage page;
    (void)PageOfSize(kA4WidthHmm, kA4HeightHmm, kDefaultDpi, kDefaultDpi, &page);
    return page;
}

bool PageOfSize(int32_t widthHmm, int32_t heightHmm, int32_t dpiX, int32_t dpiY, PrintPage* page)
{
    if (widthHmm <= 0 || heightHmm <= 0 || dpiX <= 0 || dpiY <= 0) return false;
    const double width = std::nearbyint(widthHmm / kHmmPerInch * dpiX);
    const double height = std::nearbyint(heightHmm / kHmmPerInch * dpiY);
    // Checked in double before the cast so an oversized page fails instead of overflowing int32.
    if (width < 1.0 || height < 1.0 || width > INT32_MAX || height > INT32_MAX) return false;
    page->dpiX = dpiX;
    page->dpiY = dpiY;
    page->width = int32_t(width);
    page->height = int32_t(height);
    return true;
}

bool MediaSize(const std::string& media, int32_t* widthHmm, int32_t* heightHmm)
{
    struct Named {
        const char* name;
        int32_t width;
        int32_t height;
    };
    static constexpr Named kNamed[] = {{"A3", 29700, 42000},     {"A4", 21000, 29700},     {"A5", 14800, 21000},
                                       {"Letter", 21590, 27940}, {"Legal", 21590, 35560}};
    for (const Named& entry : kNamed) {
        // Short names match without regard to case: "a4" and "LETTER" are found.
        if (::strcasecmp(media.c_str(), entry.name) == 0) {
            *widthHmm = entry.width;
            *heightHmm = entry.height;
            return true;
        }
    }
    // Self-describing names end with the size: "<class>_<name>_<w>x<h><unit>".
    const size_t underscore = media.rfind('_');
    if (underscore == std::string::npos) return false;
    return DimensionsSize(media.substr(underscore + 1), widthHmm, heightHmm);
}

bool ParseResolution(const std::string& text, int32_t* dpiX, int32_t* dpiY)
{
    size_t used = 0;
    const double x = LeadingNumber(text, &used);
    std::string rest = text.substr(used);
    // A single number is used for both axes: "600dpi" gives 600 × 600.
    double y = x;
    if (!rest.empty() && rest[0] == 'x') {
        rest.erase(0, 1);
        y = LeadingNumber(rest, &used);
        rest.erase(0, used);
    }
    double perInch = 0.0;
    if (rest == "dpi") perInch = 1.0;
    else if (rest == "dpcm") perInch = 2.54;
    else return false;
    const double outX = std::nearbyint(x * perInch);
    const double outY = std::nearbyint(y * perInch);
    if (outX < 1.0 || outY < 1.0 || outX > 100'000.0 || outY > 100'000.0) return false;
    *dpiX = int32_t(outX);
    *dpiY = int32_t(outY);
    return true;
}

// ---- the PDF ----

int32_t RenderPdfPage(const PrintPage& page, const PrintPicture& picture, const PrintPlacement& placement,
                      const std::string& title, std::vector<uint8_t>* pdf)
{
    // Each row must hold width four-byte pixels; on 6 *pdf is left untouched.
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 ||
        int64_t(picture.strideBytes) < int64_t(picture.width) * 4 || page.width <= 0 || page.height <= 0 ||
        page.dpiX <= 0 || page.dpiY <= 0)
        return 6;
    // Cleared so the sink appends to an empty vector and a reused buffer holds only this file.
    pdf->clear();
    PdfSink sink{pdf};
    // Page size in points: 2480 × 72 / 300 = 595.2 by 3508 × 72 / 300 = 841.9 for the default A4
    // page.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        WritePdf, &sink, page.width * 72.0 / page.dpiX, page.height * 72.0 / page.dpiY);
    // Every printer's filter reads 1.4, and the file's objects stay plain rather than packed in streams.
    cairo_pdf_surface_restrict_to_version(surface, CAIRO_PDF_VERSION_1_4);
    if (!title.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_surface_t* image = PictureSurface(picture);
    cairo_t* cr = cairo_create(surface);
    // With a failed image or an empty placement nothing is painted, but a blank page is still
    // shown; the image's failure is reported below.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && placement.width > 0 && placement.height > 0) {
        // Scale from points to device pixels, move to the placement's corner, then stretch picture
        // pixels to the placement: a 1000-pixel-wide picture placed 2000 wide is drawn at factor
        // 2.
        cairo_scale(cr, 72.0 / page.dpiX, 72.0 / page.dpiY);
        cairo_translate(cr, placement.x, placement.y);
        cairo_scale(cr, double(placement.width) / picture.width, double(placement.height) / picture.height);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
    }
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(image);
    cairo_destroy(cr);
    // Finishing writes the rest of the file through WritePdf, so a sink failure only shows in the
    // surface status read after it.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(image);
    if (status == CAIRO_STATUS_SUCCESS) return 0;
    // Output already written before a failure is discarded so the caller never gets a partial
    // file.
    pdf->clear();
    return 5; // cairo fails for lack of memory, or our sink did
}

// ---- CUPS ----

Printers& Printers::Real()
{
    // Created on first call and kept for the rest of the process.
    static CupsPrinters printers;
    return printers;
}

std::vector<PrinterInfo> CupsPrinters::List()
{
    std::vector<PrinterInfo> printers;
    cups_dest_t* dests = nullptr;
    // A negative count leaves the loop empty; the array is freed after every name and description
    // has been copied into strings.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        PrinterInfo info;
        info.name = dest.name;
        // Instances are named "queue/instance", the form NamedDest splits again.
        if (dest.instance) info.name += std::string("/") + dest.instance;
        const char* description = cupsGetOption("printer-info", dest.num_options, dest.options);
        // An empty printer-info falls back to the name too, so the description is never empty.
        info.description = description && *description ? description : info.name;
        info.isDefault = dest.is_default != 0;
        printers.push_back(std::move(info));
    }
    cupsFreeDests(count, dests);
    return printers;
}

PrintPage CupsPrinters::PageOf(const std::string& printer)
{
    PrintPage page = DefaultPrintPage();
    // An unknown printer returns here still marked guessed.
    page.guessed = true;
    cups_dest_t* dest = NamedDest(printer);
    if (!dest) return page;

    int32_t widthHmm = 0;
    int32_t heightHmm = 0;
    int32_t dpiX = 0;
    int32_t dpiY = 0;
    // The user's own choices (lpoptions) first, then what the printer calls its default.
    const char* media = cupsGetOption("media", dest->num_options, dest->options);
    bool sized = media && MediaSize(media, &widthHmm, &heightHmm);
    bool resolved = false;
    // The first option that parses wins; once resolved, later names are not parsed.
    for (const char* name : {"printer-resolution", "Resolution"}) {
        const char* text = cupsGetOption(name, dest->num_options, dest->options);
        if (!resolved && text) resolved = ParseResolution(text, &dpiX, &dpiY);
    }
    // The server is asked only for what the destination's own options left open, since that costs
    // a request.
    if (!sized || !resolved) {
        if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            cups_size_t size{};
            // cups_size_t width and length are already in hundredths of a millimetre.
            if (!sized && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
                size.length > 0) {
                widthHmm = size.width;
                heightHmm = size.length;
                sized = true;
            }
            ipp_attribute_t* attribute = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
            if (!resolved && attribute && ippGetValueTag(attribute) == IPP_TAG_RESOLUTION) {
                ipp_res_t units = IPP_RES_PER_INCH;
                int y = 0;
                const int x = ippGetResolution(attribute, 0, &y, &units);
                // Per-centimetre resolutions become dpi: 118 dpcm → 299.7 → 300.
                const double perInch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
                if (x > 0 && y > 0 && x <= 100'000 && y <= 100'000) {
                    dpiX = int32_t(std::nearbyint(x * perInch));
                    dpiY = int32_t(std::nearbyint(y * perInch));
                    resolved = true;
                }
            }
            cupsFreeDestInfo(info);
        }
    }
    cupsFreeDests(1, dest);

    const PrintPage fallback = DefaultPrintPage();
    if (!sized) {
        widthHmm = kA4WidthHmm;
        heightHmm = kA4HeightHmm;
    }
    if (!resolved) dpiX = dpiY = fallback.dpiX;
    // A size or resolution PageOfSize refuses drops the whole result to the default page.
    if (!PageOfSize(widthHmm, heightHmm, dpiX, dpiY, &page)) page = fallback;
    page.guessed = !sized || !resolved;
    return page;
}

int32_t CupsPrinters::Submit(const std::string& printer, const std::string& pdfPath, const std::string& title)
{
    cups_dest_t* dest = NamedDest(printer);
    if (!dest) return 1;
    // The queue name goes with the destination's options, so an instance's saved settings apply to
    // the job.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, pdfPath.c_str(), title.c_str(), dest->num_options,
                                   dest->options);
    cupsFreeDests(1, dest);
    return job > 0 ? 0 : 1;
}

bool CupsPrinters::ServerAnswers()
{
    // The configured server and port are opened with a 3-second limit and closed at once; only
    // reaching it matters.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kServerTimeoutMs,
                                nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

PrintPage FakePrinters::PageOf(const std::string& printer)
{
    const auto found = pages.find(printer);
    // A printer with no entry gets the default page.
    return found == pages.end() ? DefaultPrintPage() : found->second;
}

int32_t FakePrinters::Submit(const std::string& printer, const std::string& pdfPath, const std::string& title)
{
    std::ifstream file(pdfPath, std::ios::binary);
    // A file that cannot be opened is stored as an empty PDF; the configured result is returned
    // either way.
    jobs.push_back(Job{printer, title, std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {})});
    return submitResult;
}

// ---- the dialog ----

PrinterDialog& PrinterDialog::Real()
{
    static DesktopPrinterDialog dialog;
    return dialog;
}

PrinterChoice DesktopPrinterDialog::Preselected(const PrinterChoiceRequest& request)
{
    PrinterChoice choice;
    choice.outcome = PrinterChoice::kSaveAsPdf;
    // An empty selection starts on saving as PDF.
    if (request.selected.empty()) return choice;
    const PrinterInfo* pick = nullptr;
    for (const PrinterInfo& printer : request.printers) {
        // An exact name match replaces any default seen earlier; otherwise the first default
        // marked holds. Printers [A default, B] with selected "B" pick B; with selected "C", A.
        if (printer.name == request.selected) pick = &printer;
        else if (!pick && printer.isDefault) pick = &printer;
    }
    // A printer that has gone since: the default one, else the first.
    if (!pick && !request.printers.empty()) pick = &request.printers.front();
    // Only an empty printer list with a non-empty selection reaches this and stays on saving as
    // PDF.
    if (!pick) return choice;
    choice.outcome = PrinterChoice::kPrinter;
    choice.printer = pick->name;
    return choice;
}

std::vector<std::string> DesktopPrinterDialog::ZenityArguments(const std::string& program,
                                                               const PrinterChoiceRequest& request)
{
    // The radio column has no title, the key column is hidden, and printing column 2 makes zenity
    // answer with the key rather than the label.
    std::vector<std::string> argv{program,         "--list",         "--radiolist",     "--title=Print",
                                  "--text=Print on:", "--column=",      "--column=Key",    "--column=Printer",
                                  "--hide-column=2",  "--print-column=2", "--hide-header"};
    for (const Row& row : Rows(request)) {
        argv.emplace_back(row.selected ? "TRUE" : "FALSE");
        argv.push_back(row.key);
        argv.push_back(row.label);
    }
    return argv;
}

std::vector<std::string> DesktopPrinterDialog::KdialogArguments(const std::string& program,
                                                                const PrinterChoiceRequest& request)
{
    // kdialog's radiolist takes key, label and on/off per row and prints the chosen key.
    std::vector<std::string> argv{program, "--title", "Print", "--radiolist", "Print on:"};
    for (const Row& row : Rows(request)) {
        argv.push_back(row.key);
        argv.push_back(row.label);
        argv.emplace_back(row.selected ? "on" : "off");
    }
    return argv;
}

PrinterChoice DesktopPrinterDialog::Answer(const PrinterChoiceRequest& request, int32_t exitCode, std::string output)
{
    PrinterChoice choice;
    // A non-zero exit, such as closing or cancelling the list, stays cancelled.
    if (exitCode != 0) return choice;
    output = Trimmed(std::move(output));
    if (output == kPdfKey) {
        choice.outcome = PrinterChoice::kSaveAsPdf;
        return choice;
    }
    // An output matching no key leaves the choice cancelled.
    for (size_t i = 0; i < request.printers.size(); ++i) {
        if (output == KeyOf(i)) {
            choice.outcome = PrinterChoice::kPrinter;
            choice.printer = request.printers[i].name;
        }
    }
    return choice;
}

PrinterChoice DesktopPrinterDialog::Run(const PrinterChoiceRequest& request)
{
    const std::string search = ProgramSearchPath(searchPath);
    std::vector<std::string> argv;
    // zenity is preferred; kdialog is tried only when zenity is not found.
    if (std::string zenity = DesktopFileDialogs::FindProgram("zenity", search); !zenity.empty())
        argv = ZenityArguments(zenity, request);
    else if (std::string kdialog = DesktopFileDialogs::FindProgram("kdialog", search); !kdialog.empty())
        argv = KdialogArguments(kdialog, request);
    else
        return Preselected(request);
    const ProgramRun run = RunProgram(argv);
    // A program that could not be run counts as cancelled rather than falling back to the
    // preselection.
    if (run.error != 0) return PrinterChoice{};
    return Answer(request, run.exitCode, run.output);
}

} // namespace platform
