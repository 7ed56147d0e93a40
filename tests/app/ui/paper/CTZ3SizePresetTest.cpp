/*
 * Checks the size preset's file format and its save and load paths against a temporary folder.
 * Test files are built by hand: a UTF-16 header line, then chunks of a 4-byte id, an 8-byte size
 * and a 4-byte value. Because the size field is written apart from the value, sizes that disagree
 * with the data can be written. The fixture installs the preset texts, a fake shell whose app-data
 * folder lies in the temporary folder, and scripted file dialogs. Each PromptForName call takes
 * the next queued dialog answer, and any error box it raises lands in app.errors.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "app/ui/paper/CTZ3SizePreset.h"
#include "app/ui/paper/gSizeUnits.h"
#include "app/document/gUserSupportFolder.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/FileDialogs.h"
#include "framework/platform/Shell.h"
#include "tests/app/ui/backdrop/BackdropReportKit.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"

namespace {

using tztest::Bytes;

// The header without its version digits; a save adds the version after it, and the reader also
// accepts other digits such as 27.
constexpr char16_t kHeader[] = u"Tintora Size Preset v";

// Writes the lowest byte first: a size of 4 becomes 04 followed by seven zero bytes.
void PutU64(Bytes& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One chunk as 16 bytes: id, size, value. The size is written as given rather than taken from the
// value, so a chunk can claim 0, 2, 30 or 4000 bytes while 4 follow.
void PutChunk(Bytes& out, uint32_t id, uint64_t size, uint32_t payload)
{
    tztest::PutU32(out, id);
    PutU64(out, size);
    tztest::PutU32(out, payload);
}

// The float's bit pattern, so any value, NaN included, reaches the file unchanged.
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

struct Chunk {
    uint32_t id;
    uint64_t size;
    uint32_t payload;
};

// Puts the header line, then the chunks in the order listed, with no checks, so malformed files
// are as easy to make as good ones.
Bytes File(std::u16string_view headerLine, std::initializer_list<Chunk> chunks)
{
    Bytes out;
    tztest::PutLine(out, headerLine);
    for (const Chunk& c : chunks) PutChunk(out, c.id, c.size, c.payload);
    return out;
}

// The four chunks of the preset the first test saves, 8.5 by 11 at 150 in unit 1, each with its
// true size of 4.
const Chunk kWidth{CTZ3SizePreset::kChunkWidth, 4, Bits(8.5f)};
const Chunk kHeight{CTZ3SizePreset::kChunkHeight, 4, Bits(11.0f)};
const Chunk kResolution{CTZ3SizePreset::kChunkResolution, 4, Bits(150.0f)};
const Chunk kUnit{CTZ3SizePreset::kChunkUnit, 4, 1};

// The whole file as bytes for an exact comparison; a file that cannot be opened reads as empty.
Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Bytes(text.begin(), text.end());
}

// The save dialog's answer for a chosen file that has its extension.
platform::FileDialogAnswer Chosen(const std::filesystem::path& file)
{
    const std::string text = file.string();
    // The fifth field is the index just past the last dot, which for a path ending in
    // Letter.tzsize is the first letter of the extension. With no dot, rfind gives npos and adding
    // 1 wraps to 0.
    return {platform::FileDialogAnswer::kChosen, 0, text, 1, int32_t(text.rfind('.') + 1)};
}

// Each test gets its own temporary folder. The scoped services are declared after the objects they
// install, so they are removed before those objects are destroyed.
class SizePreset : public testing::Test {
protected:
    SizePreset()
    {
        // The header text comes from the app's texts, so the written header is exactly kHeader
        // followed by the version.
        tztest::SetAppText(app, kTextSizePresetHeader, gCString(kHeader));
        tztest::SetAppText(app, kTextSizePresetFolder, gCString(u"Size Presets"));
        tztest::SetAppText(app, kTextSizePresetExtension, gCString(u".tzsize"));
        tztest::SetAppText(app, kTextSizePresetType, gCString(u"Size preset"));
        tztest::SetAppText(app, kTextSizePresetNotSaved, gCString(u"The size could not be saved."));
        // The trailing slash marks a folder; the user's preset folder is made below it, where
        // UserFolder expects it.
        shell.appDataFolder = (folder.Path() / "data").string() + "/";
        std::filesystem::create_directories(shell.appDataFolder);
    }

    // Reads bytes put in a file named "Letter.tzsize" into preset.
    int32_t ReadBytes(const Bytes& bytes, CTZ3SizePreset* preset)
    {
        // The file is always named Letter, so every read case can check that the preset's name
        // comes from the file name.
        gCFRef path(gCString::FromUtf8(folder.Put("Letter.tzsize", bytes)));
        return preset->Read(&path);
    }

    std::filesystem::path UserFolder() const { return folder.Path() / "data" / "Quillmoor Labs" / "Tintora 2" / "Size Presets"; }

    tztest::TempDir folder{"size_preset"};
    tztest::ShellServices services;
    platform::FakeShell shell;
    platform::ScopedService<platform::Shell> shellScope{shell};
    platform::ScriptedFileDialogs dialogs;
    platform::ScopedService<platform::FileDialogs> dialogScope{dialogs};
    tztest::ReportingApp app;
};

TEST_F(SizePreset, WritesTheHeaderLineAndFourChunksAndReadsThemBack)
{
    CTZ3SizePreset preset;
    preset.width = 8.5f;
    preset.height = 11.0f;
    preset.resolution = 150.0f;
    preset.unit = 1;
    // One queued answer for the one save dialog this call opens.
    dialogs.answers.push_back(Chosen(folder.Path() / "Letter.tzsize"));
    // Success is returned whatever happens to the save; failures show only as entries in
    // app.errors, checked next.
    EXPECT_EQ(preset.PromptForName(), kResultSuccess);
    EXPECT_TRUE(app.errors.empty());

    // UTF-16LE header and version, CR LF, no byte-order mark or terminator; then the chunks in order.
    std::u16string line = kHeader;
    // Version 1 is what a save writes.
    line += u"1";
    EXPECT_EQ(ReadAll(folder.Path() / "Letter.tzsize"), File(line, {kWidth, kHeight, kResolution, kUnit}));

    // The dialog offered the user's preset folder, made on the way, and one file type.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));
    // No new-size name text is set in this fixture, so the dialog proposes New Size in the user
    // folder.
    EXPECT_EQ(std::filesystem::path(dialogs.requests[0].initialFile), UserFolder() / "New Size.tzsize");
    ASSERT_GE(dialogs.requests[0].filters.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filters[0].name, "Size preset");

    CTZ3SizePreset back;
    gCFRef path(gCString::FromUtf8((folder.Path() / "Letter.tzsize").string()));
    EXPECT_EQ(back.Read(&path), kResultSuccess);
    // The name is the file name without its extension.
    EXPECT_EQ(back.name.ToUtf8(), "Letter");
    EXPECT_EQ(back.width, 8.5f);
    EXPECT_EQ(back.height, 11.0f);
    EXPECT_EQ(back.resolution, 150.0f);
    EXPECT_EQ(back.unit, 1);
    EXPECT_TRUE(back.IsValid());
}

TEST_F(SizePreset, ReaderToleratesOrderAndStrangersAndRefusesBadFiles)
{
    // An id the reader does not know; the in-order case with it still succeeds, so it is stepped
    // over by its size.
    const Chunk unknown{0xFF00ABCD, 4, 99};
    // A width chunk that says it holds nothing.
    const Chunk empty{CTZ3SizePreset::kChunkWidth, 0, 0};
    // Claims more bytes than the whole file has.
    const Chunk beyond{0xFF00ABCD, 4000, 0};
    const Chunk overrun{0xFF00ABCD, 30, 0}; // within the file's length, beyond what is left of it
    // Says 2 bytes, fewer than a float needs.
    const Chunk shortWidth{CTZ3SizePreset::kChunkWidth, 2, Bits(3.0f)};
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t code;
        bool valid;
    };
    // Two good chunks, then 6 zero bytes, fewer than the 12 bytes of a next chunk's id and size,
    // so reading itself fails rather than finding a bad chunk.
    Bytes cutShort = File(u"Tintora Size Preset v1", {kWidth, kHeight});
    cutShort.resize(cutShort.size() + 6, 0);
    // Each case gives the bytes, the code Read must return (0 where the file is accepted) and
    // whether the preset is valid afterwards. Validity follows what was read, not the code: a
    // missing unit chunk reads cleanly but leaves the preset invalid, while an overrun after all
    // four chunks is refused yet leaves it valid.
    const Case cases[] = {
        {"in order", File(u"Tintora Size Preset v1", {kWidth, kHeight, kResolution, kUnit}), 0, true},
        {"other order and an unknown chunk",
         File(u"Tintora Size Preset v1", {kUnit, unknown, kResolution, kHeight, kWidth}), 0, true},
        {"other version digits", File(u"Tintora Size Preset v27", {kWidth, kHeight, kResolution, kUnit}), 0, true},
        {"blanks around the line", File(u"\t Tintora Size Preset v1 ", {kWidth, kHeight, kResolution, kUnit}), 0, true},
        {"no unit chunk", File(u"Tintora Size Preset v1", {kWidth, kHeight, kResolution}), 0, false},
        {"a character before the header", File(u"xTintora Size Preset v1", {kWidth}), kResultBadParameter, false},
        {"another header", File(u"Tintora Paper", {kWidth}), kResultBadParameter, false},
        {"a chunk of size 0", File(u"Tintora Size Preset v1", {kHeight, empty, kUnit}), kResultInvalidFile, false},
        {"a chunk beyond the file", File(u"Tintora Size Preset v1", {kWidth, beyond}), kResultInvalidFile, false},
        {"a chunk beyond what is left", File(u"Tintora Size Preset v1", {kWidth, kHeight, kResolution, kUnit, overrun}),
         kResultInvalidFile, true},
        {"a value shorter than 4 bytes", File(u"Tintora Size Preset v1", {shortWidth, kHeight}), kResultInvalidFile, false},
        {"a chunk header cut short", cutShort, kResultReadWriteFailed, false},
    };
    // A fresh preset per case, so values left by one case cannot make the next one valid.
    for (const Case& c : cases) {
        CTZ3SizePreset preset;
        EXPECT_EQ(ReadBytes(c.bytes, &preset), c.code) << c.what;
        EXPECT_EQ(preset.IsValid(), c.valid) << c.what;
        // The name comes from the file even when the file is refused.
        EXPECT_EQ(preset.name.ToUtf8(), "Letter") << c.what;
    }

    // What came before a bad chunk stays read.
    CTZ3SizePreset partial;
    // Height is read before the empty width chunk is met.
    EXPECT_EQ(ReadBytes(File(u"Tintora Size Preset v1", {kHeight, empty}), &partial), kResultInvalidFile);
    EXPECT_EQ(partial.height, 11.0f);
    // Width keeps its starting value of -1 because its chunk was refused.
    EXPECT_EQ(partial.width, -1.0f);

    CTZ3SizePreset missing;
    gCFRef nowhere(gCString::FromUtf8((folder.Path() / "none.tzsize").string()));
    // Only a failing result is checked, not which code.
    EXPECT_NE(missing.Read(&nowhere), kResultSuccess);
}

TEST_F(SizePreset, ValuesAreNotCheckedButConvertSafely)
{
    // A preset file may carry any number; sizes made from it saturate and NaN gives 0.
    CTZ3SizePreset preset;
    const Chunk huge{CTZ3SizePreset::kChunkWidth, 4, Bits(1e30f)};
    const Chunk nan{CTZ3SizePreset::kChunkHeight, 4, Bits(std::numeric_limits<float>::quiet_NaN())};
    const Chunk zero{CTZ3SizePreset::kChunkResolution, 4, Bits(0.0f)};
    const Chunk cm{CTZ3SizePreset::kChunkUnit, 4, 3};
    ASSERT_EQ(ReadBytes(File(u"Tintora Size Preset v1", {huge, nan, zero, cm}), &preset), kResultSuccess);
    // 1e30, NaN and 0 all pass, so IsValid does not judge the values themselves.
    EXPECT_TRUE(preset.IsValid());
    // 1e30 in unit 3 at 300 is far beyond INT32_MAX pixels and is held there.
    EXPECT_EQ(UnitsToPixels(preset.width, 300.0f, preset.unit), INT32_MAX);
    EXPECT_EQ(UnitsToPixels(preset.height, 300.0f, preset.unit), 0);
    // The resolution read from the file is 0, which gives 0 pixels.
    EXPECT_EQ(UnitsToPixels(preset.width, preset.resolution, preset.unit), 0);
}

TEST_F(SizePreset, SavingReportsFailuresButNotACancel)
{
    CTZ3SizePreset preset;
    preset.width = preset.height = 100.0f;
    preset.resolution = 72.0f;
    preset.unit = 0;

    // Cancelled: nothing said, nothing written.
    dialogs.answers.push_back({platform::FileDialogAnswer::kCancelled, 0, "", 0, 0});
    EXPECT_EQ(preset.PromptForName(), kResultSuccess);
    EXPECT_TRUE(app.errors.empty());

    // A dialog that fails, and a folder that cannot be written, are shown with the save-failure text.
    dialogs.answers.push_back({platform::FileDialogAnswer::kFailed, platform::FileDialogAnswer::kDialogFailure, "", 0, 0});
    // The call still returns success; the failure appears only in app.errors.
    EXPECT_EQ(preset.PromptForName(), kResultSuccess);
    // The chosen path's folder does not exist, so writing fails and that folder is not made for
    // it.
    dialogs.answers.push_back(Chosen(folder.Path() / "no such folder" / "A.tzsize"));
    EXPECT_EQ(preset.PromptForName(), kResultSuccess);
    ASSERT_EQ(app.errors.size(), 2u);
    // Both errors carry a failing code and the not-saved text set in the fixture.
    for (const auto& [code, detail] : app.errors) {
        EXPECT_NE(code, kResultSuccess);
        EXPECT_EQ(detail, "The size could not be saved.");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no such folder"));

    // No user folder can be had: shown, and no dialog runs.
    app.errors.clear();
    // With no app-data folder, the user folder cannot be found.
    shell.appDataFolder.clear();
    // Comparing the request count afterwards shows that no dialog was opened.
    const size_t asked = dialogs.requests.size();
    EXPECT_EQ(preset.PromptForName(), kResultSuccess);
    EXPECT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(dialogs.requests.size(), asked);
}

TEST_F(SizePreset, TheDefaultNameComesFromTheTextsAndStaysInTheFolder)
{
    CTZ3SizePreset preset;
    // Any values do here, since each case cancels and nothing is written.
    preset.width = preset.height = preset.resolution = 1.0f;
    preset.unit = 0;
    struct Case {
        std::u16string text;
        const char* file;
    };
    // A set text becomes the proposed name. The second text is not used and New Size is proposed
    // instead. The third keeps only its last part, so the proposal stays in the user folder.
    const Case cases[] = {
        {u"Custom", "Custom.tzsize"},
        {u"%%String Table Error", "New Size.tzsize"},
        {u"../../Elsewhere", "Elsewhere.tzsize"},
    };
    for (const Case& c : cases) {
        // Set anew before each prompt, so each request reflects that case's text.
        tztest::SetAppText(app, kTextNewSizeName, gCString(c.text.c_str()));
        dialogs.answers.push_back({platform::FileDialogAnswer::kCancelled, 0, "", 0, 0});
        EXPECT_EQ(preset.PromptForName(), kResultSuccess);
        // The last request is the one this case's prompt made.
        EXPECT_EQ(std::filesystem::path(dialogs.requests.back().initialFile), UserFolder() / c.file);
    }
}

// Read by the lambda below, which captures nothing.
std::string gSupport; // where the installed support-folder lookup points

TEST_F(SizePreset, TheUserFolderFollowsTheInstalledSupportFolderLookup)
{
    // The trailing slash makes the value name a folder.
    gSupport = (folder.Path() / "elsewhere").string() + "/";
    gSetUserSupportFolderSource([](gCFolderRef* out) { return out->SetFolder(gCString::FromUtf8(gSupport)); });
    gCFolderRef user;
    // With false the folder is only worked out, not made, as the check after next shows.
    EXPECT_EQ(CTZ3SizePreset::GetUserFolder(&user, false), kResultSuccess);
    // Appending an empty part makes the expected path end in a separator, matching the returned
    // folder path.
    EXPECT_EQ(std::filesystem::path(user.GetFullPath().ToUtf8()), folder.Path() / "elsewhere" / "Size Presets" / "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "elsewhere"));

    // Saving offers the same folder, made with its missing parents.
    CTZ3SizePreset preset;
    preset.width = preset.height = preset.resolution = 1.0f;
    preset.unit = 0;
    dialogs.answers.push_back({platform::FileDialogAnswer::kCancelled, 0, "", 0, 0});
    // Prompting makes the folder with its missing parents even though the dialog is then
    // cancelled.
    EXPECT_EQ(preset.PromptForName(), kResultSuccess);
    EXPECT_EQ(std::filesystem::path(dialogs.requests.back().initialFile),
              folder.Path() / "elsewhere" / "Size Presets" / "New Size.tzsize");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "elsewhere" / "Size Presets"));
    // Removes the lookup so that it does not outlive this test.
    gSetUserSupportFolderSource(nullptr);
}

} // namespace
