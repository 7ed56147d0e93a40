// Exporting the painting as a picture file: a real export over an existing file, the file type taken
// from the name, the save dialog and its cancel, and failures that must keep the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/canvas/CCanvas.h"
#include "app/document/gImageExport.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "framework/platform/FileDialogs.h"
#include "tests/support/CanvasMessageKit.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceBytes.h"

namespace {

using platform::FileDialogAnswer;

// A canvas whose export writes a fixed text and then answers as told.
class ExportingCanvas : public CCanvas {
public:
    // Records the file type it was asked for, writes the eight bytes of "exported" to the stream,
    // and returns the stream's error if the write fails, else the answer the test set in result. A
    // failing answer still comes after the bytes are written, so a case that expects "old" shows
    // that those bytes never reached the target.
    int32_t Export(gCStream* stream, int32_t fileTypeId) override
    {
        types.push_back(fileTypeId);
        static constexpr char kData[] = "exported";
        // sizeof counts the closing NUL, so subtracting one writes exactly "exported", the text
        // the cases compare with Read.
        if (int32_t rc = stream->WriteBytes(kData, sizeof kData - 1)) return rc;
        return result;
    }
    int32_t result = 0;
    // Each type id Export was called with, in order. Tests clear it before a call and expect one
    // entry, or none when the export must not start.
    std::vector<int32_t> types;
};

class ImageExport : public imagefiles::ImageFiles {
protected:
    std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
    static gCFRef Ref(const std::string& path) { return gCFRef(gCString::FromUtf8(path)); }
    // A file that cannot be opened reads as an empty string, because the stream iterators then
    // meet at once.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The names in the folder: a temporary file left behind would show here.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename());
        return names;
    }
    // A failed lookup is recorded by EXPECT_EQ, but the function still returns whatever id the
    // type holds.
    static int32_t TypeOf(const char16_t* name)
    {
        gCFileType type;
        EXPECT_EQ(gFindFileTypeByName(gCString(name), &type), 0);
        return type.id;
    }

    tztest::TempDir dir{"export"};
    platform::ScriptedFileDialogs dialogs;
    // Members are built in declaration order, so dialogs exists before scope installs it as the
    // file dialog service and outlives it at teardown.
    platform::ScopedService<platform::FileDialogs> scope{dialogs};
    ExportingCanvas canvas;
};

TEST_F(ImageExport, ExportReplacesAnExistingFile)
{
    testsupport::CanvasMessageKit kit{16, 12};
    const std::string path = dir.Put("painting.png", {'o', 'l', 'd'});
    const gCFRef target = Ref(path);
    ASSERT_EQ(ExportImageFile(&kit.canvas, &target), 0);

    gCFile file;
    ASSERT_EQ(file.Open(&target, gCFile::kAccessRead), 0);
    CImage saved;
    // Decoding the file back at 16 x 12 shows the canvas replaced the three bytes "old" rather
    // than being appended to them.
    ASSERT_EQ(gLoadImage(&file, &saved, nullptr), 0);
    EXPECT_EQ(saved.width, 16);
    EXPECT_EQ(saved.height, 12);
    // Only the target's name is in the folder, so no temporary file was left behind.
    EXPECT_EQ(Names(), std::vector<std::string>{"painting.png"});
}

TEST_F(ImageExport, TheTypeComesFromTheNameAndAFailedExportKeepsTheOldFile)
{
    struct Case {
        const char* name;
        int32_t exportResult;
        int32_t result;
        std::string contents;
    };
    // The .bmp and .jpg cases succeed, while the .png and .tif cases return the canvas's own
    // failure code unchanged and keep the old contents.
    const Case cases[] = {
        {"picture.bmp", 0, 0, "exported"},
        {"picture.jpg", 0, 0, "exported"},
        {"picture.png", kResultReadWriteFailed, kResultReadWriteFailed, "old"},
        {"picture.tif", kResultNoMemory, kResultNoMemory, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Put(c.name, {'o', 'l', 'd'});
        const gCFRef target = Ref(path);
        canvas.result = c.exportResult;
        canvas.types.clear();
        EXPECT_EQ(ExportImageFile(&canvas, &target), c.result);
        EXPECT_EQ(canvas.types, std::vector<int32_t>{target.GetFileType()});
        EXPECT_EQ(Read(path), c.contents);
        // Removing the file leaves the folder empty, so the next check proves nothing else was
        // written beside it.
        std::filesystem::remove(path);
        EXPECT_TRUE(Names().empty());
    }
    // A call that is given a target path never opens the save dialog.
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(ImageExport, WithoutAPathTheSaveDialogAsksAndCancelWritesNothing)
{
    // The script has no answer queued, so the dialog counts as cancelled: the call returns 0 and
    // Export is never reached.
    EXPECT_EQ(ExportImageFile(&canvas, nullptr), 0); // the script has no answer: cancelled
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, platform::FileDialogRequest::kSave);
    bool offersPng = false;
    for (const platform::FileFilter& filter : dialogs.requests[0].filters)
        offersPng = offersPng || filter.pattern.find("*.png") != std::string::npos;
    EXPECT_TRUE(offersPng);
    EXPECT_TRUE(canvas.types.empty());

    const std::string chosen = Path("chosen.png");
    FileDialogAnswer answer;
    answer.outcome = FileDialogAnswer::kChosen;
    answer.path = chosen;
    answer.filterIndex = 1;
    // The offset points just past the dot: for "/tmp/x/chosen.png", 17 characters long, it is 14,
    // the start of "png".
    answer.extensionOffset = int32_t(chosen.size()) - 3;
    dialogs.answers.push_back(answer);
    EXPECT_EQ(ExportImageFile(&canvas, nullptr), 0);
    EXPECT_EQ(canvas.types, std::vector<int32_t>{TypeOf(u"PNG")});
    EXPECT_EQ(Read(chosen), "exported");
}

TEST_F(ImageExport, AFileThatCannotBeMadeIsReportedBeforeExporting)
{
    // The folder "missing" does not exist, so the file cannot be created and the failure comes
    // before Export runs.
    const gCFRef target = Ref(Path("missing/picture.png"));
    EXPECT_EQ(ExportImageFile(&canvas, &target), kResultOpenFailed);
    EXPECT_TRUE(canvas.types.empty());
}

} // namespace
