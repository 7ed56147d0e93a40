/*
 * Feeds update file lists to the transfer manager through in-memory streams and checks what it
 * keeps: the entries, the updater's own entry, the version and note texts it sends to the
 * backbone, and its state. The fixture makes a results target the backbone before each test, so
 * each kMsgUpdateReply sent during a read lands in that target. Entries flattens the manager's
 * list into comparable values, and Narrow and Wide build single-byte and marked UTF-16 input. The
 * last test saves the updater program into a temporary program folder, which the destructor
 * resets.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/updater/CTZUTransferManager.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CApp.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/TestBytes.h"

namespace {

namespace fs = std::filesystem;

class ResultsTarget : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        // Only update replies are recorded, and each one replaces the results of the one before,
        // so a test sees the last delivery alone.
        if (message != kMsgUpdateReply) return kResultSuccess;
        results.clear();
        const auto* list = gMessagePointer<gCArray<gCString>>(value);
        for (int32_t i = 0; i < list->Count(); ++i) results.emplace_back((*list)[i].View());
        // The returned value is what the manager takes as the delivery's result; a test sets
        // refuse to make the backbone turn a reply down.
        return refuse;
    }
    std::vector<std::u16string> results;
    int32_t refuse = kResultSuccess;
};

// Copies the CFileData fields the tests compare, so a whole list can be checked with one
// EXPECT_EQ.
struct Entry {
    std::u16string folder;
    std::u16string fileName;
    int32_t fileId = 0;
    int32_t version = 0;
    int32_t needsUpdate = 0;
    bool operator==(const Entry&) const = default;
};

class FileListTest : public testing::Test {
protected:
    FileListTest() { gSetBackboneTarget(&backbone); }
    ~FileListTest() override
    {
        gSetBackboneTarget(nullptr);
        gCPathBases::Reset();
    }
    int32_t Read(const std::vector<uint8_t>& bytes)
    {
        gCMemFile stream;
        // An empty input is left unwritten, so the manager reads a stream with no bytes.
        if (!bytes.empty()) EXPECT_EQ(stream.WriteBytes(bytes.data(), uint32_t(bytes.size())), kResultSuccess);
        return manager.ReadFileList(&stream);
    }
    std::vector<Entry> Entries() const
    {
        std::vector<Entry> out;
        const gCArray<CFileData>& list = manager.GetFileList();
        for (int32_t i = 0; i < list.Count(); ++i)
            out.push_back(Entry{std::u16string(list[i].folder.View()), std::u16string(list[i].fileName.View()),
                                list[i].fileId, list[i].version, list[i].needsUpdate});
        return out;
    }
    static std::vector<uint8_t> Narrow(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
    // UTF-16 with its mark, in either byte order.
    static std::vector<uint8_t> Wide(std::u16string_view text, bool bigEndian)
    {
        std::vector<uint8_t> bytes = testsupport::Utf16(std::u16string(u"\uFEFF") + std::u16string(text));
        // Swapping each byte pair turns the encoder's output into the opposite order; the loop
        // stops before a lone last byte.
        if (bigEndian)
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
        return bytes;
    }

    CApp app;
    ResultsTarget backbone;
    CTZUTransferManager manager;
};

TEST_F(FileListTest, LinesBecomeEntriesTheVersionAndTheNotes)
{
    // '*' starts the version and '+' a note, with blanks before the sign and trailing blanks and
    // CR dropped. '|' starts a file's digits, which end at '%': in "|0512%" the first two digits
    // 05 are the id and 12 the version, and "|7%" gives id 7 with version 0. Blank and
    // whitespace-only lines make no entry.
    const std::string list = "*3.1\n + Faster brushes \r\n|0512%TintoraUpdater.exe\nResources:|03207%system.gsf\n"
                             "|7%a.dat\nreadme.txt\n\n   \n";
    ASSERT_EQ(Read(Narrow(list)), kResultSuccess);
    EXPECT_EQ(backbone.results, (std::vector<std::u16string>{u"3.1", u" Faster brushes"}));
    EXPECT_EQ(manager.GetState(), CTZUTransferManager::kAnswered);
    // Version and note lines leave empty entries; the updater's line is taken out of the list.
    EXPECT_EQ(Entries(), (std::vector<Entry>{{u"", u"", 0, 0, 1},
                                             {u"", u"", 0, 0, 1},
                                             {u"Resources:", u"system.gsf", 3, 207, 1},
                                             {u"", u"a.dat", 7, 0, 1},
                                             {u"readme.txt", u"", 0, 0, 1}}));
    EXPECT_EQ(manager.GetUpdaterEntry().fileName.View(), u"TintoraUpdater.exe");
    EXPECT_EQ(manager.GetUpdaterEntry().fileId, 5);
    EXPECT_EQ(manager.GetUpdaterEntry().version, 12);

    // An installed entry of the same id and version needs no update; notes start afresh per list.
    CFileData installed;
    installed.fileId = 3;
    installed.version = 207;
    ASSERT_EQ(manager.GetInstalledList().Add(installed), kResultSuccess);
    // A second read adds to the list already held: the three new entries follow the five old ones,
    // and the version text 3.1 is kept while the old note is not.
    ASSERT_EQ(Read(Narrow("Resources:|03207%system.gsf\n|03208%newer.gsf\ntintoraupdater.exe\n|0513%tintoraupdater.exe")), kResultSuccess);
    EXPECT_EQ(backbone.results, (std::vector<std::u16string>{u"3.1"}));
    const std::vector<Entry> entries = Entries();
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[5], (Entry{u"Resources:", u"system.gsf", 3, 207, 0}));
    EXPECT_EQ(entries[6], (Entry{u"", u"newer.gsf", 3, 208, 1}));
    // An updater name without '%' is a folder, not the updater.
    EXPECT_EQ(entries[7], (Entry{u"tintoraupdater.exe", u"", 0, 0, 1}));
    // Any letter case names the updater.
    EXPECT_EQ(manager.GetUpdaterEntry().fileName.View(), u"tintoraupdater.exe");
    EXPECT_EQ(manager.GetUpdaterEntry().version, 13);
}

TEST_F(FileListTest, BothByteOrdersReadTheSameAndTheMarkStaysOnTheFirstLine)
{
    const std::u16string list = u"x|0102%f\u00FCr.dat\n*4.0\u00E9\n+note";
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        // A fresh manager for each byte order keeps the first pass's entries out of the second.
        CTZUTransferManager fresh;
        gCMemFile stream;
        const std::vector<uint8_t> bytes = Wide(list, big);
        ASSERT_EQ(stream.WriteBytes(bytes.data(), uint32_t(bytes.size())), kResultSuccess);
        ASSERT_EQ(fresh.ReadFileList(&stream), kResultSuccess);
        EXPECT_EQ(backbone.results, (std::vector<std::u16string>{u"4.0\u00E9", u"note"}));
        ASSERT_EQ(fresh.GetFileList().Count(), 3);
        EXPECT_EQ(fresh.GetFileList()[0].folder.View(), u"\uFEFFx");
        EXPECT_EQ(fresh.GetFileList()[0].fileName.View(), u"f\u00FCr.dat");
        EXPECT_EQ(fresh.GetFileList()[0].fileId, 1);
        EXPECT_EQ(fresh.GetFileList()[0].version, 2);
    }
    // A list of blank lines sends the version text alone; a refused delivery keeps the state.
    backbone.refuse = kResultCancelled;
    // No version line appears anywhere, so the text sent is a fixed fallback.
    EXPECT_EQ(Read(Narrow("\n \n\t\n")), kResultCancelled);
    EXPECT_EQ(backbone.results, (std::vector<std::u16string>{u"Unknown Tintora 2 Version"}));
    EXPECT_EQ(manager.GetState(), CTZUTransferManager::kIdle);
    EXPECT_EQ(manager.ReadFileList(nullptr), kResultBadParameter);
}

TEST_F(FileListTest, TheUpdaterProgramTakesTheFirstFreeNameAndCannotRun)
{
    tztest::TempDir folder("updater_program");
    gCPathBases::SetProgramFolder(gCString::FromUtf8(folder.Path().string() + "/"));
    gCMemFile program;
    ASSERT_EQ(program.WriteBytes("MZ", 2), kResultSuccess);
    // Nothing names the entry the program belongs to: nothing is saved.
    EXPECT_EQ(manager.SaveUpdaterProgram(&program), kResultBadParameter);
    EXPECT_TRUE(fs::is_empty(folder.Path()));

    CFileData entry;
    manager.SetCurrentEntry(&entry);
    (void)folder.Put("TintoraUpdater2.exe", {});
    ASSERT_EQ(manager.SaveUpdaterProgram(&program), kResultSuccess);
    const fs::path first = folder.Path() / "TintoraUpdater1.exe";
    EXPECT_EQ(entry.location.GetFullPath().ToUtf8(), first.string());
    EXPECT_EQ(fs::file_size(first), 2u);
    struct stat info{};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // No owner, group or other execute bit is set on the saved program.
    EXPECT_EQ(info.st_mode & 0111, 0u);
    ASSERT_EQ(manager.SaveUpdaterProgram(&program), kResultSuccess);
    // With 1 and 2 now taken, the next save goes to 3 and repoints the current entry.
    EXPECT_EQ(entry.location.GetFullPath().ToUtf8(), (folder.Path() / "TintoraUpdater3.exe").string());
    EXPECT_EQ(manager.GetState(), CTZUTransferManager::kIdle);
}

} // namespace
