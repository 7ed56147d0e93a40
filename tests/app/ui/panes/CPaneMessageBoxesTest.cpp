#include "app/ui/panes/CPaneMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/panes/CMessagePrompt.h"
#include "framework/core/gResult.h"
#include "framework/platform/EventQueue.h"
#include "framework/shell/CWindowBase.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/core/CBackdrop.h"
#include "tests/app/ui/panes/PromptKit.h"

namespace {

using Boxes = platform::MessageBoxes;

// A message that stands for the user's key: the loop's turn with it presses the key.
constexpr uint32_t kUserKey = 0x7F00;

using tztest::PaneBackdrop;

// The back buffer's pixels inside r, row by row.
std::vector<uint32_t> Pixels(const CBackdrop& root, const gCRect& r)
{
    std::vector<uint32_t> pixels;
    uint32_t px = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) pixels.push_back(*root.GetPixel(&px, gCPoint{x, y}));
    return pixels;
}
// The pixels inside r of a whole-window picture width pixels wide.
std::vector<uint32_t> Pixels(const std::vector<uint32_t>& whole, int32_t width, const gCRect& r)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) pixels.push_back(whole[size_t(y) * size_t(width) + size_t(x)]);
    return pixels;
}
// Whether a window's "present l t r b" line covers r.
bool Covers(const std::string& line, const gCRect& r)
{
    gCRect p{};
    if (std::sscanf(line.c_str(), "present %d %d %d %d", &p.left, &p.top, &p.right, &p.bottom) != 4) return false;
    return p.left <= r.left && p.top <= r.top && p.right >= r.right && p.bottom >= r.bottom;
}

struct PaneBoxesTest : ::testing::Test {
    PaneBoxesTest()
    {
        stage.stage.backdrop->animations = 0;
        // The key the user presses when the loop takes the stand-in message.
        stage.stage.app.hook = [this](const platform::Event& m) {
            if (m.message == kUserKey) {
                if (whileUp) whileUp();
                (void)stage.Key(int32_t(m.wParam));
            }
            return 0;
        };
    }
    static void Post(uint32_t message, uint64_t wParam = 0) { platform::EventQueue::Get().PostMessage(message, wParam, 0); }
    // What waits in the queue, in order.
    static std::vector<uint32_t> Queued()
    {
        std::vector<uint32_t> queued;
        platform::Event e;
        while (platform::EventQueue::Get().Peek({}, &e, true)) queued.push_back(e.message);
        return queued;
    }

    prompttest::PromptStage stage;
    platform::RecordingMessageBoxes fallback;
    CPaneMessageBoxes boxes{&fallback};
    std::function<void()> whileUp;
};

// The box is the prompt in the window; Show returns the answer the key gave, once the loop has run
// to it. Requests that came meanwhile (a close, dropped files, a posted command) waited and are
// queued again in their order; the heartbeat's state is the caller's again.
TEST_F(PaneBoxesTest, TheAnswerComesFromThePromptWhileRequestsWait)
{
    const struct {
        uint32_t style;
        int32_t key;
        int32_t answer;
    } cases[] = {
        {Boxes::kOk, 27, Boxes::kAnswerOk},
        {Boxes::kYesNoCancel, 27, Boxes::kAnswerCancel},
        {Boxes::kYesNo, 27, Boxes::kAnswerNo},
        {Boxes::kYesNo, 13, Boxes::kAnswerYes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        stage.stage.app.heartbeatEnabled = 0;
        int32_t heartbeatWhileUp = -1;
        whileUp = [&] { heartbeatWhileUp = stage.stage.app.heartbeatEnabled; };
        Post(platform::kMsgClose);
        Post(platform::kMsgDropFiles);
        Post(platform::kMsgPostedCommand);
        Post(kUserKey, uint64_t(c.key));
        EXPECT_EQ(boxes.Show(nullptr, "The file could not be opened.", "Error", c.style), c.answer);
        ASSERT_NE(boxes.Prompt(), nullptr);
        EXPECT_FALSE(boxes.Prompt()->IsShown());
        EXPECT_EQ(heartbeatWhileUp, 1);
        EXPECT_EQ(stage.stage.app.heartbeatEnabled, 0);
        EXPECT_EQ(Queued(), (std::vector<uint32_t>{platform::kMsgClose, platform::kMsgDropFiles, platform::kMsgPostedCommand}));
        EXPECT_TRUE(fallback.shown.empty());
    }
    // The texts reach the prompt.
    gCString title;
    (void)dynamic_cast<CTxWidget*>(boxes.Prompt()->root->FindById(CMessagePrompt::kTitleId))->GetTextString(title);
    EXPECT_EQ(title.ToUtf8(), "Error");
}

// A box raised inside a suspended update (a load that holds the window's drawing while it fails) is
// on screen while it waits for its answer: the frames presented meanwhile cover the prompt, whose
// pixels differ from the window's before it; afterwards the batch's suspension is back.
TEST_F(PaneBoxesTest, ABoxRaisedInsideASuspendedUpdateIsOnScreen)
{
    PaneBackdrop& root = *stage.stage.backdrop;
    ASSERT_EQ(root.SetSize(1024, 768, 0), 0);
    root.EnableFlush();
    root.Invalidate(1);
    const std::vector<uint32_t> before = Pixels(root, root.frameRect);
    auto& window = stage.stage.window;
    window.log.clear();

    size_t changed = 0;
    bool presented = false;
    int32_t guardWhileUp = -1;
    whileUp = [&] {
        guardWhileUp = root.GetGuardValue();
        const gCRect prompt = boxes.Prompt()->root->frameRect;
        const std::vector<uint32_t> now = Pixels(root, prompt);
        const std::vector<uint32_t> was = Pixels(before, root.GetWidth(), prompt);
        for (size_t i = 0; i < now.size(); ++i) changed += now[i] != was[i] ? 1 : 0;
        for (const std::string& line : window.log) presented = presented || Covers(line, prompt);
    };
    {
        const gCUpdateSuspender loading(&root);
        Post(kUserKey, 27);
        EXPECT_EQ(boxes.Show(nullptr, "The tracing image could not be loaded.", "Error", Boxes::kOk), Boxes::kAnswerOk);
        EXPECT_EQ(root.GetGuardValue(), 1);
    }
    EXPECT_EQ(guardWhileUp, 0);
    EXPECT_TRUE(presented);
    // The panel, its title, text and button: most of the prompt's pixels are its own.
    const gCRect prompt = boxes.Prompt()->root->frameRect;
    EXPECT_GT(changed, size_t(prompt.right - prompt.left) * size_t(prompt.bottom - prompt.top) / 2);
    EXPECT_EQ(root.GetGuardValue(), 0);
}

// Where the prompt cannot show the box, the replaced service does: a box asked for while one is up,
// and a box without a main window (before the interface exists, or after it went).
TEST_F(PaneBoxesTest, TheReplacedServiceShowsWhatThePromptCannot)
{
    fallback.answer = Boxes::kAnswerNo;
    int32_t nested = 0;
    whileUp = [&] { nested = boxes.Show(nullptr, "Second", "Error", Boxes::kYesNo); };
    Post(kUserKey, 13);
    EXPECT_EQ(boxes.Show(nullptr, "First", "Error", Boxes::kYesNo), Boxes::kAnswerYes);
    EXPECT_EQ(nested, Boxes::kAnswerNo);
    ASSERT_EQ(fallback.shown.size(), 1u);
    EXPECT_EQ(fallback.shown[0].text, "Second");

    CWindowBase* main = CAppBase::GetMainWindow();
    CAppBase::SetMainWindow(nullptr);
    EXPECT_EQ(boxes.Show(nullptr, "No window", "Error", Boxes::kOk), Boxes::kAnswerNo);
    CAppBase::SetMainWindow(main);
    ASSERT_EQ(fallback.shown.size(), 2u);
    EXPECT_EQ(fallback.shown[1].caption, "Error");
}

} // namespace
