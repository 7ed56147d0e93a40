#include "framework/platform/Shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::LinuxShell;
using platform::Shell;

fs::path FreshDir(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteExecutable(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

// The NUL-separated arguments a recording script wrote, or nothing when it never ran.
std::vector<std::string> ReadArguments(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

bool WaitForFile(const fs::path& file)
{
    for (int i = 0; i < 500 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(file);
}

// A stand-in opener first on PATH: it records its arguments and exits with $TZ_OPENER_EXIT.
class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = FreshDir("tz_shell_opener");
        fs::create_directories(dir_ / "bin");
        WriteExecutable(dir_ / "bin" / "xdg-open",
                        "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$TZ_ARGV_FILE.tmp\"\n"
                        "mv \"$TZ_ARGV_FILE.tmp\" \"$TZ_ARGV_FILE\"\nexit ${TZ_OPENER_EXIT:-0}\n");
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        ::setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        ::setenv("TZ_ARGV_FILE", argvFile().c_str(), 1);
        ::unsetenv("TZ_OPENER_EXIT");
        // The stand-in opener answers at once, but a loaded machine may take a while to start it.
        shell_.openerWaitMilliseconds = 5000;
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath_.c_str(), 1);
        ::unsetenv("TZ_ARGV_FILE");
        ::unsetenv("TZ_OPENER_EXIT");
        fs::remove_all(dir_);
    }
    std::string argvFile() const { return (dir_ / "argv").string(); }

    fs::path dir_;
    std::string oldPath_;
    LinuxShell shell_;
};

TEST_F(OpenerTest, AWebAddressReachesTheOpenerAsOneArgument)
{
    const std::string url = "https://example.com/a b;c&d|e$(x)'\"";
    EXPECT_EQ(shell_.Open(url, "--ignored"), Shell::kOpenDone);
    EXPECT_EQ(ReadArguments(argvFile()), (std::vector<std::string>{url}));

    fs::remove(argvFile());
    EXPECT_EQ(shell_.Open("mailto:ann@example.com?subject=Hi there", ""), Shell::kOpenDone);
    EXPECT_EQ(ReadArguments(argvFile()), (std::vector<std::string>{"mailto:ann@example.com?subject=Hi there"}));
}

TEST_F(OpenerTest, OtherSchemesAreRefusedWithoutRunningAnything)
{
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "JavaScript:x", "ftp://example.com/",
                            "http:relative", "https://example.com/\nsecond", "data:text/html,hi"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(shell_.Open(url, ""), Shell::kOpenNoAssociation);
    }
    EXPECT_FALSE(fs::exists(argvFile()));
    EXPECT_TRUE(LinuxShell::IsAllowedAddress("HTTPS://example.com"));
    EXPECT_FALSE(LinuxShell::LooksLikeAddress("C:\\Docs\\a.txt")); // a drive is no scheme
}

TEST_F(OpenerTest, DocumentsGoToTheOpenerWholeAndTheirFailuresAreMapped)
{
    const fs::path document = dir_ / "a;b c $(rm).txt";
    std::ofstream(document) << "x";
    EXPECT_EQ(shell_.Open(document.string(), "ignored"), Shell::kOpenDone);
    EXPECT_EQ(ReadArguments(argvFile()), (std::vector<std::string>{document.string()}));

    EXPECT_EQ(shell_.Open((dir_ / "missing.txt").string(), ""), Shell::kOpenFileNotFound);
    // The opener's verdicts: 2 the target is gone; any other failure (3 no program for it, 4 that
    // program failed, a bad argument) is the opener's own, for a document and an address alike.
    ::setenv("TZ_OPENER_EXIT", "2", 1);
    EXPECT_EQ(shell_.Open(document.string(), ""), Shell::kOpenFileNotFound);
    for (const char* status : {"1", "3", "4"}) {
        SCOPED_TRACE(status);
        ::setenv("TZ_OPENER_EXIT", status, 1);
        EXPECT_EQ(shell_.Open(document.string(), ""), Shell::kOpenOpenerFailed);
        EXPECT_EQ(shell_.Open("https://example.com/", ""), Shell::kOpenOpenerFailed);
    }
    ::unsetenv("TZ_OPENER_EXIT");
    WriteExecutable(dir_ / "bin" / "xdg-open", "#!/bin/sh\nkill -9 $$\n");
    EXPECT_EQ(shell_.Open(document.string(), ""), Shell::kOpenOpenerFailed);

    // Without any opener installed a document has no program.
    ::setenv("PATH", (dir_ / "nothing").string().c_str(), 1);
    EXPECT_EQ(shell_.Open(document.string(), ""), Shell::kOpenNoAssociation);
    EXPECT_EQ(shell_.Open("https://example.com/", ""), Shell::kOpenNoAssociation);
}

// A document with an execute bit (every file on some drives has one) still goes to the opener; only
// the explicit start runs a program, with its parameters as an argument vector.
TEST_F(OpenerTest, OnlyStartProgramRunsAProgramWithItsParametersAsAnArgumentVector)
{
    const fs::path program = dir_ / "update tool";
    const fs::path record = dir_ / "program-argv";
    WriteExecutable(program, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"" + record.string() + ".tmp\"\nmv \"" +
                                 record.string() + ".tmp\" \"" + record.string() + "\"\n");
    EXPECT_EQ(shell_.Open(program.string(), "-q"), Shell::kOpenDone);
    EXPECT_EQ(ReadArguments(argvFile()), (std::vector<std::string>{program.string()}));
    EXPECT_FALSE(fs::exists(record));

    fs::remove(argvFile());
    EXPECT_EQ(shell_.StartProgram(program.string(), "-q \"two words\" ;rm$HOME"), Shell::kOpenDone);
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ(ReadArguments(record),
              (std::vector<std::string>{program.string(), "-q", "two words", ";rm$HOME"}));
    EXPECT_FALSE(fs::exists(argvFile())); // programs run themselves, not through the opener

    const fs::path broken = dir_ / "broken";
    std::ofstream(broken) << "\x7f" "ELF garbage";
    fs::permissions(broken, fs::perms::owner_all);
    EXPECT_EQ(shell_.StartProgram(broken.string(), ""), Shell::kOpenBadFormat);
    const fs::path plain = dir_ / "plain.txt";
    std::ofstream(plain) << "x";
    EXPECT_EQ(shell_.StartProgram(plain.string(), ""), Shell::kOpenAccessDenied);
    EXPECT_EQ(shell_.StartProgram(dir_.string(), ""), Shell::kOpenAccessDenied);
    EXPECT_EQ(shell_.StartProgram((dir_ / "missing").string(), ""), Shell::kOpenFileNotFound);
}

// The argument vector form: the arguments as they are (no splitting, no quotes), in the working
// folder given; a file becomes runnable only through MakeExecutable.
TEST_F(OpenerTest, StartProgramArgvPassesEachArgumentWholeInTheWorkingFolder)
{
    const fs::path program = dir_ / "update tool";
    const fs::path record = dir_ / "argv-record";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" \"$(pwd)\" > \"" + record.string() +
                                  ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" + record.string() + "\"\n";
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> arguments{"-q", "two words", "\"quoted\"", ";rm$HOME", ""};
    EXPECT_EQ(shell_.StartProgramArgv(program.string(), arguments, dir_.string()), Shell::kOpenAccessDenied);
    EXPECT_FALSE(shell_.MakeExecutable("relative/file"));
    EXPECT_FALSE(shell_.MakeExecutable(dir_.string()));
    ASSERT_TRUE(shell_.MakeExecutable(program.string()));
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
    EXPECT_EQ(shell_.StartProgramArgv(program.string(), arguments, dir_.string()), Shell::kOpenDone);
    ASSERT_TRUE(WaitForFile(record));
    EXPECT_EQ(ReadArguments(record), (std::vector<std::string>{program.string(), "-q", "two words", "\"quoted\"",
                                                               ";rm$HOME", "", fs::canonical(dir_).string()}));
    EXPECT_EQ(shell_.StartProgramArgv((dir_ / "missing").string(), {}, ""), Shell::kOpenFileNotFound);
}

// Whether the child pid has ended without being collected (false once it was).
bool ChildEndedUncollected(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// An opener that takes its time (some run the program they hand the target to) is not waited for; it
// is collected by a later call once it has ended. Only the opener's own process is looked at: other
// programs this test process started may end at any time.
TEST_F(OpenerTest, ASlowOpenerIsNotAwaitedAndIsReapedLater)
{
    const fs::path document = dir_ / "slow.txt";
    std::ofstream(document) << "x";
    // The stand-in writes down its process and ends only once the test lets it, after Open returned.
    const fs::path pidFile = dir_ / "opener-pid";
    const fs::path go = dir_ / "go";
    const std::string pid = pidFile.string();
    WriteExecutable(dir_ / "bin" / "xdg-open", "#!/bin/sh\necho $$ > '" + pid + ".tmp'\nmv '" + pid + ".tmp' '" +
                                                   pid + "'\nwhile [ ! -e '" + go.string() +
                                                   "' ]; do sleep 0.05; done\nexit 3\n");
    shell_.openerWaitMilliseconds = LinuxShell::kOpenerWaitMilliseconds;
    EXPECT_EQ(shell_.Open(document.string(), ""), Shell::kOpenDone); // its late verdict is not heard
    shell_.openerWaitMilliseconds = 5000;
    ASSERT_TRUE(WaitForFile(pidFile));
    std::ofstream(go) << "";
    pid_t opener = 0;
    std::ifstream(pidFile) >> opener;
    ASSERT_GT(opener, 0);
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
        ended = ChildEndedUncollected(opener);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ended);
    WriteExecutable(dir_ / "bin" / "xdg-open", "#!/bin/sh\nexit 3\n");
    EXPECT_EQ(shell_.Open("https://example.com/", ""), Shell::kOpenOpenerFailed); // an early verdict is heard
    EXPECT_FALSE(ChildEndedUncollected(opener));
}

// A cold desktop's opener may answer after Open has returned (the real one failed after 296 to
// 551 ms under load): its failure is heard then, with the target, and so is a late success. The
// stand-in opener answers only once the test lets it, after Open has returned, on any machine.
TEST_F(OpenerTest, AnOpenersLateAnswerIsHeard)
{
    std::mutex mutex;
    std::condition_variable heard;
    std::vector<std::pair<std::string, int32_t>> answers;
    shell_.SetLateOpenerAnswer([&](const std::string& target, int32_t result) {
        const std::lock_guard<std::mutex> lock(mutex);
        answers.emplace_back(target, result);
        heard.notify_all();
    });
    shell_.openerWaitMilliseconds = LinuxShell::kOpenerWaitMilliseconds;
    const fs::path document = dir_ / "late.txt";
    std::ofstream(document) << "x";
    const fs::path go = dir_ / "go";
    struct Case {
        std::string target;
        int exit;
        int32_t result;
    } cases[] = {
        {document.string(), 4, Shell::kOpenOpenerFailed},
        {document.string(), 2, Shell::kOpenFileNotFound},
        {"https://example.com/", 0, Shell::kOpenDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        fs::remove(go);
        WriteExecutable(dir_ / "bin" / "xdg-open", "#!/bin/sh\nwhile [ ! -e '" + go.string() + "' ]; do sleep 0.05; done\n" +
                                                       "exit " + std::to_string(c.exit) + "\n");
        answers.clear();
        EXPECT_EQ(shell_.Open(c.target, ""), Shell::kOpenDone); // no answer yet: the window goes on
        std::ofstream(go) << "";
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(heard.wait_for(lock, std::chrono::seconds(60), [&] { return !answers.empty(); }));
        EXPECT_EQ(answers, (std::vector<std::pair<std::string, int32_t>>{{c.target, c.result}}));
    }
}

// Some mail programs attach the files an address names: only recipients, subject and body pass.
TEST_F(OpenerTest, MailAddressesCarryOnlyRecipientsSubjectAndBody)
{
    const struct {
        const char* address;
        const char* passed;
    } cases[] = {
        {"mailto:ann@example.com", "mailto:ann@example.com"},
        {"mailto:ann@example.com?subject=Hi&body=See%20you", "mailto:ann@example.com?subject=Hi&body=See%20you"},
        {"mailto:ann@example.com?attach=/home/ann/.ssh/id_rsa&subject=Hi", "mailto:ann@example.com?subject=Hi"},
        {"MAILTO:ann@example.com?Attachment=a&BODY=b&cc=x@y&bcc=z@y&x-attach=c", "MAILTO:ann@example.com?BODY=b"},
        {"mailto:ann@example.com?attach=%2Fetc%2Fpasswd", "mailto:ann@example.com"},
        {"mailto:ann@example.com?&&subject&body=", "mailto:ann@example.com?subject&body="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        fs::remove(argvFile());
        EXPECT_EQ(shell_.Open(c.address, ""), Shell::kOpenDone);
        EXPECT_EQ(ReadArguments(argvFile()), (std::vector<std::string>{c.passed}));
    }
}

TEST(ShellParameters, SplitAtSpacesOutsideQuotes)
{
    const struct {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  a   b ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"; | & $(x)", {";", "|", "&", "$(x)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LinuxShell::SplitParameters(c.text), c.args);
    }
}

// ---- file system --------------------------------------------------------------------------------------

TEST(ShellFiles, FoldersAreMadeListedAndDeletedWithoutChangingTheCurrentFolder)
{
    const fs::path dir = FreshDir("tz_shell_files");
    const fs::path cwd = fs::current_path();
    LinuxShell shell;
    const std::string base = dir.string();

    EXPECT_TRUE(shell.MakeFolderPath(base + "/a//b/c/"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
    EXPECT_TRUE(shell.MakeFolderPath(base + "/a/b/c")); // already there
    EXPECT_TRUE(shell.FolderExists(base + "/a/b"));
    EXPECT_TRUE(shell.PathExists(base + "/a/b"));
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(shell.MakeFolderPath(base + "/file/sub"));
    EXPECT_FALSE(shell.MakeFolder(base + "/file"));
    EXPECT_TRUE(shell.MakeFolder(base + "/single"));
    // Relative paths would land in whatever the current folder is: refused.
    EXPECT_FALSE(shell.MakeFolder("tz_relative_folder"));
    EXPECT_FALSE(shell.MakeFolderPath("C:/tz_relative/folder"));
    EXPECT_FALSE(fs::exists("tz_relative_folder"));
    EXPECT_FALSE(fs::exists("C:"));
    EXPECT_FALSE(shell.FolderExists(base + "/file"));
    EXPECT_TRUE(shell.PathExists(base + "/file"));

    // Listing: byte order, links marked as links.
    std::ofstream(dir / "B") << "x";
    std::ofstream(dir / "\xC3\xA9t\xC3\xA9") << "x";
    EXPECT_TRUE(shell.MakeShortcut(base + "/a", base + "/link-to-a"));
    std::vector<Shell::Entry> entries;
    ASSERT_TRUE(shell.ListFolder(base, &entries));
    std::vector<std::string> names;
    for (const Shell::Entry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "file", "link-to-a", "single", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_TRUE(entries[1].folder);
    EXPECT_FALSE(entries[2].folder);
    EXPECT_TRUE(entries[3].link);
    EXPECT_FALSE(entries[3].folder);
    EXPECT_FALSE(shell.ListFolder(base + "/missing", &entries));

    std::string target;
    bool folder = false;
    ASSERT_TRUE(shell.ResolveShortcut(base + "/link-to-a", &target, &folder));
    EXPECT_EQ(target, fs::canonical(dir / "a").string() + "/");
    EXPECT_TRUE(folder);
    EXPECT_FALSE(shell.ResolveShortcut(base + "/file", &target, &folder)); // no link
    EXPECT_TRUE(shell.MakeShortcut(base + "/gone", base + "/broken"));
    EXPECT_FALSE(shell.ResolveShortcut(base + "/broken", &target, &folder));

    EXPECT_TRUE(shell.DeleteFile(base + "/file"));
    EXPECT_FALSE(shell.PathExists(base + "/file"));
    EXPECT_FALSE(shell.DeleteFile(base + "/file"));
    EXPECT_FALSE(shell.DeleteFile(base + "/a")); // folders are not files
    EXPECT_TRUE(shell.DeleteFile(base + "/link-to-a")); // the link goes, its target stays
    EXPECT_TRUE(fs::is_directory(dir / "a"));

    EXPECT_EQ(fs::current_path(), cwd);
    fs::remove_all(dir);
}

TEST(ShellFolders, TheExecutableFolderHoldsTheProgram)
{
    LinuxShell shell;
    const std::string folder = shell.ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder + fs::read_symlink("/proc/self/exe").filename().string(), fs::read_symlink("/proc/self/exe").string());
}

// Where the kernel does not name the program (no /proc), its folder is unknown: the current folder,
// which may be anyone's, is not taken for it.
TEST(ShellFolders, WithoutTheKernelsNameTheCurrentFolderIsNotTaken)
{
    class Unnamed : public LinuxShell {
    protected:
        std::string KernelProgramFolder() override { return {}; }
    };
    Unnamed shell;
    EXPECT_EQ(shell.ExecutableFolder(), "");
}

// The environment is this double's own, so the tests never depend on the machine's.
class EnvironmentShell : public LinuxShell {
public:
    std::map<std::string, std::string> variables;

protected:
    std::string Environment(const char* name) override
    {
        auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    }
    std::string HomeFolder() override { return Environment("HOME"); }
};

// The opener counts as installed only as an executable file in an absolute folder of PATH.
TEST(ShellOpener, IsFoundOnlyAsAnExecutableInAnAbsoluteFolderOfThePath)
{
    const fs::path dir = FreshDir("tz_shell_has_opener");
    fs::create_directories(dir / "with");
    fs::create_directories(dir / "plain");
    fs::create_directories(dir / "without");
    WriteExecutable(dir / "with" / "xdg-open", "#!/bin/sh\nexit 0\n");
    std::ofstream(dir / "plain" / "xdg-open") << "not runnable";
    fs::permissions(dir / "plain" / "xdg-open", fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {(dir / "with").string(), true},
        {(dir / "without").string() + ":" + (dir / "with").string(), true},
        {(dir / "without").string(), false},
        {(dir / "plain").string(), false},
        {"", false},
        {"relative/with", false},
    };
    for (const auto& c : cases) {
        EnvironmentShell shell;
        shell.variables["PATH"] = c.path;
        EXPECT_EQ(shell.HasOpener(), c.found) << c.path;
    }
    fs::remove_all(dir);
}

TEST(ShellFolders, ApplicationDataFollowsTheDataHomeConvention)
{
    const fs::path dir = FreshDir("tz_shell_appdata");
    EnvironmentShell shell;
    shell.variables["HOME"] = (dir / "home").string();
    std::string out;

    // The data home itself: callers add "Quillmoor Labs" and the product's folder below it.
    shell.variables["XDG_DATA_HOME"] = (dir / "data").string();
    ASSERT_TRUE(shell.AppDataFolder(&out));
    EXPECT_EQ(out, (dir / "data").string() + "/");
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_FALSE(fs::exists(dir / "data" / "Quillmoor Labs"));

    shell.variables["XDG_DATA_HOME"] = "relative/is/ignored";
    ASSERT_TRUE(shell.AppDataFolder(&out));
    EXPECT_EQ(out, (dir / "home").string() + "/.local/share/");
    EXPECT_TRUE(fs::is_directory(out));

    shell.variables.clear();
    EXPECT_FALSE(shell.AppDataFolder(&out)); // no home at all
    fs::remove_all(dir);
}

TEST(ShellFolders, DocumentsComeFromTheUserDirsFileThenDocumentsThenHome)
{
    const fs::path dir = FreshDir("tz_shell_documents");
    const fs::path home = dir / "home";
    fs::create_directories(home / ".config");
    EnvironmentShell shell;
    shell.variables["HOME"] = home.string();
    std::string out;

    ASSERT_TRUE(shell.DocumentsFolder(&out));
    EXPECT_EQ(out, home.string() + "/");

    fs::create_directories(home / "Documents");
    ASSERT_TRUE(shell.DocumentsFolder(&out));
    EXPECT_EQ(out, home.string() + "/Documents/");

    fs::create_directories(home / "Papiers");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n";
    ASSERT_TRUE(shell.DocumentsFolder(&out));
    EXPECT_EQ(out, home.string() + "/Papiers/");

    // A configured folder that does not exist falls back.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/nowhere/at/all\"\n";
    ASSERT_TRUE(shell.DocumentsFolder(&out));
    EXPECT_EQ(out, home.string() + "/Documents/");

    // XDG_CONFIG_HOME moves the file.
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << (dir / "config").string() << "\"\n";
    shell.variables["XDG_CONFIG_HOME"] = (dir / "config").string();
    ASSERT_TRUE(shell.DocumentsFolder(&out));
    EXPECT_EQ(out, (dir / "config").string() + "/");
    fs::remove_all(dir);
}

} // namespace
