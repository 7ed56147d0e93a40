// The navigation tools' highlight: the chosen tool's button pressed, and the presses cleared as each
// pane wants (the toolbox every other control, the transform panel only its navigation buttons).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/layers/gNavigationHighlight.h"
#include "app/ui/panes/CTZ2Control.h"

namespace {

// Records what the highlight did to it: 'P' pressed, 'C' cleared, '-' left alone.
class RecordingControl : public CTZ2Control {
public:
    // Sets the inherited id, which the highlight matches against the button table.
    explicit RecordingControl(int32_t controlId) { id = controlId; }
    int32_t AnimatePress(int32_t highlight, int32_t apply, int32_t) override
    {
        // Records 'P' for a highlighting press and 'p' otherwise, and keeps apply so the test can
        // tell an animated press from one applied at once.
        done += highlight ? 'P' : 'p';
        appliedAtOnce = apply;
        return 0;
    }
    int32_t ClearPress() override
    {
        done += 'C';
        return 0;
    }
    std::string done;
    int32_t appliedAtOnce = -1;
};

constexpr int32_t kMove = 10, kZoom = 11, kRotate = 12, kOther = 20;
// Pairs each button id with a tool id: move with 1, zoom with 2, rotate with 3; kOther is left out
// of the table.
constexpr CNavigationButton kButtons[] = {{kMove, 1}, {kZoom, 2}, {kRotate, 3}};

struct HighlightCase {
    const char* name;
    eNavigationClear clear;
    int32_t toolId;
    int32_t redraw;
    const char* expected; // per control: move, zoom, rotate, other
};

// For example, tool 2 with kEveryControl presses zoom and clears the other three, giving "CPCC",
// while kNavigationOnly leaves the other control untouched ('-'); tools 0 and 99 match no button,
// so nothing is pressed.
const HighlightCase kCases[] = {
    {"EveryControlZoomRedrawn", eNavigationClear::kEveryControl, 2, 1, "CPCC"},
    {"EveryControlRotateAtOnce", eNavigationClear::kEveryControl, 3, 0, "CCPC"},
    {"EveryControlUnknownTool", eNavigationClear::kEveryControl, 99, 1, "CCCC"},
    {"EveryControlNoTool", eNavigationClear::kEveryControl, 0, 0, "CCCC"},
    {"NavigationOnlyMoveRedrawn", eNavigationClear::kNavigationOnly, 1, 1, "PCC-"},
    {"NavigationOnlyZoomAtOnce", eNavigationClear::kNavigationOnly, 2, 0, "CPC-"},
    {"NavigationOnlyUnknownTool", eNavigationClear::kNavigationOnly, 99, 0, "CCC-"},
};

class NavigationHighlightTest : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(NavigationHighlightTest, PressesTheToolsButtonAndClearsAsAsked)
{
    const HighlightCase& c = GetParam();
    RecordingControl move(kMove), zoom(kZoom), rotate(kRotate), other(kOther);
    gCArray<CTZ2Control*> controls;
    for (CTZ2Control* control : {static_cast<CTZ2Control*>(&move), static_cast<CTZ2Control*>(&zoom),
                                 static_cast<CTZ2Control*>(&rotate), static_cast<CTZ2Control*>(&other)})
        ASSERT_EQ(controls.Add(control), 0);

    gHighlightNavigationTool(controls, kButtons, c.toolId, c.redraw, c.clear, nullptr);

    std::string seen;
    for (const RecordingControl* control : {&move, &zoom, &rotate, &other}) {
        // A second call on the same control, such as a clear after a press, fails here.
        ASSERT_LE(control->done.size(), 1u) << "one call per control";
        seen += control->done.empty() ? '-' : control->done[0];
        // A redrawn highlight animates; otherwise it is applied at once.
        if (control->done == "P") {
            EXPECT_EQ(control->appliedAtOnce, c.redraw ? 0 : 1);
        }
    }
    EXPECT_EQ(seen, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigationHighlightTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HighlightCase>& info) { return std::string(info.param.name); });

TEST(NavigationHighlight, MapsButtonsAndToolsBothWays)
{
    // The lookups go both ways, and an id that is not in the table gives 0.
    EXPECT_EQ(gNavigationToolOf(kButtons, kZoom), 2);
    EXPECT_EQ(gNavigationToolOf(kButtons, kOther), 0);
    EXPECT_EQ(gNavigationButtonOf(kButtons, 3), kRotate);
    EXPECT_EQ(gNavigationButtonOf(kButtons, 99), 0);
}

} // namespace
