// The thumbnail host with the built libraries: its arguments, its exit codes and messages, the
// thumbnails it writes and the registration it runs.
#include "thumbnails/host/gThumbnailHost.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

#include "framework/platform/ProcessLimits.h"
#include "framework/platform/Shell.h"
#include "tests/support/ForeignPictures.h"
#include "tests/support/ThumbnailFiles.h"
#include "thumbnails/host/gMimePackage.h"
#include "thumbnails/host/gThumbnailHostLimits.h"
#include "thumbnails/preview/CPNGReader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::FileBytes;

const std::string kLibraries = std::string(TINTORA_BINARY_DIR) + "/bin/";

struct HostRun {
    int32_t code = -1;
    std::string error;
};

HostRun RunHost(const std::vector<std::string>& args)
{
    HostRun run;
    run.code = gRunThumbnailHost(args, kLibraries, &run.error);
    return run;
}

// The PNG's size, or 0 x 0.
std::pair<int32_t, int32_t> SizeOf(const fs::path& png)
{
    const FileBytes bytes = testsupport::ReadFileBytes(png);
    platform::MemoryCodecStream in(bytes.data(), int64_t(bytes.size()));
    platform::CodecImage image;
    if (platform::BuiltinImageCodecs().Decode(in, platform::PixelFormat::kArgb32, image) != 0) return {0, 0};
    return {image.width, image.height};
}

TEST(gThumbnailHostTest, BadArgumentsAreRefusedWithUsage)
{
    const fs::path folder = testsupport::FreshFolder("host-arguments");
    const std::string input = (folder / "in.tzp").string(), output = (folder / "out.png").string();
    testsupport::WriteFileBytes(input, testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {input},
        {input, output, "third"},
        {"-s"},
        {"-s", "0", input, output},
        {"-s", "4097", input, output},
        {"-s", "12x", input, output},
        {"--bogus", input, output},
        {"--register", input},
        {"--register", "--unregister"},
    };
    for (const auto& args : cases) {
        const HostRun run = RunHost(args);
        EXPECT_EQ(run.code, kHostBadArguments) << testing::PrintToString(args);
        EXPECT_NE(run.error.find("usage: tintora-thumbnailer"), std::string::npos) << run.error;
        EXPECT_EQ(run.error.find('\n'), std::string::npos) << run.error;
    }
    EXPECT_FALSE(fs::exists(output));
}

TEST(gThumbnailHostTest, ForeignMissingAndOversizedFilesEndWithAMessageAndNoOutput)
{
    const fs::path folder = testsupport::FreshFolder("host-refusals");
    const std::string output = (folder / "out.png").string();
    const std::string foreign = (folder / "notes.txt").string();
    testsupport::WriteFileBytes(foreign, FileBytes(300, 'n'));
    // A full painting whose header claims 20000 x 20000 pixels (400 Mpx).
    const std::string crafted = (folder / "crafted.tzp").string();
    testsupport::WriteFileBytes(crafted, testsupport::PaintingWith(testsupport::PngOfPattern(200, 150),
                                                                   testsupport::PngClaiming(20000, 20000)));
    // A preview that is no PNG (the program stores PNG alone).
    const std::string tiff = (folder / "tiff.tzp").string();
    testsupport::WriteFileBytes(tiff, testsupport::PaintingWith(testsupport::EncodedAs("TIFF", 200, 150, 0xFF336699u)));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{foreign, output}, "no thumbnail"},
        {{"--extractor", foreign, output}, "no thumbnail"},
        {{(folder / "missing.tzp").string(), output}, "cannot be read"},
        {{tiff, output}, "no thumbnail"},
        {{"--extractor", tiff, output}, "no thumbnail"},
    };
    for (const Case& c : cases) {
        const HostRun run = RunHost(c.args);
        EXPECT_EQ(run.code, kHostFailed) << testing::PrintToString(c.args);
        EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
        EXPECT_FALSE(fs::exists(output));
    }
    // The same file uses its preview: at 256 as every file does, at 512 in place of the full painting
    // its header makes too large to decode.
    for (const char* size : {"256", "512"}) {
        EXPECT_EQ(RunHost({"-s", size, crafted, output}).code, kHostDone) << size;
        EXPECT_EQ(SizeOf(output), std::make_pair(200, 150)) << size;
    }
}

// The host program itself run as a child, as the desktop runs it: its wait status and the memory and
// processor time it used.
struct ChildRun {
    int status = -1;
    int64_t peakBytes = 0;
    double cpuSeconds = 0.0;
};

// The host program started as a child (its address space already held to addressSpaceBytes when
// that is not 0, as a limit its starter set); its process id, or 0.
pid_t StartHostProgram(const std::vector<std::string>& args, int64_t addressSpaceBytes = 0)
{
    std::vector<std::string> all{kLibraries + "tintora-thumbnailer"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (addressSpaceBytes == 0)
        return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
    pid = ::fork();
    if (pid == 0) {
        const rlimit limit{rlim_t(addressSpaceBytes), rlim_t(addressSpaceBytes)};
        if (::setrlimit(RLIMIT_AS, &limit) == 0) ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    return pid > 0 ? pid : 0;
}

ChildRun RunHostProgram(const std::vector<std::string>& args, int64_t addressSpaceBytes = 0)
{
    ChildRun run;
    const pid_t pid = StartHostProgram(args, addressSpaceBytes);
    if (pid == 0) return run;
    rusage usage{};
    while (::wait4(pid, &run.status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakBytes = int64_t(usage.ru_maxrss) * 1024;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// The largest PNG of a w x h painting: colour with alpha, every pixel different (noise), its rows
// stored in deflate blocks as they are. No encoder writes a larger one.
FileBytes LargestPng(uint32_t w, uint32_t h)
{
    const size_t rowBytes = 1 + size_t(w) * 4;
    FileBytes rows(rowBytes * h);
    uint64_t noise = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < rows.size(); ++i) {
        noise = noise * 6364136223846793005ull + 1442695040888963407ull;
        rows[i] = i % rowBytes == 0 ? 0 : uint8_t(noise >> 56); // each row's filter byte: none
    }
    FileBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto be32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(v >> shift));
    };
    // Closes the chunk whose type starts at at with its CRC.
    const auto endChunk = [&](size_t at) {
        be32(uint32_t(crc32(0, png.data() + at, uInt(png.size() - at))));
    };
    be32(13);
    size_t at = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    be32(w);
    be32(h);
    png.insert(png.end(), {8, 6, 0, 0, 0});
    endChunk(at);
    const size_t blocks = (rows.size() + 65534) / 65535;
    be32(uint32_t(2 + rows.size() + 5 * blocks + 4));
    at = png.size();
    png.reserve(png.size() + 16 + rows.size() + 5 * blocks + 16);
    png.insert(png.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
    for (size_t from = 0; from < rows.size();) {
        const size_t n = std::min<size_t>(rows.size() - from, 65535);
        const bool last = from + n == rows.size();
        png.insert(png.end(), {uint8_t(last), uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        png.insert(png.end(), rows.begin() + std::ptrdiff_t(from), rows.begin() + std::ptrdiff_t(from + n));
        from += n;
    }
    be32(uint32_t(adler32(1, rows.data(), uInt(rows.size()))));
    endChunk(at);
    be32(0);
    at = png.size();
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    endChunk(at);
    return png;
}

// The largest painting the thumbnails take whole, its full painting the largest PNG it can be, comes
// out at the largest size within the limits the host holds itself to.
TEST(gThumbnailHostTest, TheLargestSoundThumbnailComesOutWithinTheHostsLimits)
{
    const fs::path folder = testsupport::FreshFolder("host-largest");
    const std::string input = (folder / "large.tzp").string(), output = (folder / "out.png").string();
    testsupport::WriteFileBytes(input, testsupport::PaintingWith(testsupport::PngOfPattern(200, 200), LargestPng(8192, 8192)));
    static_assert(int64_t(8192) * 8192 == CPNGReader::kFullPixelBudget);
    const ChildRun run = RunHostProgram({"-s", std::to_string(kHostMaxSize), input, output});
    ASSERT_TRUE(WIFEXITED(run.status)) << "signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
    EXPECT_EQ(WEXITSTATUS(run.status), kHostDone);
    EXPECT_EQ(SizeOf(output), std::make_pair(kHostMaxSize, kHostMaxSize));
    EXPECT_LT(run.cpuSeconds, double(kHostCpuSeconds));
    // The picture needs a good part of the limit: held to a quarter of it, the same run ends without
    // a thumbnail, so a limit cut that far would cost the largest sound paintings theirs.
    if (!platform::AddressSpaceLimitAvailable()) return;
    fs::remove(output);
    const ChildRun tight = RunHostProgram({"-s", std::to_string(kHostMaxSize), input, output}, kHostAddressSpaceBytes / 4);
    EXPECT_FALSE(WIFEXITED(tight.status) && WEXITSTATUS(tight.status) == kHostDone);
    EXPECT_FALSE(fs::exists(output));
}

// The host program holds itself to its processor time, with no core dump (and, where the build can
// limit it, to its address space) from its start: its limits as it ends, read before it is reaped.
TEST(gThumbnailHostTest, TheHostProgramHoldsItselfToItsLimits)
{
    const pid_t pid = StartHostProgram({});
    ASSERT_NE(pid, 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::map<std::string, std::pair<std::string, std::string>> limits;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 26) continue;
        std::istringstream values(line.substr(26));
        std::string soft, hard;
        values >> soft >> hard;
        std::string name = line.substr(0, 26);
        name.erase(name.find_last_not_of(' ') + 1);
        limits[name] = {soft, hard};
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), kHostBadArguments);
    EXPECT_EQ(limits["Max cpu time"], std::make_pair(std::to_string(kHostCpuSeconds), std::to_string(kHostCpuSeconds + 1)));
    EXPECT_EQ(limits["Max core file size"], std::make_pair(std::string("0"), std::string("0")));
    if (platform::AddressSpaceLimitAvailable()) {
        const std::string bytes = std::to_string(kHostAddressSpaceBytes);
        EXPECT_EQ(limits["Max address space"], std::make_pair(bytes, bytes));
    }
}

// The host's limits include its deadline on the clock: a process held to them finds its alarm set.
TEST(gThumbnailHostTest, TheHostsLimitsSetItsDeadline)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        (void)gHoldThumbnailHostToLimits();
        // alarm(0) answers the seconds the alarm had left.
        ::_exit(int(std::min(::alarm(0), 255u)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_LE(WEXITSTATUS(status), kHostDeadlineSeconds);
    EXPECT_GT(WEXITSTATUS(status), kHostDeadlineSeconds / 2);
}

// A full painting whose PNG header gives sides within its budget while its chunk claims more bytes
// than the host may hold: the host ends without a thumbnail, within its memory limit. (The file is
// sparse: it takes no room on the disk.)
TEST(gThumbnailHostTest, AFileThatWouldNeedMoreMemoryEndsWithinTheLimit)
{
    if (!platform::AddressSpaceLimitAvailable()) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
    const fs::path folder = testsupport::FreshFolder("host-memory");
    const std::string input = (folder / "claims.tzp").string(), output = (folder / "out.png").string();
    const uint64_t claimed = uint64_t(kHostAddressSpaceBytes) + (uint64_t(1) << 30);
    testsupport::PaintingFileBytes file;
    file.Header().Canvas(8192, 8192).Chunk(kChunkPreview, testsupport::PngOfPattern(200, 200));
    file.Head(kChunkFullComposite, claimed).Raw(testsupport::PngClaiming(8192, 8192));
    testsupport::WriteFileBytes(input, file.bytes);
    fs::resize_file(input, file.bytes.size() - testsupport::PngClaiming(8192, 8192).size() + claimed);
    const ChildRun run = RunHostProgram({"-s", "512", input, output});
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), kHostFailed);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_LT(run.peakBytes, kHostAddressSpaceBytes);
}

TEST(gThumbnailHostTest, TheProviderByDefaultAndTheExtractorOnRequest)
{
    const fs::path folder = testsupport::FreshFolder("host-thumbnails");
    const std::string input = (folder / "in.tzp").string(), output = (folder / "out.png").string();
    testsupport::WriteFileBytes(input, testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    ASSERT_EQ(RunHost({"-s", "96", input, output}).code, kHostDone);
    EXPECT_EQ(SizeOf(output), std::make_pair(96, 72));
    ASSERT_EQ(RunHost({"--extractor", "-s", "96", input, output}).code, kHostDone);
    EXPECT_EQ(SizeOf(output), std::make_pair(96, 96));
    ASSERT_EQ(RunHost({input, output}).code, kHostDone); // the default size
    EXPECT_EQ(SizeOf(output), std::make_pair(128, 96));

    // A 16:9 painting: up to 256 the stored preview (200 on its longer side) serves and is never
    // enlarged; above 256 the full painting is fitted, its longer side the size asked.
    const std::string wide = (folder / "wide.tzp").string();
    testsupport::WriteFileBytes(wide, testsupport::PaintingWith(testsupport::PngOfPattern(200, 112),
                                                                testsupport::PngOfPattern(1600, 900)));
    ASSERT_EQ(RunHost({"-s", "256", wide, output}).code, kHostDone);
    EXPECT_EQ(SizeOf(output), std::make_pair(200, 112));
    ASSERT_EQ(RunHost({"-s", "257", wide, output}).code, kHostDone);
    EXPECT_EQ(SizeOf(output), std::make_pair(257, 144));
    ASSERT_EQ(RunHost({"-s", "512", wide, output}).code, kHostDone);
    EXPECT_EQ(SizeOf(output), std::make_pair(512, 288));
}

// The libraries are loaded from the host's own folder by its full path: with that folder unknown
// (empty) or relative, none is taken from the current folder, even where they stand there.
TEST(gThumbnailHostTest, TheLibrariesAreNeverTakenFromTheCurrentFolder)
{
    const fs::path folder = testsupport::FreshFolder("host-here");
    const std::string input = (folder / "in.tzp").string(), output = (folder / "out.png").string();
    testsupport::WriteFileBytes(input, testsupport::PaintingWith(testsupport::PngOfPattern(20, 15)));
    const fs::path here = fs::current_path();
    fs::current_path(kLibraries);
    std::string unknown, relative;
    const int32_t fromNowhere = gRunThumbnailHost({input, output}, "", &unknown);
    const int32_t fromHere = gRunThumbnailHost({input, output}, "./", &relative);
    fs::current_path(here);
    EXPECT_EQ(fromNowhere, kHostNoLibrary) << unknown;
    EXPECT_EQ(fromHere, kHostNoLibrary) << relative;
    EXPECT_FALSE(fs::exists(output));
}

TEST(gThumbnailHostTest, APipeNamedLikeAPaintingIsRefusedAtOnce)
{
    const fs::path folder = testsupport::FreshFolder("host-pipe");
    const std::string pipe = (folder / "waiting.tzp").string(), output = (folder / "out.png").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{pipe, output},
                                                 std::vector<std::string>{"--extractor", pipe, output}}) {
        auto run = std::async(std::launch::async, [&args] { return RunHost(args); });
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << testing::PrintToString(args) << ": the host waits on the pipe";
            // A writer that comes and goes releases the waiting reader.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) (void)::close(writer);
        }
        EXPECT_EQ(run.get().code, kHostFailed) << testing::PrintToString(args);
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST(gThumbnailHostTest, NoLinkAtOrBesideTheOutputIsWrittenThrough)
{
    // Links planted at the output's name and where a fixed temporary name would be, leading to a
    // file of the user's.
    const fs::path folder = testsupport::FreshFolder("host-planted");
    const fs::path input = folder / "in.tzp", output = folder / "out.png", victim = folder / "victim.txt";
    testsupport::WriteFileBytes(input, testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    testsupport::WriteFileBytes(victim, FileBytes{'k', 'e', 'e', 'p'});
    for (const char* suffix : {".part", ".new", ".tmp"}) fs::create_symlink(victim, output.string() + suffix);
    fs::create_symlink(victim, output);
    ASSERT_EQ(RunHost({"-s", "96", input.string(), output.string()}).code, kHostDone);
    EXPECT_FALSE(fs::is_symlink(output)); // the thumbnail took the link's place
    EXPECT_EQ(SizeOf(output), std::make_pair(96, 72));
    EXPECT_EQ(testsupport::ReadFileBytes(victim), (FileBytes{'k', 'e', 'e', 'p'}));
    // Nothing but the planted links, the files and the thumbnail: no temporary is left either.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++entries;
        if (entry.is_symlink()) {
            EXPECT_EQ(fs::read_symlink(entry.path()), victim);
        }
    }
    EXPECT_EQ(entries, 6u);
}

// The output is never the painting itself: not by its own name, nor by a link to it (either way),
// nor by a second hard link.
TEST(gThumbnailHostTest, AnOutputThatIsTheInputIsRefused)
{
    const fs::path folder = testsupport::FreshFolder("host-same-file");
    const fs::path input = folder / "in.tzp";
    const FileBytes painting = testsupport::PaintingWith(testsupport::PngOfPattern(200, 150));
    testsupport::WriteFileBytes(input, painting);
    fs::create_symlink(input, folder / "alias.png");
    fs::create_symlink("in.tzp", folder / "relative.tzp");
    fs::create_hard_link(input, folder / "hard.png");
    const std::vector<std::vector<std::string>> cases = {
        {input.string(), input.string()},
        {"-s", "96", input.string(), (folder / "alias.png").string()},
        {(folder / "relative.tzp").string(), input.string()},
        {"--extractor", input.string(), (folder / "hard.png").string()},
    };
    for (const auto& args : cases) {
        const HostRun run = RunHost(args);
        EXPECT_EQ(run.code, kHostBadArguments) << testing::PrintToString(args);
        EXPECT_NE(run.error.find("is the input file itself"), std::string::npos) << run.error;
        EXPECT_EQ(testsupport::ReadFileBytes(input), painting);
        EXPECT_TRUE(fs::is_symlink(folder / "alias.png"));
    }
    // A link to another file is no alias of the input.
    const fs::path other = folder / "other.txt";
    testsupport::WriteFileBytes(other, FileBytes{'o'});
    fs::create_symlink(other, folder / "out.png");
    EXPECT_EQ(RunHost({input.string(), (folder / "out.png").string()}).code, kHostDone);
}

// A thumbnail written where a link stood is an ordinary file of 0644: the rights of the file the
// link led to (a set-user-id program, say) are not taken over, nor those of a file it replaces.
TEST(gThumbnailHostTest, AThumbnailIsWrittenWith0644WhateverStoodThere)
{
    const fs::path folder = testsupport::FreshFolder("host-rights");
    const fs::path input = folder / "in.tzp", victim = folder / "program";
    testsupport::WriteFileBytes(input, testsupport::PaintingWith(testsupport::PngOfPattern(200, 150)));
    testsupport::WriteFileBytes(victim, FileBytes{'#', '!'});
    ASSERT_EQ(::chmod(victim.c_str(), 04755), 0);
    fs::create_symlink(victim, folder / "linked.png");
    testsupport::WriteFileBytes(folder / "plain.png", FileBytes{'x'});
    ASSERT_EQ(::chmod((folder / "plain.png").c_str(), 0700), 0);
    const mode_t mask = ::umask(0);
    for (const char* name : {"linked.png", "plain.png", "new.png"}) {
        SCOPED_TRACE(name);
        const std::string output = (folder / name).string();
        EXPECT_EQ(RunHost({"-s", "96", input.string(), output}).code, kHostDone);
        struct stat info{};
        ASSERT_EQ(::lstat(output.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0644u);
    }
    (void)::umask(mask);
    struct stat info{};
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 04755u);
}

TEST(gThumbnailHostTest, RegisteringPutsTheEntryWhereTheServiceLooks)
{
    const fs::path data = testsupport::FreshFolder("host-registration");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The host's own services see the same data folder and start no desktop program.
    platform::FakeShell shell;
    shell.appDataFolder = data.string() + "/";
    platform::ScopedService<platform::Shell> installed(shell);
    const fs::path entry = data / "thumbnailers" / "tintora.thumbnailer";
    EXPECT_EQ(RunHost({"--unregister"}).code, kHostDone);
    EXPECT_EQ(RunHost({"--register"}).code, kHostDone);
    EXPECT_EQ(RunHost({"--register"}).code, kHostDone);
    ASSERT_TRUE(fs::exists(entry));
    const FileBytes text = testsupport::ReadFileBytes(entry);
    EXPECT_NE(std::string(text.begin(), text.end()).find("Exec=" + kLibraries + "tintora-thumbnailer -s %s %i %o"),
              std::string::npos);
    // The extractor's unregistration leaves the provider's entry; the provider's removes it.
    EXPECT_EQ(RunHost({"--unregister", "--extractor"}).code, kHostDone);
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_EQ(RunHost({"--unregister"}).code, kHostDone);
    EXPECT_FALSE(fs::exists(entry));
}

// Sets an environment variable for a scope.
struct ScopedEnvironment {
    std::string name;
    std::string old;
    bool had = false;
    ScopedEnvironment(const char* variable, const std::string& value) : name(variable)
    {
        if (const char* v = std::getenv(variable)) {
            old = v;
            had = true;
        }
        ::setenv(variable, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (had) ::setenv(name.c_str(), old.c_str(), 1);
        else ::unsetenv(name.c_str());
    }
};

TEST(gThumbnailHostTest, RegisteringInstallsTheFileTypeForTheUserAndRefreshesTheDatabase)
{
    const fs::path data = testsupport::FreshFolder("host-file-type");
    const fs::path tools = testsupport::FreshFolder("host-file-type-tools");
    const fs::path none = testsupport::FreshFolder("host-file-type-no-tools");
    const fs::path updater = tools / "update-mime-database";
    const fs::path log = tools / "runs.log";
    // The updater takes its time, then notes its arguments: the host returns only after that.
    const std::string script = "#!/bin/sh\n/bin/sleep 0.5\necho \"$0 $1\" >> '" + log.string() + "'\n";
    testsupport::WriteFileBytes(updater, FileBytes(script.begin(), script.end()));
    fs::permissions(updater, fs::perms::owner_all);
    const auto runs = [&] {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    ScopedEnvironment dataHome("XDG_DATA_HOME", data.string());
    ScopedEnvironment path("PATH", tools.string());
    platform::FakeShell shell;
    shell.appDataFolder = data.string() + "/";
    platform::ScopedService<platform::Shell> installed(shell);
    const fs::path package = data / "mime" / "packages" / "tintora.xml";
    const std::string refresh = updater.string() + " " + data.string() + "/mime/";

    HostRun run = RunHost({"--register"});
    ASSERT_EQ(run.code, kHostDone) << run.error;
    EXPECT_EQ(run.error, "");
    const FileBytes installedText = testsupport::ReadFileBytes(package);
    EXPECT_EQ(installedText, testsupport::ReadFileBytes(fs::path(TINTORA_SOURCE_DIR) / "resources/desktop/tintora.xml"));
    EXPECT_EQ(runs(), std::vector<std::string>{refresh});

    // The provider's entry stays when the extractor is unregistered, and the file type with it.
    EXPECT_EQ(RunHost({"--unregister", "--extractor"}).code, kHostDone);
    EXPECT_TRUE(fs::exists(package));
    EXPECT_EQ(runs().size(), 1u);
    EXPECT_EQ(RunHost({"--unregister"}).code, kHostDone);
    EXPECT_FALSE(fs::exists(package));
    EXPECT_EQ(runs(), (std::vector<std::string>{refresh, refresh}));

    // Without the updater the file type is still installed, and the run says what is missing.
    {
        ScopedEnvironment noTools("PATH", none.string());
        run = RunHost({"--register"});
        EXPECT_EQ(run.code, kHostDone);
        EXPECT_NE(run.error.find("update-mime-database is not installed"), std::string::npos) << run.error;
        EXPECT_TRUE(fs::exists(package));
        EXPECT_EQ(runs().size(), 2u);
    }
    // An updater that fails is told, with its exit code; the file type is in place all the same.
    {
        const fs::path failing = testsupport::FreshFolder("host-file-type-failing");
        const std::string fails = "#!/bin/sh\nexit 3\n";
        testsupport::WriteFileBytes(failing / "update-mime-database", FileBytes(fails.begin(), fails.end()));
        fs::permissions(failing / "update-mime-database", fs::perms::owner_all);
        ScopedEnvironment failingTools("PATH", failing.string());
        run = RunHost({"--register"});
        EXPECT_EQ(run.code, kHostDone);
        EXPECT_NE(run.error.find("update-mime-database failed (exit code 3)"), std::string::npos) << run.error;
        EXPECT_TRUE(fs::exists(package));
    }
    // A package of someone else's stays when the last library is unregistered.
    testsupport::WriteFileBytes(package, FileBytes{'<', '/', '>'});
    EXPECT_EQ(RunHost({"--unregister"}).code, kHostDone);
    EXPECT_TRUE(fs::exists(package));
    EXPECT_FALSE(fs::exists(data / "thumbnailers" / "tintora.thumbnailer"));
}

} // namespace
