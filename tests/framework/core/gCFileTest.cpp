/*
 * Exercises gCFile against real files in a fresh temporary folder per test. It covers opening in
 * each access mode, close-on-exec descriptors, parameter errors and codes on a closed file, and
 * writing 8-bit and UTF-16 text. It also covers reading lines across read-ahead edges, 64-bit
 * positions, and writes mixed with reads. SetUp builds the folder and TearDown removes it. Put and
 * Get move raw bytes beside the gCFile under test, and OpenWith joins Put to a read-only Open so
 * each reading case starts from known bytes. Tests reuse one gCFile object across many Open calls
 * without closing it in between.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCFile.h"
#include "framework/core/gResult.h"
#include "tests/support/TestBytes.h"
#include "framework/platform/MessageBoxes.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Concat;
using testsupport::Text;
using testsupport::Utf16;


class gCFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The folder name joins the run's random seed and the test name, so each test works in its
        // own folder; remove_all first clears anything left by an earlier run with the same seed.
        dir_ = fs::temp_directory_path() / ("tz_gCFileTest_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const char* name) const { return (dir_ / name).string(); }
    // Paths go to gCFRef as UTF-8 through gCString::FromUtf8, the same path text Put and Get use.
    gCFRef Ref(const char* name) const { return gCFRef(gCString::FromUtf8(PathOf(name))); }

    void Put(const char* name, const std::vector<uint8_t>& bytes) const
    {
        // Binary mode and truncation make the file hold exactly these bytes, with no newline
        // translation.
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> Get(const char* name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        // Reads the whole file; a missing file gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Opens a file holding the bytes for reading.
    void OpenWith(gCFile& f, const std::vector<uint8_t>& bytes)
    {
        Put("data", bytes);
        const gCFRef ref = Ref("data");
        // An ASSERT in a void helper returns only from the helper, so a caller keeps running after
        // a failed open and then fails on its own checks.
        ASSERT_EQ(f.Open(&ref, gCFile::kAccessRead), 0);
    }

    fs::path dir_;
};

} // namespace

TEST_F(gCFileTest, AccessModes)
{
    gCFile f;
    EXPECT_EQ(f.kind, gCStream::kKindFile);
    const gCFRef missing = Ref("missing");
    // A missing file is not created by Open in read or read-write mode; creating is left to
    // OpenOrCreate.
    EXPECT_EQ(f.Open(&missing, gCFile::kAccessReadWrite), kResultOpenFailed);
    EXPECT_EQ(f.Open(&missing, gCFile::kAccessRead), kResultOpenFailed);
    EXPECT_FALSE(f.IsOpen());

    // Write: creates, and empties an existing file.
    const gCFRef ref = Ref("file");
    Put("file", {9, 9, 9, 9, 9, 9});
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessWrite), 0);
    // 0x04030201 goes out little-endian as 1,2,3,4; a length of 4 rather than 6 shows Write mode
    // truncated the six 9s.
    ASSERT_EQ(f.WriteInt32(0x04030201), 0);
    EXPECT_EQ(f.GetLength(), 4); // every write is flushed at once
    EXPECT_EQ(Get("file"), (std::vector<uint8_t>{1, 2, 3, 4}));

    // Read: reads; writing does not complete.
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessRead), 0);
    int32_t v = 0;
    // A second Open on the same object replaces the write-mode file without an explicit Close.
    ASSERT_EQ(f.ReadInt32(&v), 0);
    EXPECT_EQ(v, 0x04030201);
    EXPECT_TRUE(f.IsAtEnd());
    // After the four bytes of a four-byte file IsAtEnd holds, and a further ReadInt32 fails
    // instead of returning a partial value.
    EXPECT_EQ(f.ReadInt32(&v), kResultReadWriteFailed);
    ASSERT_EQ(f.Rewind(), 0);
    // Even at position 0 a read-only file refuses the write with kResultReadWriteFailed.
    EXPECT_EQ(f.WriteInt8(1), kResultReadWriteFailed);

    // Read-write on an existing file: keeps it; reads and writes mix.
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessReadWrite), 0);
    uint8_t b = 0;
    ASSERT_EQ(f.ReadUInt8(&b), 0);
    // Trace: read byte 1 at offset 0, write 0x22 at offset 1, read byte 3 at offset 2, so the file
    // becomes 1,0x22,3,4 and the position is shared by reads and writes.
    ASSERT_EQ(f.WriteUInt8(0x22), 0);
    ASSERT_EQ(f.ReadUInt8(&b), 0);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(Get("file"), (std::vector<uint8_t>{1, 0x22, 3, 4}));

    // Append: writes land at the end wherever the position is.
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessAppend), 0);
    ASSERT_EQ(f.Seek(0), 0);
    // Despite Seek(0), the two bytes 5,6 land after the existing four, which is what append mode
    // means here.
    ASSERT_EQ(f.WriteUInt16(0x0605), 0);
    EXPECT_EQ(Get("file"), (std::vector<uint8_t>{1, 0x22, 3, 4, 5, 6}));
    EXPECT_EQ(f.Close(), 0);
    // Closing an already closed file still returns 0.
    EXPECT_EQ(f.Close(), 0);
}

// No program started while a file is open (a browser, an installer) inherits it: every way of
// opening gives a descriptor with close-on-exec.
TEST_F(gCFileTest, EveryOpenIsCloseOnExec)
{
    // The descriptors of this process that lead to the file.
    auto descriptorsOf = [](const std::string& path) {
        // Lists /proc/self/fd, a Linux interface, and keeps each descriptor number whose link
        // target equals the path; entries whose link cannot be read are skipped.
        std::vector<int> found;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const fs::path target = fs::read_symlink(entry.path(), error);
            if (!error && target == path) found.push_back(std::stoi(entry.path().filename().string()));
        }
        return found;
    };
    Put("file", {1, 2});
    const gCFRef ref = Ref("file");
    const gCFRef made = Ref("made");
    struct Case {
        const char* what;
        const gCFRef* ref;
        int32_t access;
        bool create;
    };
    const Case cases[] = {
        {"read", &ref, gCFile::kAccessRead, false},         {"write", &ref, gCFile::kAccessWrite, false},
        {"read-write", &ref, gCFile::kAccessReadWrite, false}, {"append", &ref, gCFile::kAccessAppend, false},
        {"created", &made, gCFile::kAccessReadWrite, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCFile f;
        ASSERT_EQ(c.create ? f.OpenOrCreate(c.ref, c.access) : f.Open(c.ref, c.access), 0);
        // canonical resolves the temp path so it compares equal to the resolved targets /proc
        // reports.
        const std::vector<int> descriptors = descriptorsOf(fs::canonical(c.ref->FullPath().ToUtf8()).string());
        // Exactly one match also requires the previous case's gCFile to have given up its
        // descriptor when it went out of scope.
        ASSERT_EQ(descriptors.size(), 1u);
        // F_GETFD returns the descriptor flags; a nonzero FD_CLOEXEC bit means the descriptor is
        // closed in any program this process later executes.
        EXPECT_NE(::fcntl(descriptors[0], F_GETFD) & FD_CLOEXEC, 0);
    }
}

TEST_F(gCFileTest, OpenOrCreate)
{
    gCFile f;
    const gCFRef ref = Ref("made");
    // OpenOrCreate in read-write mode makes the missing file, which then exists on disk before
    // anything is written.
    ASSERT_EQ(f.OpenOrCreate(&ref, gCFile::kAccessReadWrite), 0);
    EXPECT_TRUE(fs::exists(PathOf("made")));
    ASSERT_EQ(f.WriteInt16(0x0201), 0);
    ASSERT_EQ(f.Close(), 0);
    // An existing file keeps its content and can be read and written.
    ASSERT_EQ(f.OpenOrCreate(&ref, gCFile::kAccessReadWrite), 0);
    // Reopening keeps the two bytes 1,2; reading 0x0201 leaves the position at 2, so the byte 3 is
    // added at the end.
    EXPECT_EQ(f.GetLength(), 2);
    int16_t v = 0;
    ASSERT_EQ(f.ReadInt16(&v), 0);
    EXPECT_EQ(v, 0x0201);
    ASSERT_EQ(f.WriteUInt8(3), 0);
    EXPECT_EQ(Get("made"), (std::vector<uint8_t>{1, 2, 3}));
    // Other accesses behave as Open.
    const gCFRef missing = Ref("missing");
    // With read access OpenOrCreate does not create the file, and the failed open leaves the
    // object closed.
    EXPECT_EQ(f.OpenOrCreate(&missing, gCFile::kAccessRead), kResultOpenFailed);
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(gCFileTest, BadPathAndAccess)
{
    // Collects every message box raised while installed, so the test can check which errors are
    // shown to the user.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> installed(boxes);
    gCFile f;
    const gCFRef unset;
    EXPECT_EQ(f.Open(nullptr, gCFile::kAccessRead), kResultBadParameter);
    EXPECT_EQ(f.Open(&unset, gCFile::kAccessRead), kResultBadParameter);
    // A null or unset reference is rejected with kResultBadParameter and shows no message box.
    EXPECT_TRUE(boxes.shown.empty());

    Put("file", {1});
    const gCFRef ref = Ref("file");
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessRead), 0);
    // An access value gCFile does not know closes the file that was open, returns
    // kResultBadParameter and shows one box whose text is the result's text plus a fixed
    // explanation.
    EXPECT_EQ(f.Open(&ref, 4), kResultBadParameter);
    EXPECT_FALSE(f.IsOpen()); // the open file was closed first
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, std::string(gResultText(kResultBadParameter)) + "\nUnknown Access state passed to gCFile.");
}

TEST_F(gCFileTest, ClosedFileCodes)
{
    gCFile f;
    int32_t v = 0;
    int64_t p64 = 0;
    int32_t p32 = 0;
    gCString text;
    // On a never-opened file every read, write, text, seek and position call gives
    // kResultInvalidFile; position and length queries return -1 and IsAtEnd reports true.
    EXPECT_EQ(f.ReadInt32(&v), kResultInvalidFile);
    EXPECT_EQ(f.ReadBytes(&v, 4), kResultInvalidFile);
    EXPECT_EQ(f.WriteInt32(1), kResultInvalidFile);
    EXPECT_EQ(f.WriteBytes(&v, 4), kResultInvalidFile);
    EXPECT_EQ(f.WriteLine(u"a", true), kResultInvalidFile);
    EXPECT_EQ(f.WriteString(u"a", true), kResultInvalidFile);
    EXPECT_EQ(f.ReadLine(&text), kResultInvalidFile);
    EXPECT_EQ(f.ReadNarrowString(&text), kResultInvalidFile);
    EXPECT_EQ(f.ReadText(&text), kResultInvalidFile);
    EXPECT_EQ(f.Rewind(), kResultInvalidFile);
    EXPECT_EQ(f.SeekToEnd(), kResultInvalidFile);
    EXPECT_EQ(f.Seek(0), kResultInvalidFile);
    EXPECT_EQ(f.GetPosition64(&p64), kResultInvalidFile);
    EXPECT_EQ(f.GetPosition32(&p32), kResultInvalidFile);
    EXPECT_EQ(f.GetPosition(), -1);
    EXPECT_EQ(f.GetLength(), -1);
    EXPECT_TRUE(f.IsAtEnd());
    // ReadRaw and WriteBlock answer kResultBadParameter rather than kResultInvalidFile when no
    // file is open.
    EXPECT_EQ(f.ReadRaw(&v, 4), kResultBadParameter);
    EXPECT_EQ(f.WriteBlock(&v, 4), kResultBadParameter);
    EXPECT_EQ(f.Close(), 0);
}

TEST_F(gCFileTest, WritingTexts)
{
    gCFile f;
    const gCFRef ref = Ref("text");
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessWrite), 0);
    // An empty line without a line end fails, while the empty WriteString two calls later
    // succeeds.
    EXPECT_EQ(f.WriteLine(u"", false), kResultReadWriteFailed);
    ASSERT_EQ(f.WriteLine(u"", true), 0);
    ASSERT_EQ(f.WriteString(u"", false), 0);
    ASSERT_EQ(f.WriteBOM(), 0);
    ASSERT_EQ(f.WriteString(u"a\u20ac", true), 0);
    ASSERT_EQ(f.WriteLine(u"\u00e9", false), 0);
    f.SetNarrowText(1);
    ASSERT_EQ(f.WriteString(u"z", true), 0);
    // The bytes trace each call: CR LF from the empty line; nothing from the empty string; FF FE
    // from the mark; 'a' and the euro sign as UTF-16LE units plus a UTF-16 CR LF; the é as the
    // single byte E9 with no line end; and after SetNarrowText(1), 'z' with an 8-bit CR LF.
    EXPECT_EQ(Get("text"), (std::vector<uint8_t>{'\r', '\n', 0xFF, 0xFE, 'a', 0, 0xAC, 0x20, '\r', 0, '\n', 0, 0xE9,
                                                 'z', '\r', '\n'}));
    // A long 8-bit line is written whole.
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessWrite), 0);
    ASSERT_EQ(f.WriteLine(std::u16string(10000, u'k').c_str(), true), 0);
    // 10000 characters plus CR LF give 10002 bytes.
    EXPECT_EQ(f.GetLength(), 10002);
}

TEST_F(gCFileTest, Utf16LinesWithMark)
{
    gCFile f;
    OpenWith(f, Utf16(u"\ufeffab\r\ncd\r\n"));
    gCString line;
    // The leading FEFF mark is skipped and CR LF comes back as a single LF.
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"ab\n");
    // Position 10 is 2 bytes of mark plus the four units a, b, CR, LF at 2 bytes each.
    EXPECT_EQ(f.GetPosition(), 10);
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"cd\n");
    EXPECT_EQ(f.ReadLine(&line), kResultReadWriteFailed);
    // A little-endian mark leaves byteSwapped false.
    EXPECT_FALSE(f.byteSwapped);
}

TEST_F(gCFileTest, Utf16BigEndianLines)
{
    gCFile f;
    // ab CR LF, then a line with characters whose low byte is FF, then a mark switching back to LE.
    OpenWith(f, Concat({0xFE, 0xFF, 0, 'a', 0, 'b', 0, '\r', 0, '\n', 0x00, 0xFF, 0x01, 0xFF, 0, '\n'},
                       Utf16(u"\ufeffxy")));
    gCString line;
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"ab\n");
    EXPECT_TRUE(f.byteSwapped);
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"\u00ff\u01ff\n");
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"xy");
    EXPECT_FALSE(f.byteSwapped);
}

TEST_F(gCFileTest, Utf16LineEnds)
{
    gCFile f;
    // LF CR is a pair too; a lone CR becomes a line feed; a zero ends a line and is passed over; a CR
    // as the very last unit stays.
    OpenWith(f, Utf16(std::u16string(u"a\n\rb\rc\0d\r", 9)));
    gCString line;
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"a\n");
    // Position 6 is the three units a, LF, CR: the LF CR pair is consumed as one line end.
    EXPECT_EQ(f.GetPosition(), 6);
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"b\n");
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"c");
    // Position 14 covers the seven units a, LF, CR, b, CR, c, zero; the zero ending the third line
    // is consumed but not returned.
    EXPECT_EQ(f.GetPosition(), 14);
    ASSERT_EQ(f.ReadLine(&line), 0);
    // The trailing CR stays in the text because no unit follows it.
    EXPECT_EQ(Text(line), u"d\r");
    EXPECT_TRUE(f.IsAtEnd());
}

TEST_F(gCFileTest, LongUtf16LineIsReturnedWhole)
{
    gCFile f;
    // 3000 units span more than one 4096-byte portion; the final e checks that the last character
    // before the CR LF is kept.
    std::u16string text(3000, u'w');
    text[2999] = u'e';
    OpenWith(f, Utf16(text + u"\r\nz"));
    gCString line;
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), text + u"\n");
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"z");
}

TEST_F(gCFileTest, NarrowLines)
{
    gCFile f;
    OpenWith(f, {'a', 'b', '\r', '\n', 'c', 'd'});
    gCString line;
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    // 8-bit CR LF comes back as CR, unlike the UTF-16 reader, which returns LF; position 4 shows
    // both bytes were consumed.
    EXPECT_EQ(Text(line), u"ab\r");
    EXPECT_EQ(f.GetPosition(), 4);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"cd");
    EXPECT_TRUE(f.IsAtEnd());
    EXPECT_EQ(f.ReadNarrowString(&line), kResultReadWriteFailed);

    // Here the LF CR pair becomes LF (position 3), the byte 0x80 comes back as U+20AC, and the
    // zero byte ends that line at position 5 without being returned.
    OpenWith(f, {'x', '\n', '\r', 0x80, 0, 'y', '\n'});
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"x\n");
    EXPECT_EQ(f.GetPosition(), 3);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"\u20ac");
    EXPECT_EQ(f.GetPosition(), 5);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"y\n");
}

TEST_F(gCFileTest, ReadTextLines)
{
    gCFile f;
    OpenWith(f, Utf16(u"\ufeffab\r\ncd\r\nef"));
    gCString text;
    ASSERT_EQ(f.ReadText(&text), 0);
    EXPECT_EQ(Text(text), u"ab");
    // ReadText drops the line end and stops after the CR at bytes 6–7, leaving the LF at 8; the
    // next call passes over it, as the second result shows.
    EXPECT_EQ(f.GetPosition(), 8);
    ASSERT_EQ(f.ReadText(&text), 0);
    EXPECT_EQ(Text(text), u"cd");
    ASSERT_EQ(f.ReadText(&text), 0);
    EXPECT_EQ(Text(text), u"ef");
    EXPECT_EQ(f.ReadText(&text), kResultReadWriteFailed);

    // Big-endian, with a line feed inside a text, across the 4096-byte portions.
    std::u16string body(3000, u'm');
    // With the 2-byte mark, unit 2047 starts at byte 2 + 2047·2 = 4096, the first byte of the
    // second portion.
    body[2047] = u'\n'; // the first unit of the second portion
    std::vector<uint8_t> be = {0xFE, 0xFF};
    for (char16_t u : body + u"\r") {
        be.push_back(uint8_t(u >> 8));
        be.push_back(uint8_t(u));
    }
    OpenWith(f, be);
    // The flag is cleared so the big-endian reading can only come from the FE FF mark the reader
    // meets at the start.
    f.byteSwapped = false;
    ASSERT_EQ(f.ReadText(&text), 0);
    // The LF inside the body stays in the text; only the final CR ends it, after which the file is
    // at its end.
    EXPECT_EQ(Text(text), body);
    EXPECT_TRUE(f.IsAtEnd());
}

// An unterminated last line keeps every character, whatever its length against the portions.
TEST_F(gCFileTest, LastLineWithoutTerminatorKeepsItsLastCharacter)
{
    // Lengths straddle 1024, 2048 and 4096 so the last character falls just before, on and after
    // portion edges, counted in 2-byte units and in bytes.
    for (int32_t length : {1, 2, 1023, 1024, 1025, 2047, 2048, 2049, 4096}) {
        std::u16string text(size_t(length), u'n');
        text.back() = u'L';
        gCFile f;
        gCString line;
        OpenWith(f, Utf16(u"a\r\n" + text));
        ASSERT_EQ(f.ReadLine(&line), 0);
        ASSERT_EQ(f.ReadLine(&line), 0);
        EXPECT_EQ(Text(line), text) << length;
        EXPECT_TRUE(f.IsAtEnd());

        OpenWith(f, Utf16(u"a\r\n" + text));
        ASSERT_EQ(f.ReadText(&line), 0);
        ASSERT_EQ(f.ReadText(&line), 0);
        EXPECT_EQ(Text(line), text) << length;

        std::vector<uint8_t> narrow = {'a', '\n'};
        // Each char16_t n or L narrows to a single byte, giving the same text as 8-bit bytes.
        narrow.insert(narrow.end(), text.begin(), text.end());
        OpenWith(f, narrow);
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        EXPECT_EQ(Text(line), text) << length;
        EXPECT_TRUE(f.IsAtEnd());

        // A terminator at the end of a portion is paired with the first byte of the next.
        narrow.push_back('\r');
        narrow.push_back('\n');
        narrow.push_back('t');
        OpenWith(f, narrow);
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        // The CR LF may be split by a portion edge; it still counts as one line end, reported as
        // CR, and the t after it forms its own line.
        EXPECT_EQ(Text(line), text + u"\r") << length;
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        EXPECT_EQ(Text(line), u"t") << length;
    }
}

TEST_F(gCFileTest, PositionsAreSixtyFourBit)
{
    gCFile f;
    const gCFRef ref = Ref("sparse");
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessWrite), 0);
    // far is 2^32 + 16 = 4294967312, past any 32-bit offset; writing one byte there makes a sparse
    // file of far + 1 bytes.
    const int64_t far = (int64_t(1) << 32) + 16;
    ASSERT_EQ(f.Seek(far), 0);
    ASSERT_EQ(f.WriteUInt8(7), 0);
    EXPECT_EQ(f.GetLength(), far + 1);
    EXPECT_EQ(f.GetPosition(), far + 1);
    int32_t low = 0;
    ASSERT_EQ(f.GetPosition32(&low), 0);
    // GetPosition32 returns the low 32 bits: far + 1 = 2^32 + 17 gives 17.
    EXPECT_EQ(low, 17);
    EXPECT_TRUE(f.IsAtEnd());
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessRead), 0);
    ASSERT_EQ(f.Seek(far), 0);
    // Reopened for reading, the far position is before the last byte, so the file is not at its
    // end until that byte is read.
    EXPECT_FALSE(f.IsAtEnd());
    uint8_t b = 0;
    ASSERT_EQ(f.ReadUInt8(&b), 0);
    EXPECT_EQ(b, 7);
    ASSERT_EQ(f.SeekToEnd(), 0);
    EXPECT_EQ(f.GetPosition(), far + 1);
}

TEST_F(gCFileTest, FailedWritesAndCloseLeaveTheFileClosed)
{
    // Writes to /dev/full fail for lack of space, which gives a device that opens but cannot be
    // written.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    gCFile f;
    const gCFRef full(gCString(u"/dev/full"));
    ASSERT_EQ(f.Open(&full, gCFile::kAccessWrite), 0);
    EXPECT_EQ(f.WriteInt32(1), kResultReadWriteFailed);
    // Even a zero-length write reports kResultReadWriteFailed on this device.
    EXPECT_EQ(f.WriteBytes("", 0), kResultReadWriteFailed);
    const int32_t rc = f.Close();
    // Close may report success or kResultCloseFailed; in both cases the object must end up closed
    // with position -1.
    EXPECT_TRUE(rc == kResultSuccess || rc == kResultCloseFailed);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetPosition(), -1);
}

// Reads go through a read-ahead window: lines whose ends fall on either side of its edges (and of the
// readers' pieces) come back whole, also when a UTF-16 line starts at an odd byte.
TEST_F(gCFileTest, LinesAcrossTheReadAheadEdges)
{
    // Lengths sit on either side of 2048, 4096, 32768 and 65536 so line ends fall around the
    // read-ahead and piece edges in bytes and in UTF-16 units.
    for (int32_t length : {2047, 2048, 4095, 4096, 32766, 32767, 32768, 65534, 65535, 65536}) {
        std::u16string text(size_t(length), u'n');
        text.back() = u'L';
        gCFile f;
        gCString line;

        std::vector<uint8_t> narrow(text.begin(), text.end());
        for (char c : std::string("\r\nx\ntail")) narrow.push_back(uint8_t(c));
        OpenWith(f, narrow);
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        EXPECT_EQ(Text(line), text + u"\r") << length;
        // length + 2 counts the text, its CR and the LF consumed with it.
        EXPECT_EQ(f.GetPosition(), length + 2) << length;
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        EXPECT_EQ(Text(line), u"x\n") << length;
        ASSERT_EQ(f.ReadNarrowString(&line), 0);
        EXPECT_EQ(Text(line), u"tail") << length;
        EXPECT_EQ(f.ReadNarrowString(&line), kResultReadWriteFailed) << length;

        for (int32_t skip : {0, 1}) {
            // With skip 1 a 0x55 byte precedes the UTF-16 text and is consumed by ReadUInt8, so
            // every unit starts at an odd byte offset.
            const std::vector<uint8_t> wide = Concat(std::vector<uint8_t>(size_t(skip), 0x55), Utf16(text + u"\r\ny\rz"));
            OpenWith(f, wide);
            uint8_t b = 0;
            if (skip) {
                ASSERT_EQ(f.ReadUInt8(&b), 0);
            }
            ASSERT_EQ(f.ReadLine(&line), 0);
            EXPECT_EQ(Text(line), text + u"\n") << length << " " << skip;
            // The offset is skip plus 2 bytes for each of length + 2 units: the text, its CR and
            // its LF.
            EXPECT_EQ(f.GetPosition(), skip + 2 * (length + 2)) << length << " " << skip;
            ASSERT_EQ(f.ReadLine(&line), 0);
            EXPECT_EQ(Text(line), u"y\n") << length << " " << skip;
            ASSERT_EQ(f.ReadLine(&line), 0);
            EXPECT_EQ(Text(line), u"z") << length << " " << skip;
            EXPECT_EQ(f.ReadLine(&line), kResultReadWriteFailed);

            OpenWith(f, wide);
            if (skip) {
                ASSERT_EQ(f.ReadUInt8(&b), 0);
            }
            ASSERT_EQ(f.ReadText(&line), 0);
            EXPECT_EQ(Text(line), text) << length << " " << skip;
            // ReadText stops after the CR, leaving the LF unread, hence length + 1 units.
            EXPECT_EQ(f.GetPosition(), skip + 2 * (length + 1)) << length << " " << skip;
            ASSERT_EQ(f.ReadText(&line), 0);
            EXPECT_EQ(Text(line), u"y") << length << " " << skip;
        }
    }
}

// Seeks inside what was read ahead, and out of it, keep the position and the bytes exact; large
// reads and reads that run into the end as well.
TEST_F(gCFileTest, SeeksAndReadsAroundTheReadAhead)
{
    constexpr int64_t kSize = 300000;
    std::vector<uint8_t> data(size_t(kSize), 0);
    // i·7 + i/251 keeps the pattern from repeating at power-of-two strides, so a read from the
    // wrong offset shows up as a byte mismatch.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 251);
    gCFile f;
    OpenWith(f, data);

    struct Step {
        int64_t seekTo; // -1: read on from the position; -2: rewind; -3: to the end
        uint32_t n;
    };
    // Steps jump forward and back, read across 65536, read into the end (299998 with 4 gives 2
    // bytes), read at the end (0 bytes), read zero bytes mid-file, and ask for 300001 bytes from
    // 0.
    const Step steps[] = {
        {-1, 4},     {2, 10},      {-1, 3},     {200000, 4}, {100, 70000}, {90, 20}, {-2, 8},
        {-1, 70000}, {-1, 100000}, {65536, 1},  {65535, 2},  {299998, 4},  {-1, 1},  {-3, 1},
        {-2, 0},     {150000, 0},  {299999, 1}, {0, 300001},
    };
    int64_t position = 0;
    for (const Step& step : steps) {
        const std::string where = std::to_string(step.seekTo) + " " + std::to_string(step.n);
        if (step.seekTo == -2) {
            ASSERT_EQ(f.Rewind(), 0);
            position = 0;
        } else if (step.seekTo == -3) {
            ASSERT_EQ(f.SeekToEnd(), 0);
            position = kSize;
        } else if (step.seekTo >= 0) {
            ASSERT_EQ(f.Seek(step.seekTo), 0);
            position = step.seekTo;
        }
        ASSERT_EQ(f.GetPosition(), position) << where;
        std::vector<uint8_t> got(step.n, 0);
        int32_t advanced = -1;
        // ReadRawCount returns success even when fewer bytes remain; advanced reports the count,
        // here min(n, 300000 − position).
        ASSERT_EQ(f.ReadRawCount(got.data(), step.n, &advanced), 0) << where;
        const int64_t expected = std::min<int64_t>(step.n, kSize - position);
        ASSERT_EQ(advanced, expected) << where;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + expected, data.begin() + position)) << where;
        position += expected;
        EXPECT_EQ(f.GetPosition(), position) << where;
        EXPECT_EQ(f.IsAtEnd(), position == kSize) << where;
    }
    uint8_t b = 0;
    // At the end a typed read fails, and so does a zero-byte ReadBytes.
    EXPECT_EQ(f.ReadUInt8(&b), kResultReadWriteFailed);
    EXPECT_EQ(f.ReadBytes(&b, 0), kResultReadWriteFailed);
}

// A write after reads goes to the logical position, not behind what was read ahead, and later reads
// see it.
TEST_F(gCFileTest, WritesBetweenReads)
{
    Put("data", {'a', 'b', '\r', '\n', 'c', 'd', '\r', '\n', 'e', 'f'});
    const gCFRef ref = Ref("data");
    gCFile f;
    ASSERT_EQ(f.Open(&ref, gCFile::kAccessReadWrite), 0);
    gCString line;
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    // The first line consumed "ab\r\n", so "CD" overwrites offsets 4–5 and the position becomes 6.
    ASSERT_EQ(f.WriteBytes("CD", 2), 0);
    EXPECT_EQ(f.GetPosition(), 6);
    uint16_t pair = 0;
    ASSERT_EQ(f.ReadUInt16(&pair), 0);
    // The two bytes at 6–7 are CR then LF, which read little-endian as 0x0A0D.
    EXPECT_EQ(pair, 0x0A0D);
    ASSERT_EQ(f.WriteUInt8('E'), 0);
    EXPECT_EQ(Get("data"), (std::vector<uint8_t>{'a', 'b', '\r', '\n', 'C', 'D', '\r', '\n', 'E', 'f'}));

    // Reading again from the start sees every write.
    ASSERT_EQ(f.Rewind(), 0);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    // After Rewind the second line reads "CD\r", so bytes written after the read-ahead filled are
    // not served stale.
    EXPECT_EQ(Text(line), u"CD\r");
    ASSERT_EQ(f.Seek(1), 0);
    ASSERT_EQ(f.WriteUInt8('B'), 0);
    ASSERT_EQ(f.Seek(0), 0);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"aB\r");

    // Reading to the end, then writing, appends.
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"Ef");
    // After the last line the position is 10, the length, so this byte extends the file to 11.
    ASSERT_EQ(f.WriteUInt8('!'), 0);
    EXPECT_EQ(f.GetLength(), 11);
    ASSERT_EQ(f.Seek(8), 0);
    ASSERT_EQ(f.ReadNarrowString(&line), 0);
    EXPECT_EQ(Text(line), u"Ef!");
}

// The end of a file, for files shorter than any read: short typed reads keep the value's high bytes,
// a lone last byte of a UTF-16 file is passed over, and reads at the end give 16.
TEST_F(gCFileTest, EndOfFileCodes)
{
    gCFile f;
    gCString line;
    // An empty file is at its end from the start, and every reader fails on it.
    OpenWith(f, {});
    EXPECT_TRUE(f.IsAtEnd());
    uint8_t b = 0;
    EXPECT_EQ(f.ReadBytes(&b, 1), kResultReadWriteFailed);
    EXPECT_EQ(f.ReadLine(&line), kResultReadWriteFailed);
    EXPECT_EQ(f.ReadNarrowString(&line), kResultReadWriteFailed);
    EXPECT_EQ(f.ReadText(&line), kResultReadWriteFailed);

    OpenWith(f, {0xAA, 0xBB, 0xCC});
    int32_t v = 0x11223344;
    ASSERT_EQ(f.ReadInt32(&v), 0);
    // Only three bytes are available: they fill the low three bytes little-endian and the high
    // byte 0x11 of the old value stays, yet the read returns success.
    EXPECT_EQ(v, 0x11CCBBAA);
    EXPECT_EQ(f.GetPosition(), 3);
    EXPECT_EQ(f.ReadInt32(&v), kResultReadWriteFailed);

    OpenWith(f, {'a', 0, 'b'});
    ASSERT_EQ(f.ReadLine(&line), 0);
    EXPECT_EQ(Text(line), u"a");
    // The unit 'a',0 makes the line "a"; the lone last byte 'b' is passed over, so the position
    // reaches 3.
    EXPECT_EQ(f.GetPosition(), 3);
    EXPECT_EQ(f.ReadLine(&line), kResultReadWriteFailed);

    OpenWith(f, {'a'});
    EXPECT_EQ(f.ReadLine(&line), kResultReadWriteFailed);
    // A single byte is consumed even though no line results.
    EXPECT_EQ(f.GetPosition(), 1);
}

TEST_F(gCFileTest, ReadingOpensOnlyRegularFilesAndNeverWaitsOnAPipe)
{
    fs::create_directories(dir_ / "folder");
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) {
        const gCFRef ref = Ref(name);
        // Each open runs aside; a pipe's open that waited for a writer is released by one.
        auto opened = std::async(std::launch::async, [&ref] {
            gCFile f;
            return std::vector<int32_t>{f.Open(&ref, gCFile::kAccessRead), f.Open(&ref, gCFile::kAccessReadWrite),
                                        f.OpenOrCreate(&ref, gCFile::kAccessReadWrite)};
        });
        if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": opening waited";
            for (int i = 0; i < 3; ++i) {
                // A non-blocking write open of a pipe fails unless a reader is waiting, so it
                // succeeds only if gCFile is stuck in its open, and then releases it.
                const int writer = ::open(PathOf(name).c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) (void)::close(writer);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // All three calls are expected to fail: a folder or a pipe is never opened for reading,
        // writing or creating.
        EXPECT_EQ(opened.get(), std::vector<int32_t>(3, kResultOpenFailed)) << name;
    }
}
