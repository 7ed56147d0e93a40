// Golden strokes of the pencil, crayon and chalk: a recorded sample file replayed through the stroke
// harness must give the recorded cell planes (by hash) and composite picture. With
// TINTORA_UPDATE_GOLDENS=1 the test writes the golden files instead of comparing.
#include <gtest/gtest.h>

#include "app/tools/brushes/CPencilNew.h"
#include "devtools/stroke/CStrokeReplay.h"
#include "tests/support/BrushStrokeKit.h"

namespace {

struct Golden {
    const char* name;
    const char* tool;
    float size;
    float softness; // pencil only
};

class DryMediaStrokeTest : public ::testing::TestWithParam<Golden> {};

TEST_P(DryMediaStrokeTest, ReplaysToTheGolden)
{
    const Golden& g = GetParam();
    strokeharness::CReplayOptions options;
    options.width = 160;
    options.height = 160;
    options.tool = g.tool;
    options.toolSize = g.size;
    options.colour = 0xFF2A4A8Cu;
    testsupport::CheckGoldenStroke(g.name, "drymedia.txt", options, [&g](strokeharness::CStrokeReplay& replay) {
        if (g.softness > 0.0f) {
            ASSERT_EQ(replay.Tool()->SetProperty(CPencilNew::kSoftnessProperty, g.softness), 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Tools, DryMediaStrokeTest,
                         ::testing::Values(Golden{"pencil", "pencil", 0.5f, 0.0f},
                                           Golden{"pencil-soft", "pencil", 0.5f, 0.9f},
                                           Golden{"crayon", "crayon", 0.2f, 0.0f},
                                           Golden{"chalk", "chalk", 0.2f, 0.0f}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

} // namespace
