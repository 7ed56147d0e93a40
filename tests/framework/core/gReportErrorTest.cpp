/*
 * Tests gReportError, which shows a result code's text in an error box through the MessageBoxes
 * service; a recording service stands in here. When a report host is installed, it calls
 * BeginReport. If the host has a main window, it then stops that window's timers 0 to 31 and owns
 * the box with that window, then calls EndReport. The host may supply texts and a caption, with
 * the built-in ones used where it returns nothing. A report raised while a box is showing is
 * dropped, and the busy state is released even if showing throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gReportError.h"
#include "framework/core/gResult.h"
#include "framework/platform/MessageBoxes.h"

namespace {

class ReportErrorTest : public ::testing::Test {
protected:
    // Shown boxes are recorded here; whileShowing lets a test run code while a box is up.
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> installBoxes{boxes};
};

// Records the hooks in the order the reporter calls them.
class RecordingHost : public gCReportHost {
public:
    void BeginReport() override { calls.push_back("begin"); }
    void EndReport() override { calls.push_back("end"); }
    // A null window means the box gets no owner and no timers are stopped.
    const void* MainWindowHandle() const override { return window; }
    void KillMainWindowTimer(int32_t id) override
    {
        calls.push_back("kill " + std::to_string(id));
        ++killed;
    }

    const void* window = nullptr;
    std::vector<std::string> calls;
    int killed = 0;
};

// Installs a host for one test and puts the previous one back.
class ScopedHost {
public:
    // gSetReportHost returns the host it replaces; keeping it and restoring it in the destructor
    // stops one test's host from reaching the next.
    explicit ScopedHost(gCReportHost* host) : previous_(gSetReportHost(host)) {}
    ~ScopedHost() { (void)gSetReportHost(previous_); }

private:
    gCReportHost* previous_ = nullptr;
};

} // namespace

TEST_F(ReportErrorTest, ShowsTheCodeTextInAnErrorBoxWithoutOwner)
{
    gReportError(0, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Success!");
    EXPECT_EQ(boxes.shown[0].caption, "Error.");
    EXPECT_EQ(boxes.shown[0].style, 0u);
    EXPECT_EQ(boxes.shown[0].owner, nullptr);

    gReportError(26, nullptr);
    EXPECT_EQ(boxes.shown[1].text, "Whatever you did, it was in really bad taste,\nwe implore you to reconsider.");
}

TEST_F(ReportErrorTest, CodesOutsideTheTableShowGenericFailure)
{
    // In-table code 1 and out-of-range codes all show the same text; gResultText(-1) matching
    // gResultTexts[1] shows that out-of-range codes fall back to entry 1.
    for (int32_t code : {1, 32, 40, -1, -3, INT32_MIN, INT32_MAX}) gReportError(code, nullptr);
    ASSERT_EQ(boxes.shown.size(), 7u);
    for (const auto& box : boxes.shown) EXPECT_EQ(box.text, "Generic Failure.");
    EXPECT_EQ(gResultText(-1), gResultTexts[1]);
    EXPECT_STREQ(gResultTexts[31], "An action that required a valid key to be found failed due to no key of that value being "
                                   "present in the dictionary.");
}

TEST_F(ReportErrorTest, DetailFollowsOnANewLine)
{
    gReportError(5, nullptr);
    // An empty detail still adds the newline; a null detail adds nothing.
    gReportError(5, "");
    // The expected text shows byte 0xFC becoming ü and 0x80 becoming €, so the detail is read as
    // 8-bit text, not UTF-8.
    gReportError(9, "C:\\Bilder\\M\xFC" "ller \x80.tzp"); // 8-bit detail text is converted
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "Not enough memory to perform action.");
    EXPECT_EQ(boxes.shown[1].text, "Not enough memory to perform action.\n");
    EXPECT_EQ(boxes.shown[2].text, "A file could not be located.\nC:\\Bilder\\Müller €.tzp");
}

TEST_F(ReportErrorTest, ReportDuringAShowingBoxIsDroppedAndTheNextOneShows)
{
    int nested = 0;
    // The nested report runs while the first box is up, and it clears the callback first so only
    // one nested attempt happens; the single recorded box proves code 16 was dropped.
    boxes.whileShowing = [&] {
        ++nested;
        boxes.whileShowing = nullptr;
        gReportError(16, "from a timer inside the box");
    };
    gReportError(17, "first");
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The file being accessed is invalid.\nfirst");

    // Once the first box has closed, reporting works again.
    gReportError(22, nullptr);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "A requested resource was not found.");
}

TEST_F(ReportErrorTest, FlagIsClearedWhenTheBoxThrows)
{
    RecordingHost host;
    ScopedHost install(&host);
    // The throw leaves the box early; "end" as the last call and the second box below show the
    // busy state was released during unwinding.
    boxes.whileShowing = [] { throw 1; };
    EXPECT_ANY_THROW(gReportError(1, nullptr));
    EXPECT_EQ(host.calls.back(), "end");

    boxes.whileShowing = nullptr;
    gReportError(2, nullptr);
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(ReportErrorTest, HostHooksRunAroundTheBoxAndStopTheMainWindowTimers)
{
    RecordingHost host;
    int windowHandle = 0;
    host.window = &windowHandle;
    ScopedHost install(&host);
    boxes.whileShowing = [&] { host.calls.push_back("box"); };

    // Code 40 is outside the table; only the hook order matters here.
    gReportError(40, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].owner, &windowHandle);
    EXPECT_EQ(host.killed, 32);
    // One begin, 32 timer kills (ids 0 to 31 in order), the box, then end: 35 calls.
    ASSERT_EQ(host.calls.size(), 1u + 32u + 2u);
    EXPECT_EQ(host.calls.front(), "begin");
    for (int id = 0; id < 32; ++id) EXPECT_EQ(host.calls[1 + id], "kill " + std::to_string(id));
    EXPECT_EQ(host.calls[33], "box");
    EXPECT_EQ(host.calls[34], "end");
}

TEST_F(ReportErrorTest, WithoutAMainWindowNoTimersStopAndTheBoxHasNoOwner)
{
    RecordingHost host;
    ScopedHost install(&host);
    gReportError(6, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].owner, nullptr);
    EXPECT_EQ(host.killed, 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(ReportErrorTest, TheHostGivesTheTextsInTheUsersLanguage)
{
    // A host that knows code 9's text and the caption; other codes keep the built-in text.
    class GermanHost : public gCReportHost {
    public:
        gCString ResultText(int32_t code) const override
        {
            // An empty text for any other code makes the reporter use its built-in text, as code 0
            // showing "Success!" confirms.
            return code == 9 ? gCString(u"Datei nicht gefunden") : gCString();
        }
        gCString ReportCaption() const override { return gCString(u"Fehler"); }
    } host;
    const ScopedHost scope(&host);
    gReportError(9, "Bild.png");
    gReportError(0, nullptr);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Datei nicht gefunden\nBild.png");
    EXPECT_EQ(boxes.shown[0].caption, "Fehler");
    EXPECT_EQ(boxes.shown[1].text, "Success!");
}
