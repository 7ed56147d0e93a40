/*
 * Tests of the new-file dialog, each built on its own Stage, which holds the dialog pane, its
 * document, the app and the menu and file-dialog doubles. A test opens the pane and then drives it
 * the way a user would: typing into a field, leaving it, pressing Tab or Enter, clicking buttons
 * or the bar, and choosing menu rows. It then reads the pane's numbers, the texts the fields show,
 * the requests the document received and the messages that were sent. The pane keeps sizes in
 * pixels, and the unit and resolution only change how they are shown. That is why many cases are
 * worked through pixels at a given resolution.
 */
#include "app/ui/paper/CNewFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "app/paint/CCanvasInfo.h"
#include "app/ui/panes/CTZ2TextEdit.h"
#include "app/ui/paper/CTZ3SizePreset.h"
#include "framework/core/gTextIds.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CTextList.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/paper/NewFileStage.h"
#include "tests/app/ui/paper/PaperPaneRouting.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PngHeader.h"

namespace {

using newfiletest::Chosen;
using newfiletest::Stage;

// Short names for the three field ids, used as keys by the Stage's Type, Shown, Field and Key
// helpers.
constexpr int32_t W = CNewFile::kWidthFieldId;
constexpr int32_t H = CNewFile::kHeightFieldId;
constexpr int32_t R = CNewFile::kResolutionFieldId;

// A PNG file of a w x h picture.
std::vector<uint8_t> Png(int32_t w, int32_t h)
{
    // PngResource gives the bytes as a resource stores them; dropping the leading count leaves a
    // plain PNG file that the tracing button can open.
    std::vector<uint8_t> bytes = imagefiles::PngResource(w, h);
    bytes.erase(bytes.begin(), bytes.begin() + 4); // the resource's byte count
    return bytes;
}

// Sides below 50 rise to 50 and sides above 32000 fall to 32000. The extremes of int32_t and 0 are
// included so the clamp is seen to need no arithmetic that could overflow.
TEST(CNewFile, SidesAreHeldToTheSizesAPaintingCanHave)
{
    const struct {
        int32_t typed;
        int32_t held;
    } cases[] = {{10, 50}, {50, 50}, {40000, 32000}, {32000, 32000}, {INT32_MAX, 32000}, {INT32_MIN, 50}, {0, 50}};
    for (const auto& c : cases) EXPECT_EQ(CNewFile::ClampSide(c.typed), c.held) << c.typed;
}

TEST(CNewFile, ShowingStartsFromTheOpenPainting)
{
    // The stage's document starts at 64 x 48 at 72, so opening must copy those numbers into the
    // pane and its fields, take the capture and focus the width field.
    Stage s;
    s.Open();
    EXPECT_EQ(s.pane->width, 64.0f);
    EXPECT_EQ(s.pane->height, 48.0f);
    EXPECT_EQ(s.Shown(W), "64");
    EXPECT_EQ(s.Shown(H), "48");
    EXPECT_EQ(s.Shown(R), "72");
    EXPECT_EQ(s.CaptureTop(), s.pane->root);
    EXPECT_TRUE(s.Field(W)->HasFocus());

    // Each opening takes the layer's paper again, with the fine grain and full opacity.
    const int32_t layerColour = s.pane->paper->colour;
    // The cast keeps the unsigned literal's bit pattern in the int32_t field. All three paper
    // settings are changed so that the next opening has to reset each of them.
    s.pane->paper->colour = int32_t(0xFF102030u);
    s.pane->paper->opacity = 10;
    s.pane->paper->grainName = u"PP_Canvas";
    ASSERT_EQ(s.pane->Cancel(), 0);
    s.Open();
    EXPECT_EQ(s.pane->paper->colour, layerColour);
    EXPECT_EQ(s.pane->paper->opacity, 255);
    EXPECT_EQ(s.pane->paper->grainName.ToUtf8(), "PP_FinePaper");
    EXPECT_NE(s.pane->previewCanvas, nullptr);
}

TEST(CNewFile, PressesAndHoversReachEveryControlAndField)
{
    Stage s;
    s.Open();
    // UnreachableControls lists the ids of controls that presses or heartbeats routed from the
    // pane root would not reach; none may be listed.
    EXPECT_EQ(papertest::UnreachableControls(*s.pane, eLButtonEvent | eHeartbeatEvent), std::vector<int32_t>{});
    for (CTZ2TextEdit* field : {s.pane->widthEdit, s.pane->heightEdit, s.pane->resolutionEdit}) {
        ASSERT_NE(field, nullptr);
        // Each field must exist, and a press on its label widget must be routed to it from the
        // pane root.
        EXPECT_TRUE(papertest::Reaches(field->GetLabelWidget(), s.pane->root, eLButtonEvent));
    }
}

// A press on a field without the focus gives it the focus with its whole text selected, so that
// typing replaces it.
TEST(CNewFile, APressOnAnotherFieldSelectsItsText)
{
    Stage s;
    s.Open();
    CTxEdWidget* height = s.Field(H);
    ASSERT_NE(height, nullptr);
    ASSERT_FALSE(height->HasFocus());
    // Presses the centre of the height field, converted to root coordinates and dispatched at the
    // backdrop as the window does.
    const auto press = [&] {
        gCPoint at{height->GetWidth() / 2, height->GetHeight() / 2};
        height->LocalToRootPoint(at);
        CWidget* handledBy = nullptr;
        (void)s.backdrop->DispatchLButtonDown(&handledBy, &at);
    };
    press();
    EXPECT_TRUE(height->HasFocus());
    EXPECT_TRUE(height->HasSelection());
}

// A field's text is read, held to range and rewritten when the field loses the focus.
TEST(CNewFile, SizesAreReadHeldAndRewrittenWhenTheFieldIsLeft)
{
    Stage s;
    s.Open();
    // Each case sets the unit, then the resolution, then types the width and leaves the field.
    // Worked: in unit 1 at 300, "8.5" gives 8.5 x 300 = 2550 pixels. In unit 2, "210" gives 210 /
    // 25.4 x 300 = 2480.3, stored as 2480. In unit 3, "300" is held to 32000 pixels, shown as
    // 32000 / 300 x 2.54 = 270.93.
    const struct {
        int32_t unit;
        const char* resolution;
        const char* typed;
        float pixels;
        const char* shown;
    } cases[] = {
        {0, "72", "10", 50, "50"},           {0, "72", "40000", 32000, "32000"},   {0, "72", "1000000000000000000000000000000000000000000", 32000, "32000"},
        {0, "72", "0", 50, "50"},            {0, "72", "640.6", 641, "641"},
        {1, "300", "8.5", 2550, "8.50"},     {2, "300", "210", 2480, "210.00"},    {3, "300", "300", 32000, "270.93"},
        // Whole pixels shown as the shortest length that gives them back: A4 reads 210 x 297 mm.
        {2, "300", "297", 3508, "297.00"},   {2, "300", "209.9", 2479, "209.90"},  {1, "300", "8.333", 2500, "8.33"},
    };
    // Cases share one pane, so the unit and resolution set by one case stay until the next case
    // sets them again.
    for (const auto& c : cases) {
        s.SetUnit(c.unit);
        s.Type(R, c.resolution);
        s.Type(W, c.typed);
        s.Leave();
        EXPECT_EQ(s.pane->width, c.pixels) << c.typed << " unit " << c.unit;
        EXPECT_EQ(s.Shown(W), c.shown) << c.typed << " unit " << c.unit;
    }
}

TEST(CNewFile, TheResolutionIsHeldToRangeAndAPhysicalSizeKeepsItsUnits)
{
    Stage s;
    s.Open();
    // The resolution is held to 10..6000. A value already in range keeps its typed text, as "0300"
    // shows, while a held value is rewritten.
    const struct {
        const char* typed;
        float resolution;
        const char* shown;
    } cases[] = {{"5", 10, "10"}, {"7000", 6000, "6000"}, {"300", 300, "300"}, {"0300", 300, "0300"}};
    for (const auto& c : cases) {
        s.Type(R, c.typed);
        s.Leave();
        EXPECT_EQ(s.pane->resolution, c.resolution) << c.typed;
        EXPECT_EQ(s.Shown(R), c.shown) << c.typed;
    }

    // In pixels the pixel size stays.
    s.Type(W, "640");
    // In unit 0 the width is a pixel count, so a new resolution leaves 640 untouched.
    s.Type(R, "72");
    s.Leave();
    EXPECT_EQ(s.pane->width, 640.0f);
    EXPECT_EQ(s.Shown(W), "640");

    // In inches the inches stay and the pixels follow.
    s.SetUnit(1);
    s.Type(R, "300");
    // At 150 after 300, the inch fields stay and the pixels are worked out again: 8.5 x 150 = 1275
    // and 11 x 150 = 1650.
    s.Type(W, "8.5");
    s.Type(H, "11");
    s.Type(R, "150");
    s.Leave();
    EXPECT_EQ(s.Shown(W), "8.50");
    EXPECT_EQ(s.pane->width, 1275.0f);
    EXPECT_EQ(s.Shown(H), "11.00");
    EXPECT_EQ(s.pane->height, 1650.0f);
}

TEST(CNewFile, TabMovesRoundTheThreeFieldsAndCommitsTheOneLeft)
{
    Stage s;
    s.Open();
    const struct {
        int32_t from;
        bool shift;
        int32_t to;
    } cases[] = {{W, false, H}, {H, false, R}, {R, false, W}, {W, true, R}, {H, true, W}, {R, true, H}};
    for (const auto& c : cases) {
        s.app.shift = c.shift;
        s.Type(c.from, c.from == R ? "5" : "10");
        EXPECT_EQ(s.Key(c.from, 9), 0);
        EXPECT_TRUE(s.Field(c.to)->HasFocus()) << c.from << (c.shift ? " shift" : "");
        EXPECT_EQ(s.Shown(c.from), c.from == R ? "10" : "50") << c.from;
    }
    // shift lives on the app double, so it is put back for any key that follows.
    s.app.shift = false;
}

// Part 0 of the unit's name at exactly 1, part 1 otherwise, part 2 when that does not fit, and the
// label as it was when nothing fits.
TEST(CNewFile, UnitLabelsTakeTheLongestNameThatFits)
{
    Stage s;
    s.Open();
    auto* label = dynamic_cast<CTxWidget*>(s.pane->sizeBox->FindById(CNewFile::kWidthUnitLabelId));
    ASSERT_NE(label, nullptr);
    CWidget* button = label->parent;
    const auto width = [&](const char16_t* text) { return label->GetRenderer()->GetTextWidth(gCString(text)); };
    // Each room is measured from the label's left edge; widening the parent button to x + room
    // gives the label exactly that width to the right.
    const int32_t x = label->GetPosition().x;
    ASSERT_LT(width(u"in"), width(u"inch"));
    const struct {
        int32_t pixels;
        int32_t room;
        const char* shown;
    } cases[] = {
        {300, width(u"inch"), "inch"},       {600, width(u"inches"), "inches"}, {600, width(u"inches") - 1, "in"},
        {300, width(u"inch") - 1, "in"},     {450, 1000, "inches"},             {600, width(u"in") - 1, "inches"},
    };
    // At 300 per inch, 300 pixels is exactly 1 inch and 600 is 2. The last case fits no name, so
    // it leaves "inches" from the case before it; case order matters.
    s.Type(R, "300");
    s.Leave();
    s.SetUnit(1);
    for (const auto& c : cases) {
        ASSERT_EQ(button->SetWidth(x + c.room, 0), 0);
        s.pane->width = float(c.pixels);
        // ShowSize rewrites the fields and unit labels from the pane's numbers, picking the unit
        // name for the room now available.
        ASSERT_EQ(s.pane->ShowSize(0), 0);
        gCString shown;
        ASSERT_EQ(label->GetTextString(shown), 0);
        EXPECT_EQ(shown.ToUtf8(), c.shown) << c.pixels << " in " << c.room;
    }
}

TEST(CNewFile, TheUnitMenuMarksTheUnitAndChangesOnlyTheDisplay)
{
    Stage s;
    s.Open();
    s.Type(R, "300");
    s.Leave();
    s.pane->width = 2550;
    // Clicking the unit button opens only the unit menu, with the current unit's row ticked.
    ASSERT_EQ(s.Click(CNewFile::kUnitButtonId), 0);
    EXPECT_EQ(s.menus.opened, std::vector<int32_t>{CNewFile::kUnitMenuId});
    EXPECT_EQ(s.menus.ticked, std::vector<int64_t>{3000000023});

    // Choosing the second unit changes the pane's unit and the backdrop's setting. The width stays
    // 2550 pixels and is shown as 2550 / 300 = 8.50.
    ASSERT_EQ(s.Choose(&s.menus.unitMenu, 3000000299), 0);
    EXPECT_EQ(s.pane->unit, 1);
    EXPECT_EQ(s.backdrop->GetUnitSetting(), 1);
    EXPECT_EQ(s.pane->width, 2550.0f);
    EXPECT_EQ(s.Shown(W), "8.50");
    // No choice, or another menu's item, changes nothing.
    ASSERT_EQ(s.Choose(nullptr, -1), 0);
    ASSERT_EQ(s.Choose(&s.menus.unitMenu, 3000000380), 0);
    EXPECT_EQ(s.pane->unit, 1);
}

TEST(CNewFile, BuiltInSizesSwitchToPixelsUntilTheNextOpening)
{
    Stage s;
    s.Open();
    s.SetUnit(1);
    s.Type(R, "300");
    s.Leave();
    // A built-in size sets pixels and 72 on the pane only; the backdrop's unit setting keeps 1.
    ASSERT_EQ(s.Choose(&s.menus.sizeMenu, kText800x600), 0);
    EXPECT_EQ(s.pane->width, 800.0f);
    EXPECT_EQ(s.pane->height, 600.0f);
    EXPECT_EQ(s.pane->unit, 0);
    EXPECT_EQ(s.pane->resolution, 72.0f);
    EXPECT_EQ(s.Shown(R), "72");
    EXPECT_EQ(s.Shown(W), "800");
    EXPECT_EQ(s.backdrop->GetUnitSetting(), 1);

    // The window-size row takes the window's own size, here 1024 x 900.
    ASSERT_EQ(s.Choose(&s.menus.sizeMenu, kTextWindowSize), 0);
    EXPECT_EQ(s.Shown(W), "1024");
    EXPECT_EQ(s.Shown(H), "900");

    ASSERT_EQ(s.pane->Cancel(), 0);
    s.Open();
    EXPECT_EQ(s.Shown(W), "64");
    EXPECT_EQ(s.pane->unit, 0); // the document's unit wins over the preference
}

TEST(CNewFile, TheSizeMenuListsPresetsAfterTheBuiltInRows)
{
    Stage s;
    s.Open();
    // Ids are read through uint32_t, so ids stored as negative 32-bit patterns compare as their
    // positive values.
    const auto rows = [&] {
        std::vector<int64_t> ids;
        for (int32_t i = 0; i < s.pane->sizeMenu->Count(); ++i) ids.push_back(uint32_t(s.pane->sizeMenu->GetID(i)));
        return ids;
    };
    const std::vector<int64_t> builtIn{3000000378, 3000000379, 3000000380, 3000000381, 3000000382};

    // Without preset files: the built-in rows and no heading; the folders are made on the way.
    ASSERT_EQ(s.Click(CNewFile::kSizeMenuButtonId), 0);
    EXPECT_EQ(s.menus.opened, std::vector<int32_t>{CNewFile::kSizeMenuId});
    EXPECT_EQ(rows(), builtIn);
    EXPECT_TRUE(newfiletest::fs::is_directory(s.UserPresets()));
    EXPECT_TRUE(newfiletest::fs::is_directory(s.program.Path() / "Size Presets"));

    // Two presets saved through the preset prompt, and a file that is no preset.
    const auto save = [&](const char* file, float w, float h, float dpi, int32_t unit) {
        CTZ3SizePreset preset;
        preset.width = w;
        preset.height = h;
        preset.resolution = dpi;
        preset.unit = unit;
        s.dialogs.answers.push_back(Chosen(s.UserPresets() / file));
        ASSERT_EQ(preset.PromptForName(), 0);
    };
    save("A huge.tzsize", 100000, 200, 72, 0);
    save("B odd unit.tzsize", 8, 6, 300, 4);
    // A file in the folder that does not parse as a preset gives no row and no error.
    std::ofstream(s.UserPresets() / "C broken.tzsize") << "not a preset";
    ASSERT_EQ(s.pane->BuildSizeMenu(), 0);
    std::vector<int64_t> expected = builtIn;
    // After the built-in rows comes a heading row, then one row per preset, whose id is its index:
    // 0 and 1.
    for (int64_t id : {int64_t(3000000083), int64_t(0), int64_t(1)}) expected.push_back(id);
    EXPECT_EQ(rows(), expected);
    // Row 6, the first preset, is labelled with its file name without the extension.
    EXPECT_EQ(s.pane->sizeMenu->texts[6].ToUtf8(), "A huge");

    // Presets are taken as they are, unclamped.
    ASSERT_EQ(s.Choose(&s.menus.sizeMenu, 0), 0);
    EXPECT_EQ(s.pane->width, 100000.0f);
    EXPECT_EQ(s.Shown(W), "100000");
    EXPECT_EQ(s.pane->presets.Count(), 0); // handled: the presets are let go
    // Choosing a preset let the list go, so it is built again before the next choice.
    ASSERT_EQ(s.pane->BuildSizeMenu(), 0);
    ASSERT_EQ(s.Choose(&s.menus.sizeMenu, 1), 0);
    // The second preset's unit 4 is taken as stored, and the pane's sizes read 0 after it.
    EXPECT_EQ(s.pane->unit, 4);
    EXPECT_EQ(s.pane->width, 0.0f);
    EXPECT_EQ(s.pane->height, 0.0f);
    // The heading row and indices beyond the list do nothing.
    s.pane->width = 77;
    ASSERT_EQ(s.pane->BuildSizeMenu(), 0);
    // The heading id, an index past the two presets and -1 must each be ignored, which leaves 77
    // and reports nothing.
    for (int64_t item : {int64_t(3000000083), int64_t(2), int64_t(-1)}) ASSERT_EQ(s.Choose(&s.menus.sizeMenu, item), 0);
    EXPECT_EQ(s.pane->width, 77.0f);
    EXPECT_TRUE(s.app.errors.empty());
}

// A preset file may carry any number: sizes and the resolution reach the fields saturated, NaN as 0.
TEST(CNewFile, PresetNumbersFromFilesAreShownSaturated)
{
    Stage s;
    s.Open();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float w, h, dpi;
        int32_t unit;
        const char *width, *height, *resolution;
    } cases[] = {
        {1e30f, kNaN, 72.0f, 0, "2147483647", "0", "72"},
        {100.0f, -1e30f, kNaN, 0, "100", "-2147483648", "0"},
        {1e30f, 2.0f, 1e30f, 1, "0.00", "0.00", "2147483647"},
    };
    for (const auto& c : cases) {
        CTZ3SizePreset preset;
        preset.width = c.w;
        preset.height = c.h;
        preset.resolution = c.dpi;
        preset.unit = c.unit;
        // The folder is cleared each round, so the list holds only the preset just written, as the
        // count of 1 checks.
        newfiletest::fs::remove_all(s.UserPresets());
        s.dialogs.answers.push_back(Chosen(s.UserPresets() / "Crafted.tzsize"));
        ASSERT_EQ(preset.PromptForName(), 0);
        ASSERT_EQ(s.pane->BuildSizeMenu(), 0);
        ASSERT_EQ(s.pane->presets.Count(), 1);
        ASSERT_EQ(s.Choose(&s.menus.sizeMenu, 0), 0);
        EXPECT_EQ(s.Shown(W), c.width) << c.w;
        EXPECT_EQ(s.Shown(H), c.height) << c.h;
        EXPECT_EQ(s.Shown(R), c.resolution) << c.dpi;
    }
}

TEST(CNewFile, ATracingImageLendsItsSizeAndIsDroppedByItsButton)
{
    Stage s;
    s.Open();
    CWidget* nameWidget = s.pane->tracingRow->FindById(CNewFile::kTracingTextId);
    const auto name = [&] {
        gCString text;
        (void)dynamic_cast<CTxWidget*>(nameWidget)->GetTextString(text);
        return text.ToUtf8();
    };
    // With no image, the name row shows the placeholder at opacity 80 and the size button is
    // disabled.
    EXPECT_EQ(name(), "No image chosen");
    EXPECT_EQ(nameWidget->GetOpacity(), 80);
    EXPECT_FALSE(s.Control(CNewFile::kTracingSizeButtonId)->IsEnabled());

    // Cancelled, then an unreadable file: nothing held, the second reported.
    const std::string picture = s.data.Put("Harbour sketch.png", Png(30, 20));
    const std::string broken = s.data.Put("broken.png", {1, 2, 3});
    // An empty answer is a cancelled dialog. The two clicks below use the two queued answers in
    // order.
    s.dialogs.answers.push_back(platform::FileDialogAnswer{});
    s.dialogs.answers.push_back(Chosen(broken));
    {
        // Refused with why: no picture Tintora reads.
        platform::RecordingMessageBoxes boxes;
        platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
        for (int i = 0; i < 2; ++i) ASSERT_EQ(s.Click(CNewFile::kTracingButtonId), 0);
        EXPECT_EQ(s.pane->tracingImageFile, nullptr);
        EXPECT_TRUE(s.app.errors.empty());
        // Only the unreadable file produces a box; cancelling is silent, and neither click adds to
        // the app's errors.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "The tracing image could not be loaded.\nThe file is damaged, or it holds a kind of "
                                       "picture that Tintora does not read.\n" + broken);
    }

    s.dialogs.answers.push_back(Chosen(picture));
    ASSERT_EQ(s.Click(CNewFile::kTracingButtonId), 0);
    ASSERT_NE(s.pane->tracingImageFile, nullptr);
    EXPECT_EQ(name(), "Harbour sketch.png");
    // A held image raises the name to opacity 160 and enables the size button.
    EXPECT_EQ(nameWidget->GetOpacity(), 160);
    EXPECT_TRUE(s.Control(CNewFile::kTracingSizeButtonId)->IsEnabled());
    // Its size is taken in any unit, unclamped.
    s.pane->unit = 2;
    ASSERT_EQ(s.Click(CNewFile::kTracingSizeButtonId), 0);
    EXPECT_EQ(s.pane->width, 30.0f);
    EXPECT_EQ(s.pane->height, 20.0f);

    // Clicking while an image is held drops it without asking, so there are still only the three
    // dialog requests.
    ASSERT_EQ(s.Click(CNewFile::kTracingButtonId), 0);
    EXPECT_EQ(s.pane->tracingImageFile, nullptr);
    // -1 in the size marks that no image is held.
    EXPECT_EQ(s.pane->tracingImageSize[0], -1);
    EXPECT_EQ(name(), "No image chosen");
    EXPECT_EQ(s.dialogs.requests.size(), 3u); // dropping asks nothing
}

// The Tracing button reads only the chosen image's header: one larger than a tracing image may be
// (a side past 30000, or more than 64 Mpx) is refused with a message that tells its sides and the
// limits, under the report's caption (not the code's), and nothing is held.
TEST(CNewFile, TheTracingButtonRefusesAnImageLargerThanATracingImage)
{
    Stage s;
    s.Open();
    // The refusal's wording comes from this shipped text section.
    tztest::LoadShippedTexts(s.app, {"Opening and the undo history"});
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    struct Case {
        const char* file;
        int32_t w, h;
        const char* sides;
    };
    // 8192 x 8193 = 67,117,056 pixels is over 64 x 1024 x 1024 = 67,108,864, so the area limit
    // refuses it. 40000 is past the side limit of 30000.
    for (const Case& c : {Case{"giant.png", 8192, 8193, "8192 x 8193"}, Case{"wide.png", 40000, 100, "40000 x 100"}}) {
        SCOPED_TRACE(c.file);
        boxes.shown.clear();
        // PngHeaderOnly writes only a header, so accepting such a file shows that no pixel data is
        // read.
        const std::string giant = s.data.Put(c.file, testsupport::PngHeaderOnly(c.w, c.h));
        s.dialogs.answers.push_back(Chosen(giant));
        ASSERT_EQ(s.Click(CNewFile::kTracingButtonId), 0);
        EXPECT_EQ(s.pane->tracingImageFile, nullptr);
        EXPECT_EQ(s.pane->tracingImageSize[0], -1);
        EXPECT_FALSE(s.Control(CNewFile::kTracingSizeButtonId)->IsEnabled());
        EXPECT_TRUE(s.app.errors.empty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& text = boxes.shown[0].text;
        // rfind at position 0 returning 0 means the text starts with this phrase.
        EXPECT_EQ(text.rfind(std::string("The tracing image was not loaded: it is ") + c.sides + " pixels", 0), 0u) << text;
        EXPECT_NE(text.find("at most 30000 pixels on a side and 64 megapixels"), std::string::npos) << text;
        EXPECT_NE(text.find("\n" + giant), std::string::npos) << text;
        EXPECT_EQ(boxes.shown[0].caption, "Error.");
    }

    // At the limit the header is all it reads: the size is taken from it.
    boxes.shown.clear();
    // 8192 x 8192 is exactly 67,108,864 pixels, so reaching the limit is still allowed.
    const std::string atLimit = s.data.Put("at the limit.png", testsupport::PngHeaderOnly(8192, 8192));
    s.dialogs.answers.push_back(Chosen(atLimit));
    ASSERT_EQ(s.Click(CNewFile::kTracingButtonId), 0);
    ASSERT_NE(s.pane->tracingImageFile, nullptr);
    EXPECT_EQ(s.pane->tracingImageSize[0], 8192);
    EXPECT_EQ(s.pane->tracingImageSize[1], 8192);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(s.app.errors.empty());
}

TEST(CNewFile, CreatingSendsTheFieldsAsTypedAndClosesTheDialog)
{
    Stage s;
    s.Open();
    const std::string picture = s.data.Put("trace.png", Png(12, 10));
    s.dialogs.answers.push_back(Chosen(picture));
    ASSERT_EQ(s.Click(CNewFile::kTracingButtonId), 0);
    // The order log is cleared so that only messages sent by creating are checked.
    s.order.clear();
    // Typed and never left: the texts are read again; the resolution goes unclamped.
    s.Type(W, "120");
    s.Type(H, "10");
    s.Type(R, "5");
    s.document->refuseNew = kResultNoMemory;
    // A press near the right end of the confirm bar creates the painting; the middle of the bar
    // cancels, as the cancelling test shows.
    s.PressBar(s.pane->confirmBar->GetWidth() - 2);

    // Refused: reported, the dialog stays, the stencils were removed first.
    ASSERT_EQ(s.document->requests.size(), 1u);
    EXPECT_EQ(s.app.errors, std::vector<std::string>{"5 The new painting could not be created."});
    EXPECT_TRUE(s.pane->root->IsShown());
    ASSERT_GE(s.order.size(), 2u);
    EXPECT_EQ(s.order[0], kMsgRemoveStencilsFromView);
    EXPECT_EQ(s.order[1], kMsgNewPainting);

    // The same values again go through.
    s.document->refuseNew = 0;
    CWidget* handledBy = nullptr;
    // Key 13 through the root's key handler creates too. The pane is passed as the message value,
    // the way the root hands it over.
    ASSERT_EQ(CNewFile::OnRootKeyDown(gMessageValue(s.pane.get()), s.pane->root, &handledBy, 13), 0);
    ASSERT_EQ(s.document->requests.size(), 2u);
    const CProjectInfo& request = s.document->requests[1];
    EXPECT_EQ(request.width, 120);
    // The height typed as "10" is held to 50 when it is read again at creation, while the width
    // 120 is in range and stays.
    EXPECT_EQ(request.height, 50);
    EXPECT_EQ(request.resolution, 5.0f);
    EXPECT_EQ(request.unit, 0);
    EXPECT_EQ(request.paper, s.pane->paper);
    // The held tracing image's path travels in secondText.
    EXPECT_EQ(request.secondText.ToUtf8(), picture);
    EXPECT_EQ(request.name.ToUtf8(), "Untitled");
    EXPECT_FALSE(s.pane->root->IsShown());
    EXPECT_EQ(s.CaptureTop(), nullptr);
    EXPECT_EQ(s.ui.sounds, std::vector<int64_t>{3});

    // The document's record shows resolution 10 for the painting that was made, although the
    // request carried 5.
    const CProjectInfo record = s.document->Record();
    EXPECT_EQ(record.width, 120);
    EXPECT_EQ(record.height, 50);
    EXPECT_EQ(record.resolution, 10.0f);
}

TEST(CNewFile, CancellingPutsTheModifiedFlagBack)
{
    Stage s;
    // The flag is 1 when the dialog opens and 0 afterwards. Cancelling must restore the value it
    // had at opening.
    s.document->SetModified(1);
    s.Open();
    s.document->SetModified(0);

    // A refused flag keeps the dialog open.
    s.document->refuseModified = kResultCreateFailed;
    // When the document refuses the flag, Cancel returns that result and the dialog stays up.
    EXPECT_EQ(s.pane->Cancel(), kResultCreateFailed);
    EXPECT_TRUE(s.pane->root->IsShown());

    // The middle of the bar cancels (Escape does the same).
    s.document->refuseModified = 0;
    s.PressBar(s.pane->confirmBar->GetWidth() / 2);
    EXPECT_FALSE(s.pane->root->IsShown());
    EXPECT_EQ(s.document->Modified(), 1);
    EXPECT_TRUE(s.document->requests.empty());
    EXPECT_EQ(s.ui.sounds, std::vector<int64_t>{3});
    EXPECT_EQ(s.document->Record().width, 64);
}

TEST(CNewFile, ThePanelsStackInTheMiddleAndThePapersNeedRoom)
{
    for (int32_t h : {600, 699, 700, 900}) {
        Stage s(h);
        s.Open();
        CNewFile& d = *s.pane;
        // The paper panel is shown only when the window is at least 700 high; at 600 and 699 it is
        // left out.
        const bool papers = h >= 700;
        EXPECT_EQ(d.paperBox->IsShown() != 0, papers) << h;
        EXPECT_EQ(d.root->GetHeight(), h);
        // Four panels have three gaps of 10, which makes 30; the paper panel adds its height and
        // one more gap. The stack is centred vertically: its top is h / 2 - stack / 2.
        int32_t stack = d.sizeBox->GetHeight() + d.tracingRow->GetHeight() + d.paperSettingsBox->GetHeight() +
                        d.confirmBar->GetHeight() + 30 + (papers ? 10 + d.paperBox->GetHeight() : 0);
        EXPECT_EQ(d.sizeBox->frameRect.top, h / 2 - stack / 2) << h;
        std::vector<CWidget*> panels{d.sizeBox, d.tracingRow};
        if (papers) panels.push_back(d.paperBox);
        panels.push_back(d.paperSettingsBox);
        panels.push_back(d.confirmBar);
        for (size_t i = 0; i < panels.size(); ++i) {
            // Every panel is centred on x = 512, half the window's width, and each one starts 10
            // below the one above it.
            EXPECT_EQ(panels[i]->frameRect.left, 512 - panels[i]->GetWidth() / 2) << h << " " << i;
            if (i) EXPECT_EQ(panels[i]->frameRect.top, panels[i - 1]->frameRect.bottom + 10) << h << " " << i;
        }
    }
}

TEST(CNewFile, JapaneseAndItalianMoveTheirTexts)
{
    Stage s;
    const auto at = [&](int32_t id) { return s.pane->root->FindById(id)->frameRect; };
    const gCRect barText = at(CNewFile::kBarTextRightId);
    const gCRect sizeButton = at(CNewFile::kWindowSizeButtonId);
    auto* tracingName = dynamic_cast<CTxWidget*>(s.pane->root->FindById(CNewFile::kTracingTextId));
    const float englishSize = tracingName->GetPointSize();

    // The lambda passed to gSetInterfaceLanguageSource captures nothing, so it reads a static,
    // which the test can change between remakes.
    static int64_t language = 0;
    gSetInterfaceLanguageSource([] { return language; });
    language = kTextLanguageJapanese;
    // Remake builds the pane again, so the layout depends on the language chosen. Japanese moves
    // the bar text down 10, puts the height unit label at -10 and sets the tracing name to 11
    // points.
    s.Remake();
    EXPECT_EQ(at(CNewFile::kBarTextRightId).top, barText.top + 10);
    EXPECT_EQ(at(CNewFile::kHeightUnitLabelId).top, -10);
    EXPECT_EQ(dynamic_cast<CTxWidget*>(s.pane->root->FindById(CNewFile::kTracingTextId))->GetPointSize(), 11.0f);
    EXPECT_EQ(at(CNewFile::kWindowSizeButtonId).left, sizeButton.left);

    language = 3000000042; // Italian
    s.Remake();
    // With the Italian id, the window-size button moves 15 to the left, the bar text goes back to
    // its English place and the tracing name is 12 points.
    EXPECT_EQ(at(CNewFile::kWindowSizeButtonId).left, sizeButton.left - 15);
    EXPECT_EQ(at(CNewFile::kBarTextRightId).top, barText.top);
    EXPECT_EQ(dynamic_cast<CTxWidget*>(s.pane->root->FindById(CNewFile::kTracingTextId))->GetPointSize(), 12.0f);
    // The language source is cleared so that later tests do not depend on this one.
    gSetInterfaceLanguageSource(nullptr);
    EXPECT_NE(englishSize, 0.0f);
}

} // namespace
