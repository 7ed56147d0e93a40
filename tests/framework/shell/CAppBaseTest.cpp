// The application object: opening the resource and string files, and the application-wide road.
#include <gtest/gtest.h>

#include "framework/core/gCBasePath.h"
#include "framework/core/gCResIndex.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CAppBase.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"

namespace {

// The framework's own Initialise, with the test doubles of the others.
class PlainApp : public tztest::TestApp {
public:
    // Uses the framework's own Initialise. OnCommand records "app" and returns answer. order is
    // dereferenced without a check, so it must be set before any command reaches the app.
    int32_t Initialise() override { return CAppBase::Initialise(); }
    int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override
    {
        order->push_back("app");
        return answer;
    }
    std::vector<std::string>* order = nullptr;
    int32_t answer = 0;
};

// Stands for a registered message target: it logs its name into the shared order and returns a
// fixed answer.
class Listener : public gCCmdTarget {
public:
    Listener(std::vector<std::string>* order, std::string name, int32_t answer)
        : order_(order), name_(std::move(name)), answer_(answer)
    {
    }
    int32_t OnCommand(uint32_t, int64_t, int64_t) override
    {
        order_->push_back(name_);
        return answer_;
    }

private:
    std::vector<std::string>* order_;
    std::string name_;
    int32_t answer_ = 0;
};

// Sets the program folder with a trailing slash for this scope. Reset on destruction keeps the
// setting from reaching later tests.
struct ProgramFolder {
    explicit ProgramFolder(const std::string& folder)
    {
        gCPathBases::SetProgramFolder(gCString::FromUtf8(folder + "/"));
    }
    ~ProgramFolder() { gCPathBases::Reset(); }
};

} // namespace

// With no resource files, Initialise still returns 0 and registers no fallback. Once the two files
// are written, a fresh app opens them. The string record "Answer|Part" splits at '|', so index 0
// is "Answer" and index 1 is "Part".
TEST(AppInitialise, WithAndWithoutTheResourceFiles)
{
    tztest::ShellServices services;
    platform::StderrMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> scope{boxes};
    tztest::TempDir dir{"appinit"};
    {
        ProgramFolder folder(dir.Path().string());
        PlainApp app;
        EXPECT_EQ(app.Initialise(), 0);
        EXPECT_FALSE(app.systemResourceFile.IsOpen());
        EXPECT_EQ(gGetResourceFallbackFile(kResourceFallbackApplication), nullptr);
    }
    tztest::GrfBuilder grf;
    grf.Version(2);
    grf.Chunk(tztest::FourCC("text"), 3, u"hello", {});
    dir.Put("Resources/system.grf", grf.bytes);
    tztest::Bytes strings;
    tztest::PutStringRecord(strings, 42, u"name", u"Answer|Part");
    dir.Put("Resources/system.gsf", strings);
    {
        ProgramFolder folder(dir.Path().string());
        PlainApp app;
        EXPECT_EQ(app.Initialise(), 0);
        EXPECT_TRUE(app.systemResourceFile.IsOpen());
        EXPECT_EQ(app.systemResourceIndex.Count(), 1);
        EXPECT_EQ(app.systemResourceIndex.version, 2);
        EXPECT_TRUE(app.secondResourceFile.IsOpen()); // the same file, by default
        EXPECT_EQ(app.GetString(42, 1).ToUtf8(), "Part");
        // The application fallback points at this app's index only while the app exists. After the
        // block ends it is null again.
        EXPECT_EQ(gGetResourceFallbackIndex(kResourceFallbackApplication), &app.systemResourceIndex);
    }
    EXPECT_EQ(gGetResourceFallbackFile(kResourceFallbackApplication), nullptr);
}

// A command goes to the app first and then to each target in the order added. The walk continues
// while the answers are 0 and returns the first nonzero answer. With app 0, first 0 and second 4,
// the result is 4. When the app itself answers 9, no target is asked.
TEST(AppRoad, ApplicationThenHubThenWidgets)
{
    tztest::ShellServices services;
    std::vector<std::string> order;
    PlainApp app;
    app.order = &order;
    // With no targets and no main window, nobody answers and the result is 0.
    EXPECT_EQ(app.SendCommand(0xF1000300u, 0, 0), 0); // nobody answers, no main window

    Listener first(&order, "first", 0);
    Listener second(&order, "second", 4);
    ASSERT_EQ(app.AddMessageTarget(&first), 0);
    ASSERT_EQ(app.AddMessageTarget(&second), 0);
    // Adding the same target again is accepted and not merged, so it is called once per
    // registration.
    ASSERT_EQ(app.AddMessageTarget(&first), 0);
    order.clear();
    EXPECT_EQ(gSendCommand(0xF1000301u, 1, 2), 4); // the framework's road walks the same way
    EXPECT_EQ(order, (std::vector<std::string>{"app", "first", "second"}));

    app.RemoveMessageTarget(&second);
    order.clear();
    EXPECT_EQ(app.SendCommand(0xF1000301u, 1, 2), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"app", "first", "first"})); // registered twice, called twice

    app.answer = 9;
    order.clear();
    EXPECT_EQ(app.SendCommand(0xF1000302u, 0, 0), 9);
    EXPECT_EQ(order, std::vector<std::string>{"app"});
}
