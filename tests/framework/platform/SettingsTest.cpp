// The settings store: value types through its file, the failures, and damaged files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "framework/platform/Settings.h"

namespace fs = std::filesystem;
using platform::FileSettings;
using platform::SettingValue;

namespace {

SettingValue Text(const std::string& s) { return {platform::kSettingString, std::vector<uint8_t>(s.begin(), s.end())}; }
SettingValue Number(int32_t v)
{
    const uint32_t u = uint32_t(v);
    return {platform::kSettingNumber, {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}};
}

struct SettingsFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("tz_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string folder = (dir / "Tintora 2").string() + "/";

    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
    void WriteFile(const std::string& name, const std::string& text)
    {
        fs::create_directories(folder);
        std::ofstream(folder + name, std::ios::binary) << text;
    }
};

} // namespace

TEST_F(SettingsFixture, ValuesRoundTripThroughTheFile)
{
    const std::pair<std::string, SettingValue> values[] = {
        {"Plain", Text("C:\\Paintings")},
        {"Awkward", Text("tab\there\nnew line\\ and \xE2\x82\xAC")},
        {"Empty", Text("")},
        {"Count", Number(42)},
        {"Lowest", Number(INT32_MIN)},
        {"Odd", {platform::kSettingNumber, {1, 2}}}, // a number of the wrong size stays as it was
        {"Other type", {3, {0, 255, 16}}},
    };
    {
        FileSettings writer(folder); // the folder is made on the first write
        for (const auto& [name, value] : values) ASSERT_EQ(writer.Write(platform::kHiveUser, "Software\\Tintora", name, value), 0);
    }
    FileSettings reader(folder);
    for (const auto& [name, value] : values) {
        SettingValue back;
        ASSERT_EQ(reader.Read(platform::kHiveUser, "software/tintora\\", name, &back), 0) << name;
        EXPECT_EQ(back, value) << name;
    }
    // The other hive is another file; nothing is left of the temporary files.
    SettingValue untouched = Text("as before");
    EXPECT_EQ(reader.Read(platform::kHiveMachine, "Software\\Tintora", "Count", &untouched), platform::kSettingsFailed);
    EXPECT_EQ(untouched, Text("as before"));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    ASSERT_EQ(reader.Write(platform::kHiveUser, "SOFTWARE\\TINTORA", "count", Number(7)), 0);
    SettingValue back;
    ASSERT_EQ(reader.Read(platform::kHiveUser, "Software\\Tintora", "Count", &back), 0);
    EXPECT_EQ(back, Number(7));
}

TEST_F(SettingsFixture, DamagedFilesNeverCrash)
{
    const std::string header = "Tintora settings 1\n";
    struct Case {
        const char* what;
        std::string text;
        bool keepsGood; // the good line still reads
    };
    const std::string good = "4\tK\tGood\t5\n";
    const Case cases[] = {
        {"not a settings file", "\x89PNG\r\n" + good, false},
        {"empty file", "", false},
        {"too few fields", header + "4\tK\n" + good, true},
        {"too many fields", header + "4\tK\tN\t1\t2\n" + good, true},
        {"number out of range", header + "4\tK\tN\t2147483648\n" + good, true},
        {"type not a number", header + "x\tK\tN\t1\n" + good, true},
        {"bad escape", header + "1\tK\tN\tend\\\n" + good, true},
        {"odd hex digits", header + "4\tK\tN\tx123\n" + good, true},
        {"bad hex digit", header + "4\tK\tN\txzz\n" + good, true},
        {"carriage returns", "Tintora settings 1\r\n4\tK\tGood\t5\r\n", true},
        {"no final line end", header + "4\tK\tGood\t5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("user.settings", c.text);
        FileSettings store(folder);
        SettingValue v;
        EXPECT_EQ(store.Read(platform::kHiveUser, "K", "N", &v), platform::kSettingsFailed);
        EXPECT_EQ(store.Read(platform::kHiveUser, "K", "Good", &v) == 0, c.keepsGood);
        // A write keeps what could be read and adds to it.
        ASSERT_EQ(store.Write(platform::kHiveUser, "K", "New", Number(1)), 0);
        EXPECT_EQ(store.Read(platform::kHiveUser, "K", "New", &v), 0);
        EXPECT_EQ(store.Read(platform::kHiveUser, "K", "Good", &v) == 0, c.keepsGood);
    }
}

TEST_F(SettingsFixture, UnreadableOrOversizedFiles)
{
    FileSettings store(folder);
    SettingValue v;
    // A folder where the file should be: reads and writes fail, nothing is replaced.
    fs::create_directories(folder + "user.settings");
    EXPECT_EQ(store.Read(platform::kHiveUser, "K", "N", &v), platform::kSettingsFailed);
    EXPECT_EQ(store.Write(platform::kHiveUser, "K", "N", Number(1)), platform::kSettingsFailed);
    EXPECT_TRUE(fs::is_directory(folder + "user.settings"));

    // A pipe where the file should be: refused at once, never waited on, and left in place.
    ASSERT_EQ(::mkfifo((folder + "machine.settings").c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] {
        SettingValue pipeValue;
        return store.Read(platform::kHiveMachine, "K", "N", &pipeValue);
    });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Release a waiting open so the test ends and reports instead of hanging.
        const int writer = ::open((folder + "machine.settings").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) (void)::close(writer);
        FAIL() << "reading the store waited on a pipe";
    }
    EXPECT_EQ(read.get(), platform::kSettingsFailed);
    EXPECT_EQ(store.Write(platform::kHiveMachine, "K", "N", Number(1)), platform::kSettingsFailed);
    EXPECT_EQ(fs::status(folder + "machine.settings").type(), fs::file_type::fifo);
    fs::remove(folder + "machine.settings");

    // A file far larger than any settings file is not read (an empty store).
    WriteFile("machine.settings", "Tintora settings 1\n4\tK\tN\t1\n" + std::string(size_t(FileSettings::kMaxFileBytes), ' '));
    EXPECT_EQ(store.Read(platform::kHiveMachine, "K", "N", &v), platform::kSettingsFailed);

    // An empty key path or no folder at all is a failure.
    EXPECT_EQ(store.Write(platform::kHiveMachine, "", "N", Number(1)), platform::kSettingsFailed);
    FileSettings nowhere("");
    EXPECT_EQ(nowhere.Write(platform::kHiveUser, "K", "N", Number(1)), platform::kSettingsFailed);
}

TEST_F(SettingsFixture, KeysAndValuesAreRemovedAndAbsentOnesCountAsRemoved)
{
    FileSettings s(folder);
    // Nothing stored yet: removing succeeds and makes no file.
    EXPECT_EQ(s.RemoveKey(platform::kHiveMachine, "CLSID\\{X}"), 0);
    EXPECT_EQ(s.RemoveValue(platform::kHiveMachine, "CLSID\\{X}", ""), 0);
    EXPECT_FALSE(fs::exists(s.PathOf(platform::kHiveMachine)));
    for (const char* key : {"CLSID\\{X}", "CLSID\\{X}\\InProcServer32", "clsid/{x}/Deeper/Still", "CLSID\\{X}2", "CLSID"})
        ASSERT_EQ(s.Write(platform::kHiveMachine, key, "", Text(key)), 0);
    ASSERT_EQ(s.Write(platform::kHiveMachine, "CLSID\\{X}\\InProcServer32", "ThreadingModel", Text("Apartment")), 0);

    EXPECT_EQ(s.RemoveValue(platform::kHiveMachine, "clsid\\{x}\\inprocserver32", "threadingmodel"), 0);
    SettingValue v;
    EXPECT_EQ(s.Read(platform::kHiveMachine, "CLSID\\{X}\\InProcServer32", "ThreadingModel", &v), platform::kSettingsFailed);
    EXPECT_EQ(s.Read(platform::kHiveMachine, "CLSID\\{X}\\InProcServer32", "", &v), 0);
    // The key goes with every key below it (whatever the case and separators); its neighbours stay.
    EXPECT_EQ(s.RemoveKey(platform::kHiveMachine, "Clsid/{X}/"), 0);
    for (const char* gone : {"CLSID\\{X}", "CLSID\\{X}\\InProcServer32", "CLSID\\{X}\\Deeper\\Still"})
        EXPECT_EQ(s.Read(platform::kHiveMachine, gone, "", &v), platform::kSettingsFailed) << gone;
    for (const char* kept : {"CLSID\\{X}2", "CLSID"}) EXPECT_EQ(s.Read(platform::kHiveMachine, kept, "", &v), 0) << kept;
}
