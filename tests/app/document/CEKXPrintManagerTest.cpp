// The print manager: where the picture lands on the page, and a job's road through the printer
// dialog, the printer or the PDF file dialog.
#include "app/document/CEKXPrintManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/PrintJob.h"
#include "tests/support/DocumentPdf.h"
#include "tests/support/ResourceBytes.h"

using platform::FileDialogAnswer;
using platform::PrinterChoice;

namespace {

TEST(CEKXPrintManagerPlace, ScaleByPrinterOverPaintingDpiThenFitAndCentre)
{
    struct Case {
        const char* what;
        int32_t dpiX, dpiY;
        float paintingDpi;
        int32_t pageW, pageH, imageW, imageH;
        CPrintPlacement expected;
    };
    const Case cases[] = {
        // 600 / 72 = 8.33: 100 x 50 becomes 833 x 416, centred on A4 at 600 dpi.
        {"small 72-dpi painting", 600, 600, 72.0f, 4960, 7016, 100, 50, {2064, 3300, 833, 416}},
        // 800 x 600 at 8.33 would be 6666 wide: the width is fitted to 90 % of 4960.
        {"72 dpi, 800 x 600", 600, 600, 72.0f, 4960, 7016, 800, 600, {248, 1834, 4464, 3348}},
        // Half its pixel size, not twice.
        {"1200 dpi on 600 dpi", 600, 600, 1200.0f, 4960, 7016, 2400, 1800, {1880, 3058, 1200, 900}},
        {"same dpi", 300, 300, 300.0f, 2480, 3508, 1000, 500, {740, 1504, 1000, 500}},
        // Taller than the page: exactly 90 % of its height.
        {"tall", 300, 300, 300.0f, 2480, 3508, 1000, 10000, {1083, 176, 315, 3157}},
        // Fitted to the width first, then still too tall: fitted to the height.
        {"both too large", 300, 300, 300.0f, 1000, 1000, 4000, 8000, {275, 50, 450, 900}},
        // Unequal printer resolutions scale each direction by its own.
        {"600 x 300 dpi printer", 600, 300, 300.0f, 5100, 3300, 100, 100, {2450, 1600, 200, 100}},
        // Odd sizes centre with divisions toward zero.
        {"odd", 300, 300, 300.0f, 11, 11, 3, 3, {4, 4, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEKXPrintManager::Place(c.dpiX, c.dpiY, c.paintingDpi, c.pageW, c.pageH, c.imageW, c.imageH), c.expected)
            << c.what;
}

// A print manager that keeps its error messages.
class RecordingPrintManager : public CEKXPrintManager {
public:
    std::vector<int32_t> errors;

protected:
    void ShowErrorMessage(int32_t code, const gCString&) override { errors.push_back(code); }
};

struct PrintJobs : ::testing::Test {
    platform::FakePrinters printers;
    platform::ScopedService<platform::Printers> printerScope{printers};
    platform::ScriptedPrinterDialog printerDialog;
    platform::ScopedService<platform::PrinterDialog> dialogScope{printerDialog};
    platform::ScriptedFileDialogs fileDialogs;
    platform::ScopedService<platform::FileDialogs> fileScope{fileDialogs};
    tztest::TempDir dir{"print"};
    RecordingPrintManager manager;
    CImage image{40, 20};

    void SetUp() override
    {
        ASSERT_EQ(manager.Initialise(), 0);
        manager.resolution = 150.0f;
        CImNav(&image, nullptr).Fill(0xFF336699u);
        printers.printers = {{"office", "Office", false}, {"photo", "Photo", true}};
        // Letter at 600 dpi: 612 x 792 points.
        printers.pages["office"] = platform::PrintPage{600, 600, 5100, 6600, false};
    }
    static FileDialogAnswer Chosen(const std::string& path)
    {
        FileDialogAnswer answer;
        answer.outcome = FileDialogAnswer::kChosen;
        answer.path = path;
        answer.filterIndex = 1;
        answer.extensionOffset = int32_t(path.size()) - 3;
        return answer;
    }
    static std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PrintJobs, TheChosenPrinterGetsThePageAndIsOfferedNextTime)
{
    printerDialog.answers.push_back(PrinterChoice{PrinterChoice::kPrinter, "office"});
    EXPECT_EQ(manager.Print(u"Rose", &image, 1), 0);
    ASSERT_EQ(printerDialog.requests.size(), 1u);
    EXPECT_EQ(printerDialog.requests[0].printers, printers.printers);
    EXPECT_EQ(printerDialog.requests[0].selected, "photo"); // the default printer first
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0].printer, "office");
    EXPECT_EQ(printers.jobs[0].title, "Rose");
    const tztest::PdfFacts facts = tztest::ReadPdf(printers.jobs[0].pdf);
    EXPECT_TRUE(facts.isPdf);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_DOUBLE_EQ(facts.mediaWidth, 612.0);
    EXPECT_DOUBLE_EQ(facts.mediaHeight, 792.0);
    EXPECT_EQ(facts.imageWidth, 40);
    EXPECT_EQ(facts.imageHeight, 20);
    // 150 dpi on 600 dpi: 160 x 80 device pixels, 19.2 x 9.6 points, centred.
    EXPECT_NE(facts.drawing.find("19.2 0 0 -9.6 296.4 400.8 cm"), std::string::npos) << facts.drawing;
    EXPECT_TRUE(fileDialogs.requests.empty());

    // The next job offers the printer chosen last; cancelling it prints nothing.
    EXPECT_EQ(manager.Print(u"Rose", &image, 1), 0);
    ASSERT_EQ(printerDialog.requests.size(), 2u);
    EXPECT_EQ(printerDialog.requests[1].selected, "office");
    EXPECT_EQ(printers.jobs.size(), 1u);
    EXPECT_TRUE(fileDialogs.requests.empty());
    EXPECT_TRUE(manager.errors.empty());
}

TEST_F(PrintJobs, WithoutDialogTheDefaultPrinterPrints)
{
    EXPECT_EQ(manager.Print(u"Rose", &image, 0), 0);
    EXPECT_TRUE(printerDialog.requests.empty());
    ASSERT_EQ(printers.jobs.size(), 1u);
    EXPECT_EQ(printers.jobs[0].printer, "photo");
    // A printer that tells nothing prints on the default sheet, A4.
    const tztest::PdfFacts facts = tztest::ReadPdf(printers.jobs[0].pdf);
    EXPECT_DOUBLE_EQ(facts.mediaWidth, 595.2);
    EXPECT_DOUBLE_EQ(facts.mediaHeight, 841.92);
}

TEST_F(PrintJobs, SavingAsPdfAsksForTheFileAndKeepsTheChoice)
{
    const std::string path = (dir.Path() / "rose.pdf").string();
    printerDialog.answers.push_back(PrinterChoice{PrinterChoice::kSaveAsPdf, ""});
    fileDialogs.answers.push_back(Chosen(path));
    EXPECT_EQ(manager.Print(u"Rose", &image, 1), 0);
    ASSERT_EQ(fileDialogs.requests.size(), 1u);
    EXPECT_EQ(fileDialogs.requests[0].kind, platform::FileDialogRequest::kSave);
    EXPECT_EQ(fileDialogs.requests[0].initialFile, "Rose.pdf");
    EXPECT_EQ(fileDialogs.requests[0].filters.at(0).pattern, "*.pdf");
    EXPECT_TRUE(printers.jobs.empty());
    const tztest::PdfFacts facts = tztest::ReadPdf(FileBytes(path));
    EXPECT_TRUE(facts.isPdf);
    EXPECT_EQ(facts.pages, 1);
    EXPECT_EQ(facts.imageWidth, 40);

    // Next time the file is offered first; a cancelled file dialog writes nothing and says nothing.
    std::filesystem::remove(path);
    printerDialog.answers.push_back(PrinterChoice{PrinterChoice::kSaveAsPdf, ""});
    EXPECT_EQ(manager.Print(u"Rose", &image, 1), 0);
    EXPECT_EQ(printerDialog.requests.at(1).selected, "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(manager.errors.empty());
}

TEST_F(PrintJobs, WithoutPrintersThePageBecomesAPdfFile)
{
    printers.printers.clear();
    const std::string path = (dir.Path() / "page.pdf").string();
    for (int32_t showDialog : {1, 0}) {
        fileDialogs.answers.push_back(Chosen(path));
        EXPECT_EQ(manager.Print(u"%%%", &image, showDialog), 0);
        EXPECT_TRUE(printerDialog.requests.empty()); // nothing to choose from
        EXPECT_EQ(fileDialogs.requests.back().initialFile, ""); // an unnamed painting suggests no name
        const tztest::PdfFacts facts = tztest::ReadPdf(FileBytes(path));
        EXPECT_EQ(facts.pages, 1) << showDialog;
        EXPECT_DOUBLE_EQ(facts.mediaWidth, 595.2);
        std::filesystem::remove(path);
    }
}

TEST_F(PrintJobs, AFileThatCannotBeWrittenIsReported)
{
    printers.printers.clear();
    fileDialogs.answers.push_back(Chosen((dir.Path() / "missing" / "page.pdf").string()));
    EXPECT_EQ(manager.Print(u"Rose", &image, 1), 0);
    ASSERT_EQ(manager.errors.size(), 1u);
    EXPECT_NE(manager.errors[0], 0);
}

} // namespace
