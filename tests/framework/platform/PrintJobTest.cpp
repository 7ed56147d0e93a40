// Printing: paper sizes and resolutions as printers name them, the PDF page, the printer list dialog
// (argument vectors, answers, real runs of fake programs) and the print server.
#include "framework/platform/PrintJob.h"

#include <gtest/gtest.h>

#include "tests/support/DocumentPdf.h"
#include "tests/support/FakeProgram.h"

using platform::DesktopPrinterDialog;
using platform::PrinterChoice;
using platform::PrinterChoiceRequest;
using platform::PrinterInfo;
using platform::PrintPage;
using platform::PrintPicture;
using platform::PrintPlacement;

namespace {

// The request both dialog tests share: "office" is described as "Office Laser" and is not the
// default, while "photo" has no description and is the default. `selected` names the last choice;
// the tests use "gone" for a printer no longer listed and "" for the file.
PrinterChoiceRequest TwoPrinters(const std::string& selected)
{
    PrinterChoiceRequest request;
    request.printers = {{"office", "Office Laser", false}, {"photo", "", true}};
    request.selected = selected;
    return request;
}

// A default-built PrinterChoice is what Preselected, Answer and Run give for a cancelled dialog,
// so kCancel compares equal to it.
PrinterChoice Printer(const std::string& name) { return PrinterChoice{PrinterChoice::kPrinter, name}; }
const PrinterChoice kPdf{PrinterChoice::kSaveAsPdf, ""};
const PrinterChoice kCancel{};

} // namespace

// Media sizes come back in hundredths of a millimetre: 8.5 in is 215.9 mm, so 21590. A name
// without sizes ("iso_a4"), with a zero side, or with a side too large to hold is refused.
TEST(PrintPages, MediaNamesAndResolutions)
{
    struct Media {
        const char* name;
        bool known;
        int32_t width;
        int32_t height;
    };
    const Media media[] = {
        {"iso_a4_210x297mm", true, 21000, 29700}, {"na_letter_8.5x11in", true, 21590, 27940},
        {"A4", true, 21000, 29700},               {"letter", true, 21590, 27940},
        {"na_legal_8.5x14in", true, 21590, 35560}, {"custom_10x15mm", true, 1000, 1500},
        {"roll_max_36x1x", false, 0, 0},          {"iso_a4", false, 0, 0},
        {"x_0x297mm", false, 0, 0},               {"x_1e9x1e9in", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Media& m : media) {
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_EQ(platform::MediaSize(m.name, &w, &h), m.known) << m.name;
        if (m.known) {
            EXPECT_EQ((std::pair{w, h}), (std::pair{m.width, m.height})) << m.name;
        }
    }

    // 118 dots per cm is 118 × 2.54 = 299.72 dpi, which rounds to 300; a number without a unit,
    // zero, or a unit alone is refused.
    struct Resolution {
        const char* text;
        bool known;
        int32_t x;
        int32_t y;
    };
    const Resolution resolutions[] = {{"600dpi", true, 600, 600}, {"600x1200dpi", true, 600, 1200},
                                      {"118dpcm", true, 300, 300}, {"600", false, 0, 0},
                                      {"0dpi", false, 0, 0},       {"dpi", false, 0, 0}};
    for (const Resolution& r : resolutions) {
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(platform::ParseResolution(r.text, &x, &y), r.known) << r.text;
        if (r.known) {
            EXPECT_EQ((std::pair{x, y}), (std::pair{r.x, r.y})) << r.text;
        }
    }

    // The default sheet: A4 at 300 dpi; Letter at 600 x 300 dpi.
    EXPECT_EQ(platform::DefaultPrintPage(), (PrintPage{300, 300, 2480, 3508, false}));
    // PrintPage holds x dpi, y dpi, width and height in device pixels, and the guessed flag. For
    // Letter, 8.5 in × 600 = 5100 and 11 in × 300 = 3300. For the A4 default, 210 / 25.4 × 300 =
    // 2480.3 → 2480 and 297 / 25.4 × 300 = 3507.9 → 3508.
    PrintPage letter;
    ASSERT_TRUE(platform::PageOfSize(21590, 27940, 600, 300, &letter));
    EXPECT_EQ(letter, (PrintPage{600, 300, 5100, 3300, false}));
    // A zero paper side or a zero resolution yields no page.
    EXPECT_FALSE(platform::PageOfSize(0, 27940, 600, 600, &letter));
    EXPECT_FALSE(platform::PageOfSize(21590, 27940, 0, 600, &letter));
}

TEST(PrintPdf, OnePageOfThePagesSizeWithThePictureWhereItWasPlaced)
{
    // A picture with padded rows (so it is copied), its top row red and the rest blue.
    const int32_t w = 5;
    const int32_t h = 3;
    // A stride of 8 pixels against a width of 5 leaves three padding pixels per row. The last
    // PrintPicture field is that stride in bytes, 32.
    const int32_t stride = 8;
    std::vector<uint32_t> pixels(size_t(stride) * h, 0xFF0000FFu);
    // Pixels read as 0xAARRGGBB: 0x00FF0000 is red, 0xFF0000FF is blue, as the RGB checks below
    // confirm.
    for (int32_t x = 0; x < w; ++x) pixels[size_t(x)] = 0x00FF0000u; // alpha 0 still prints
    const PrintPicture picture{pixels.data(), w, h, stride * 4};
    const PrintPage page{600, 300, 5100, 3300, false}; // Letter at 600 x 300 dpi
    std::vector<uint8_t> pdf;
    // The placement is x, y, width, height in device pixels. 600 px at 600 dpi and 300 px at 300
    // dpi are both one inch, which gives the 72-point offsets checked below. A result of 0 means
    // success.
    ASSERT_EQ(platform::RenderPdfPage(page, picture, PrintPlacement{600, 300, 1200, 600}, "Rose", &pdf), 0);

    const tztest::PdfFacts facts = tztest::ReadPdf(pdf);
    EXPECT_TRUE(facts.isPdf);
    EXPECT_EQ(facts.pages, 1);
    // The media box is the page in points: 5100 / 600 × 72 = 612 and 3300 / 300 × 72 = 792.
    EXPECT_DOUBLE_EQ(facts.mediaWidth, 612.0);
    EXPECT_DOUBLE_EQ(facts.mediaHeight, 792.0);
    ASSERT_EQ(facts.imageWidth, w);
    ASSERT_EQ(facts.imageHeight, h);
    // The image is stored as RGB, three bytes per pixel; alpha is dropped and the padding is not
    // copied.
    ASSERT_EQ(facts.imagePixels.size(), size_t(w * h * 3));
    EXPECT_EQ(std::vector<uint8_t>(facts.imagePixels.begin(), facts.imagePixels.begin() + 3),
              (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(facts.imagePixels.end() - 3, facts.imagePixels.end()),
              (std::vector<uint8_t>{0, 0, 255}));
    // In points, on the sheet seen from its top: 1200 x 600 device pixels at 600 x 300 dpi are
    // 144 x 144, the top left corner at (72, 72), so the bottom edge at 216.
    EXPECT_NE(facts.drawing.find("144 0 0 -144 72 216 cm"), std::string::npos) << facts.drawing;
    // The title passed in appears in the file as a PDF string.
    EXPECT_NE(std::string(pdf.begin(), pdf.end()).find("(Rose)"), std::string::npos);
}

TEST(PrintPdf, RefusesAnEmptyPictureOrPage)
{
    const uint32_t pixel = 0;
    std::vector<uint8_t> pdf;
    const PrintPage page = platform::DefaultPrintPage();
    const PrintPlacement place{0, 0, 10, 10};
    // Every refusal returns 6 and leaves the output vector untouched, as the final check shows.
    EXPECT_EQ(platform::RenderPdfPage(page, PrintPicture{nullptr, 1, 1, 4}, place, "", &pdf), 6);
    EXPECT_EQ(platform::RenderPdfPage(page, PrintPicture{&pixel, 1, 0, 4}, place, "", &pdf), 6);
    EXPECT_EQ(platform::RenderPdfPage(page, PrintPicture{&pixel, 2, 1, 4}, place, "", &pdf), 6); // rows too short
    // A page with zero width is refused just as an empty picture is.
    EXPECT_EQ(platform::RenderPdfPage(PrintPage{300, 300, 0, 10, false}, PrintPicture{&pixel, 1, 1, 4}, place, "", &pdf),
              6);
    EXPECT_TRUE(pdf.empty());
}

TEST(PrinterDialogArguments, ZenityAndKdialogListThePrintersAndTheFile)
{
    const PrinterChoiceRequest request = TwoPrinters("office");
    // Zenity gets a hidden key column that it prints back. Each row is the selected flag, a
    // 1-based key, and the description, or the name when there is no description; the file is the
    // last row under key "pdf".
    const std::vector<std::string> zenity{
        "/bin/zenity",     "--list",           "--radiolist",   "--title=Print", "--text=Print on:",
        "--column=",       "--column=Key",     "--column=Printer", "--hide-column=2", "--print-column=2",
        "--hide-header",   "TRUE",             "1",             "Office Laser",  "FALSE",
        "2",               "photo",            "FALSE",         "pdf",           "Save as PDF\u2026"};
    EXPECT_EQ(DesktopPrinterDialog::ZenityArguments("/bin/zenity", request), zenity);
    // kdialog rows are key, text, and on/off; "photo" is on because it is the selection.
    const std::vector<std::string> kdialog{"k",     "--title", "Print", "--radiolist", "Print on:",
                                           "1",     "Office Laser", "off",  "2",   "photo",
                                           "on",    "pdf",     "Save as PDF\u2026", "off"};
    EXPECT_EQ(DesktopPrinterDialog::KdialogArguments("k", TwoPrinters("photo")), kdialog);

    // A description is one row's text and never an option.
    PrinterChoiceRequest odd;
    odd.printers = {{"p", "--help\nme|now", false}};
    // Element 13 is the first row's text: the newline and the bar become spaces, and a leading
    // space keeps it from starting with "--".
    EXPECT_EQ(DesktopPrinterDialog::ZenityArguments("z", odd).at(13), " --help me now");
}

TEST(PrinterDialogArguments, FirstSelectionAndAnswers)
{
    struct First {
        PrinterChoiceRequest request;
        PrinterChoice expected;
    };
    PrinterChoiceRequest none;
    none.selected = "office";
    PrinterChoiceRequest noDefault = TwoPrinters("gone");
    // With no printer marked as default, the fallback is the first printer listed.
    noDefault.printers[1].isDefault = false;
    const First firsts[] = {
        {TwoPrinters("office"), Printer("office")}, // the last choice
        {TwoPrinters("gone"), Printer("photo")},    // a printer removed since: the default one
        {noDefault, Printer("office")},             // ... or the first
        {TwoPrinters(""), kPdf},                    // the file was the last choice
        {none, kPdf},                               // no printers at all
    };
    for (const First& f : firsts) EXPECT_EQ(DesktopPrinterDialog::Preselected(f.request), f.expected) << f.request.selected;

    struct Reply {
        int32_t exitCode;
        const char* output;
        PrinterChoice expected;
    };
    // Only exit code 0 with a listed key ("1", "2" or "pdf", with or without a newline) is a
    // choice. A failing exit, an empty answer, an unknown key, or a printer's name instead of its
    // key all mean cancel.
    const Reply replies[] = {{0, "2\n", Printer("photo")}, {0, "1", Printer("office")}, {0, "pdf\n", kPdf},
                             {1, "", kCancel},               {0, "", kCancel},         {0, "3\n", kCancel},
                             {255, "1\n", kCancel},          {0, "photo\n", kCancel}};
    for (const Reply& r : replies)
        EXPECT_EQ(DesktopPrinterDialog::Answer(TwoPrinters(""), r.exitCode, r.output), r.expected) << r.output;
}

TEST(PrinterDialogRuns, TheProgramOnTheSearchPathOrTheFirstSelection)
{
    tztest::TempDir dir("printdialog");
    DesktopPrinterDialog dialog;
    // The search path is only the temporary folder, so the machine's real dialog programs are
    // never found.
    dialog.searchPath = dir.Path().string();
    // Without a dialog program the first selection is taken as it stands.
    EXPECT_EQ(dialog.Run(TwoPrinters("office")), Printer("office"));

    tztest::FakeProgram kdialog(dir, "kdialog", "pdf\n", 0);
    EXPECT_EQ(dialog.Run(TwoPrinters("office")), kPdf);
    // The fake records its arguments without the program name, so "Print on:" is at 3, not 4.
    EXPECT_EQ(kdialog.Arguments().at(3), "Print on:");

    tztest::FakeProgram zenity(dir, "zenity", "2\n", 0);
    // With both programs present, zenity is the one run: the answer "2" comes from it, not from
    // kdialog's "pdf".
    EXPECT_EQ(dialog.Run(TwoPrinters("office")), Printer("photo"));
    const std::vector<std::string> args = zenity.Arguments();
    const std::vector<std::string> expected =
        DesktopPrinterDialog::ZenityArguments("zenity", TwoPrinters("office"));
    EXPECT_EQ(args, std::vector<std::string>(expected.begin() + 1, expected.end()));
}

TEST(CupsPrinters, ASubmitToAMissingPrinterFails)
{
    // Without a print server the test is skipped.
    if (!platform::CupsPrinters::ServerAnswers()) GTEST_SKIP() << "no print server answers";
    tztest::TempDir dir("cups");
    const std::string path = dir.Put("page.pdf", tztest::Bytes{'%', 'P', 'D', 'F'});
    platform::CupsPrinters printers;
    // A submit to a printer that does not exist returns 1.
    EXPECT_EQ(printers.Submit("tintora-no-such-printer", path, "t"), 1);
    // The page of an unknown printer is the guessed default.
    PrintPage guessed = platform::DefaultPrintPage();
    guessed.guessed = true;
    // An unknown printer's page is the default page with `guessed` set, never a failure.
    EXPECT_EQ(printers.PageOf("tintora-no-such-printer"), guessed);
}
