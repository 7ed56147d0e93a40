/*
 * Exercises the grain picker pane against the shipped resource text. A fixture builds a prompt
 * stage from those resources, creates the picker, and shows it at a fixed point with a recording
 * opener. The tests then drive it with key presses, presses and releases, and pointer rollover.
 * They check which image name the opener receives on a click, which inputs close the pane without
 * a choice, how items lose their place when their image or widget record is removed, the close
 * area's hover fade, and the title's position under each interface language.
 */
#include "app/ui/paper/CTZ2GrainPicker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gImageResourceCache.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"
#include "tests/app/ui/panes/PromptKit.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace {

using Picker = CTZ2GrainPicker;

// The opener: keeps a copy of every grain name it is handed (the picker's string lives only during
// the call).
class Opener : public gCCmdTarget {
public:
    // The grain string is read and converted to UTF-8 inside the call because its pointer is only
    // valid during it; every other message is ignored, and 0 is returned in all cases.
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgGrainChosen) {
            EXPECT_EQ(isCommand, kMessageCommand);
            grains.push_back(gMessagePointer<const gCString>(value)->ToUtf8());
        }
        return 0;
    }
    std::vector<std::string> grains;
};

// Removes one resource record ("<type> <id> ") from a source text.
std::string Without(std::string source, const std::string& head)
{
    // The head must follow a newline, so only a record starting a line matches. The erase runs
    // from that newline up to the next blank line, so the blank-line separator after the record
    // stays. If no blank line follows, end is npos and everything to the end of the text is
    // removed.
    const size_t at = source.find("\n" + head);
    // An absent record leaves the text unchanged, so the case runs on the full resources.
    if (at == std::string::npos) return source;
    const size_t end = source.find("\n\n", at + 1);
    source.erase(at, end - at);
    return source;
}

std::string ImageName(int32_t id)
{
    // A failed load gives the empty string; the unique_ptr frees the image once its name is read.
    std::unique_ptr<CImage> image(CImage::CreateByID(id, nullptr, nullptr));
    return image ? image->GetName().ToUtf8() : std::string();
}

struct PickerStage {
    // The default is the full shipped resources; the removal tests pass an edited copy.
    explicit PickerStage(const std::string& source = prompttest::ShippedResources()) : prompts(1024, 768, source)
    {
        // Cleared so no image cached by an earlier stage built from different resources is handed
        // back.
        gClearImageResourceCache();
        prompts.stage.backdrop->animations = 0;
        tztest::LoadShippedTexts(prompts.stage.app, {"Size units and grain picker"});
    }
    ~PickerStage()
    {
        // The rollover pointer is cleared first so the backdrop keeps no pointer into the pane
        // that is about to be freed. Resetting the pane here destroys it before the cache is
        // cleared.
        prompts.stage.backdrop->rolloverWidget = nullptr;
        pane.reset();
        gClearImageResourceCache();
    }
    CWidget* W(int32_t id) const { return pane->root->FindById(id); }
    // Items carry ids counted up from kFirstItemId, and each holds its own button, so Button(1) is
    // the second item's button.
    CWidget* Button(int32_t item) const { return W(Picker::kFirstItemId + item)->FindById(Picker::kButtonId); }
    void Show()
    {
        const gCPoint at{40, 60};
        // The position travels as a pointer that is only read during the call; the opener is the
        // target of kMsgGrainChosen.
        ASSERT_EQ(pane->Show(0, 1, gMessageValue(&at), &opener), 0);
        ASSERT_TRUE(pane->IsShown());
        EXPECT_EQ(pane->root->GetPosition(), at);
    }
    int Sounds(int64_t sound) const
    {
        int n = 0;
        // Each logged interface-sound message whose value matches adds 1, since the bool converts
        // to 0 or 1.
        for (const prompttest::Sent& s : prompts.ui.log) n += s.message == kMsgPlayInterfaceSound && s.value == sound;
        return n;
    }

    prompttest::PromptStage prompts;
    Opener opener;
    std::unique_ptr<tztest::StagedPane<Picker>> pane = std::make_unique<tztest::StagedPane<Picker>>();
};

TEST(CTZ2GrainPicker, AClickedGrainClosesThePickerAndHandsItsImageNameToTheOpener)
{
    PickerStage s;
    ASSERT_EQ(s.pane->Create(nullptr, nullptr), kResultSuccess);
    ASSERT_EQ(s.pane->controls.Count(), 3);
    s.Show();
    // Opening plays sound 2 exactly once.
    EXPECT_EQ(s.Sounds(2), 1);
    // Each item is labelled by its own text.
    auto* label = dynamic_cast<CTxWidget*>(s.W(100961)->FindById(Picker::kLabelId));
    ASSERT_NE(label, nullptr);
    gCString text;
    ASSERT_EQ(label->GetTextString(text), kResultSuccess);
    EXPECT_EQ(text.ToUtf8(), "Rough paper");

    // A press and release on the same button counts as a click on the second grain.
    EXPECT_EQ(s.prompts.Press(s.Button(1), s.Button(1)), kResultSuccess);
    EXPECT_FALSE(s.pane->IsShown());
    // The opener gets exactly one name, and it matches image 81; the next two lines pin the names
    // of images 81 and 80.
    EXPECT_EQ(s.opener.grains, std::vector<std::string>{ImageName(81)});
    EXPECT_EQ(ImageName(81), "PP_RoughPaper");
    EXPECT_EQ(ImageName(80), "PP_FinePaper");
}

TEST(CTZ2GrainPicker, EnterEscapeAndTheCloseAreaCloseWithoutAChoice)
{
    enum class Way { kEnter, kEscape, kCloseArea, kCloseAreaReleasedElsewhere, kOtherKey };
    struct Case {
        Way way;
        bool closes;
    };
    // A press on the close area released over a grain button neither closes the pane nor chooses a
    // grain; other keys leave it open.
    const Case cases[] = {{Way::kEnter, true}, {Way::kEscape, true}, {Way::kCloseArea, true},
                          {Way::kCloseAreaReleasedElsewhere, false}, {Way::kOtherKey, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.way));
        // A fresh stage per case starts with an empty sound log and opener.
        PickerStage s;
        ASSERT_EQ(s.pane->Create(nullptr, nullptr), kResultSuccess);
        s.Show();
        CWidget* area = s.W(Picker::kCloseAreaId);
        switch (c.way) {
        case Way::kEnter: (void)s.prompts.Key(13); break;
        case Way::kEscape: (void)s.prompts.Key(27); break;
        case Way::kCloseArea: (void)s.prompts.Press(area, area); break;
        case Way::kCloseAreaReleasedElsewhere: (void)s.prompts.Press(area, s.Button(0)); break;
        case Way::kOtherKey: (void)s.prompts.Key('A'); break;
        }
        EXPECT_EQ(s.pane->IsShown(), c.closes ? 0 : 1);
        EXPECT_TRUE(s.opener.grains.empty());
        // Only a release on the close area sounds the closing.
        EXPECT_EQ(s.Sounds(0), c.way == Way::kCloseArea ? 1 : 0);
    }
}

TEST(CTZ2GrainPicker, AGrainWithoutItsImageOrItemIsLeftOut)
{
    struct Case {
        const char* removed;
        std::vector<std::string> names; // the buttons' grains, in order
    };
    // Removing either the image or the item widget drops only that grain, and the other two keep
    // their order.
    const Case cases[] = {
        {"imag 81 ", {"PP_FinePaper", "PP_Canvas"}},
        {"wdgt 100961 ", {"PP_FinePaper", "PP_Canvas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        std::string source = Without(prompttest::ShippedResources(), c.removed);
        // For the widget case, the pane's reference to the item is erased too, so the source names
        // no missing record.
        if (std::string(c.removed).starts_with("wdgt")) {
            const std::string ref = " \"GrainItemRough\" wdgt";
            source.erase(source.find(ref), ref.size());
        }
        PickerStage s(source);
        ASSERT_EQ(s.pane->Create(nullptr, nullptr), kResultSuccess);
        std::vector<std::string> names;
        for (CTZ2Control* control : s.pane->controls) names.push_back(control->GetWidget()->GetName().ToUtf8());
        EXPECT_EQ(names, c.names);
        // The picture-less item chooses nothing.
        s.Show();
        // Reached only when the image was removed and the item still exists; clicking its button
        // must send nothing.
        if (s.W(100961)) {
            (void)s.prompts.Press(s.Button(1), s.Button(1));
            EXPECT_TRUE(s.opener.grains.empty());
        }
    }
}

TEST(CTZ2GrainPicker, TheCloseAreaLightsUpUnderThePointerAndRestsAtEachOpening)
{
    PickerStage s;
    ASSERT_EQ(s.pane->Create(nullptr, nullptr), kResultSuccess);
    s.Show();
    CWidgetEffectBase* light = s.pane->root->GetEffectOverlay(Picker::kHoverEffect);
    ASSERT_NE(light, nullptr);
    s.prompts.stage.backdrop->rolloverWidget = s.W(Picker::kCloseAreaId);
    // After 100 ms the light is partway up, between 0 and its top of 80.
    s.prompts.stage.Run(100);
    EXPECT_GT(light->GetOpacity(), 0);
    EXPECT_LT(light->GetOpacity(), 80);
    s.prompts.stage.Run(120); // 208 ms to the top
    EXPECT_EQ(light->GetOpacity(), 80);
    s.prompts.stage.backdrop->rolloverWidget = nullptr;
    // Rollover is cleared and the light falls; it is still above 0 after 200 ms and reaches 0 by
    // 300 ms.
    s.prompts.stage.Run(200);
    EXPECT_GT(light->GetOpacity(), 0); // 288 ms back down
    s.prompts.stage.Run(100);
    EXPECT_EQ(light->GetOpacity(), 0);

    s.prompts.stage.backdrop->rolloverWidget = s.W(Picker::kCloseAreaId);
    s.prompts.stage.Run(100);
    // Hiding while the light is rising, then showing again, restarts it at 0.
    ASSERT_EQ(s.pane->Hide(0, 0, 0), kResultSuccess);
    s.prompts.stage.backdrop->rolloverWidget = nullptr;
    s.Show();
    EXPECT_EQ(light->GetOpacity(), 0);
}

TEST(CTZ2GrainPicker, TheJapaneseInterfaceMovesTheTitleDown)
{
    for (const int64_t language : {kTextLanguageEnglish, kTextLanguageJapanese}) {
        // Static so the capture-less lambda can read it, since a lambda with captures could not
        // serve as the language source.
        static int64_t current = 0;
        current = language;
        gSetInterfaceLanguageSource([] { return current; });
        PickerStage s;
        ASSERT_EQ(s.pane->Create(nullptr, nullptr), kResultSuccess);
        // The title sits at y 13 under Japanese and at y 8 under English.
        EXPECT_EQ(s.W(Picker::kShiftedTextId)->GetPosition().y, language == kTextLanguageJapanese ? 13 : 8);
        // Resetting the source keeps later tests on the default language.
        gSetInterfaceLanguageSource(nullptr);
    }
}

} // namespace
