// The boxes asked for while the program starts: those that only tell are held until the window's own
// prompt can show them, then shown in order through the service in use; questions go to the
// platform's box at once; a service put in place by someone else (a test's double) is never replaced.
#include "app/startup/CHeldMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/platform/MessageBoxes.h"

namespace {

using platform::MessageBoxes;

// The slot empty for the test, as it is when the program starts; put back afterwards.
struct EmptySlot {
    EmptySlot() : previous(MessageBoxes::Install(nullptr)) {}
    ~EmptySlot() { (void)MessageBoxes::Install(previous); }
    MessageBoxes* previous = nullptr;
};

std::vector<std::string> Texts(const platform::RecordingMessageBoxes& boxes)
{
    std::vector<std::string> texts;
    for (const auto& shown : boxes.shown) texts.push_back(shown.caption + ": " + shown.text);
    return texts;
}

TEST(CHeldMessageBoxes, HoldsTellingBoxesThenShowsInOrderAndAsksQuestionsAtOnce)
{
    EmptySlot empty;
    platform::RecordingMessageBoxes window;      // stands for the window's prompt
    platform::RecordingMessageBoxes platformBox; // stands for the platform's own box
    platformBox.answer = MessageBoxes::kAnswerYes;
    {
        CHeldMessageBoxes held(&platformBox);
        held.Begin();
        ASSERT_TRUE(held.IsHolding());
        ASSERT_EQ(&MessageBoxes::Get(), &held);
        // A box that only tells waits with its one answer; a question is asked now, and its answer
        // is the painter's (here Yes), never one made up before they saw it.
        const struct {
            uint32_t style;
            int32_t answer;
            bool waits;
        } cases[] = {{MessageBoxes::kOk, MessageBoxes::kAnswerOk, true},
                     {MessageBoxes::kOkCancel, MessageBoxes::kAnswerYes, false},
                     {MessageBoxes::kYesNo | 0x30u, MessageBoxes::kAnswerYes, false}, // with an icon
                     {MessageBoxes::kOk | 0x10u, MessageBoxes::kAnswerOk, true},
                     {MessageBoxes::kYesNoCancel, MessageBoxes::kAnswerYes, false}};
        int32_t n = 0;
        std::vector<std::string> asked, kept;
        for (const auto& c : cases) {
            const std::string text = "box " + std::to_string(n++);
            EXPECT_EQ(MessageBoxes::Get().Show(nullptr, text, "Invalid file", c.style), c.answer) << c.style;
            (c.waits ? kept : asked).push_back("Invalid file: " + text);
        }
        EXPECT_EQ(Texts(platformBox), asked);
        EXPECT_EQ(held.Held().size(), kept.size());
        EXPECT_TRUE(window.shown.empty());

        // The window is up: the holder steps aside, the prompt takes its place and shows the lot.
        held.End();
        EXPECT_EQ(MessageBoxes::Install(&window), nullptr);
        held.ShowHeld();
        EXPECT_EQ(Texts(window), kept);
        ASSERT_EQ(window.shown.size(), 2u);
        EXPECT_EQ(window.shown[1].style, uint32_t(MessageBoxes::kOk | 0x10u));
        EXPECT_TRUE(held.Held().empty());
        EXPECT_EQ(&MessageBoxes::Get(), &window);
    }
    // Nothing is shown twice when the holder goes.
    EXPECT_EQ(window.shown.size(), 2u);
    EXPECT_EQ(platformBox.shown.size(), 3u);
    (void)MessageBoxes::Install(nullptr);
}

TEST(CHeldMessageBoxes, AServiceInPlaceStaysAndAFailedStartStillTells)
{
    EmptySlot empty;
    platform::RecordingMessageBoxes double_;
    (void)MessageBoxes::Install(&double_);
    {
        CHeldMessageBoxes held;
        held.Begin();
        EXPECT_FALSE(held.IsHolding());
        (void)MessageBoxes::Get().Show(nullptr, "straight", "Error", MessageBoxes::kOk);
        EXPECT_EQ(Texts(double_), std::vector<std::string>{"Error: straight"});
    }
    (void)MessageBoxes::Install(nullptr);

    // A start that ends on the way: the held box is shown when the holder goes, by what is then in
    // use (here the double put in after the holder left).
    {
        CHeldMessageBoxes held;
        held.Begin();
        ASSERT_TRUE(held.IsHolding());
        (void)MessageBoxes::Get().Show(nullptr, "Error creating a new Tintora window.", "Error", MessageBoxes::kOk);
        held.End();
        EXPECT_EQ(&MessageBoxes::Get(), &MessageBoxes::Real());
        (void)MessageBoxes::Install(&double_);
    }
    EXPECT_EQ(Texts(double_), (std::vector<std::string>{"Error: straight", "Error: Error creating a new Tintora window."}));
    (void)MessageBoxes::Install(nullptr);
}

} // namespace
