// The stencil picker's pane, rows, cells and scroll lists, on the real main window's backdrop loaded
// from the shipped resources, with collection folders of its own in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CUndoStencil.h"
#include "app/ui/panes/CTZ2Button.h"
#include "app/ui/panes/gInterfaceLanguage.h"
#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/CTZ3FrisketPicker.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCFolderRef.h"
#include "framework/core/gResult.h"
#include "framework/platform/ImageCodecs.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CMaskWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/app/ui/panes/ShippedResources.h"

namespace {

using tztest::Bytes;
using tztest::TempDir;
using P = CTZ3FrisketPicker;
using Picker = tztest::StagedPane<CTZ3FrisketPicker>;

// The shipped resources with the first `from` after `anchor` replaced by `to`.
std::string Changed(const std::string& anchor, const std::string& from, const std::string& to)
{
    std::string text = prompttest::ShippedResources();
    const size_t start = text.find(anchor);
    EXPECT_NE(start, std::string::npos) << anchor;
    const size_t at = text.find(from, start == std::string::npos ? 0 : start);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A PNG of w x h: black on the left half, white on the right.
Bytes Png(int32_t w, int32_t h)
{
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t v = x < w / 2 ? 0 : 255;
            uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    platform::PixelView view;
    view.width = w;
    view.height = h;
    view.strideBytes = w * 4;
    view.pixels = pixels.data();
    platform::BuiltinImageCodecs codecs;
    platform::MemoryCodecStream out;
    EXPECT_EQ(codecs.Encode(out, platform::BuiltinImageCodecs::ByDescription("PNG")->clsid, view, {}), 0);
    return Bytes(out.bytes.begin(), out.bytes.end());
}

// A PNG whose header claims w x h and ends there: read by its size, never decoded.
Bytes PngHeaderOnly(uint32_t w, uint32_t h)
{
    Bytes b = Png(2, 2);
    const uint8_t size[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                             uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
    std::copy(size, size + 8, b.begin() + 16);
    // The header's checksum over the type and the thirteen data bytes.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const uint8_t sum[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::copy(sum, sum + 4, b.begin() + 29);
    b.resize(33);
    return b;
}

gCFolderRef* Folder(const std::filesystem::path& path)
{
    auto* folder = new gCFolderRef;
    EXPECT_EQ(folder->SetFolder(gCString::FromUtf8(path.string())), 0);
    return folder;
}

std::string TextOf(CWidget* widget)
{
    gCString text;
    if (auto* t = dynamic_cast<CTxWidget*>(widget)) (void)t->GetTextString(text);
    return text.ToUtf8();
}

struct PickerStage {
    explicit PickerStage(const std::string& source = prompttest::ShippedResources(), int32_t w = 1024, int32_t h = 768)
        : b(source, w, h)
    {
        tztest::LoadShippedTexts(b.stage.app, {"Stencil picker"});
        picker = std::make_unique<Picker>();
        created = picker->Create(nullptr, b.backdrop);
    }
    ~PickerStage() { picker.reset(); }
    PickerStage(const PickerStage&) = delete;
    PickerStage& operator=(const PickerStage&) = delete;

    CWidget* Find(int32_t id) const { return picker->root->FindById(id); }
    // The collection folders, each with its extra folder (or none).
    void SetFolders(std::vector<std::pair<std::filesystem::path, std::filesystem::path>> list)
    {
        for (const auto& [main, extra] : list) {
            ASSERT_EQ(picker->folders.Add(Folder(main)), 0);
            ASSERT_EQ(picker->extraFolders.Add(extra.empty() ? nullptr : Folder(extra)), 0);
        }
        ASSERT_EQ(picker->BuildFolderRows(0), 0);
    }
    int32_t Show()
    {
        // The folders are the test's: the rows come from them, not from a scan.
        return picker->Show(0, 0, P::kKeepLists, nullptr);
    }
    CWidget* Cell(int32_t i) const { return picker->itemButtons.GetAt(i)->GetWidget(); }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> names;
        for (const gCFRef* item : picker->items)
            names.push_back(item ? std::filesystem::path(item->FullPath().ToUtf8()).filename().string() : "(hint)");
        return names;
    }
    // The pointer walks through the backdrop points given with the primary button held, one per tick.
    void Walk(std::initializer_list<gCPoint> points)
    {
        b.stage.app.steps.clear();
        b.stage.app.index = 0;
        for (gCPoint p : points) {
            b.backdrop->LocalToScreenPoint(p);
            b.stage.app.steps.push_back({p.x, p.y, true});
        }
    }

    backdropkit::BackdropStage b;
    std::unique_ptr<Picker> picker;
    int32_t created = -1;
};

// ---- The pane -----------------------------------------------------------------------------------

TEST(CTZ3FrisketPicker, BindsItsWidgetsCentredWithTheFixedRows)
{
    PickerStage s;
    ASSERT_EQ(s.created, kResultSuccess);
    P& p = *s.picker;
    EXPECT_EQ(p.resourceId, 52000);
    EXPECT_EQ(p.tabId, 52001);
    EXPECT_EQ(p.root->GetPosition(), (gCPoint{1024 / 2 - p.root->GetWidth() / 2, 768 / 2 - p.root->GetHeight() / 2}));
    EXPECT_FALSE(s.Find(P::kTabInnerId)->IsActive());
    EXPECT_EQ(p.buttons.Count(), 4);
    EXPECT_EQ(p.itemTrackLength, s.Find(P::kItemTrackId)->GetHeight() - 10);
    EXPECT_EQ(p.folderTrackLength, s.Find(P::kFolderTrackId)->GetHeight() - 10);
    EXPECT_EQ(TextOf(s.Find(P::kHintTextId)),
              "No stencils here.\nPick a collection on the left\nor put a stencil on the canvas.");
    ASSERT_EQ(p.fixedButtons.Count(), 2);
    const char* labels[2] = {"On the canvas", "Recent stencils"};
    for (int32_t i = 0; i < 2; ++i) {
        CWidget* row = p.fixedButtons.GetAt(i)->GetWidget();
        EXPECT_EQ(row->GetUserValue(0), i == 0 ? P::kCanvasCollection : P::kRecentCollection);
        EXPECT_EQ(row->frameRect.top, i * (row->GetHeight() + 1));
        EXPECT_EQ(TextOf(row->FindById(P::kRowLabelId)), labels[i]);
    }
}

TEST(CTZ3FrisketPicker, RequiredWidgetsFailTheCreationOptionalOnesAreSkipped)
{
    struct Case {
        const char* what;
        const char* anchor;
        const char* from;
        int32_t result;
        int32_t buttons;
        int32_t fixedRows;
    };
    const Case cases[] = {
        {"item strip", "wdgt 52050 \"PickerItemViewport\"", "    hier \"PickerItemStrip\" wdgt\n", 22, 0, 0},
        {"item thumb", "imwg 52065 \"PickerItemTrack\"", "    hier \"LayerStackThumb\" imwg\n", 22, 0, 0},
        {"folder strip", "wdgt 52040 \"PickerFolderViewport\"", "    hier \"PickerFolderStrip\" wdgt\n", 22, 0, 0},
        {"folder thumb", "imwg 52048 \"PickerFolderTrack\"", "    hier \"LayerStackThumb\" imwg\n", 22, 0, 0},
        {"thumb picture", "imag 9043 \"LayerStackThumbLook\"", "imag 9043", 22, 0, 0},
        {"hint", "imwg 52000 \"StencilPicker\"", " \"PickerEmptyHint\" txwg", 0, 4, 2},
        {"fixed rows", "imwg 52000 \"StencilPicker\"", " \"PickerFixedRows\" wdgt", 0, 4, 0},
        {"grips", "imwg 52000 \"StencilPicker\"", " \"SwatchGripLeft\" imwg \"SwatchGripRight\" imwg", 0, 2, 2},
        {"menu and close", "imwg 52000 \"StencilPicker\"", " \"SwatchMenuHolder\" wdgt \"PickerCloseHolder\" wdgt", 0, 2, 2},
        {"row label", "imwg 52042 \"PickerRow\"", " \"PickerRowLabel\" txwg", 0, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A picture id nobody asks for takes the place of a removed picture.
        PickerStage s(Changed(c.anchor, c.from, std::string(c.from) == "imag 9043" ? "imag 9047" : ""));
        EXPECT_EQ(s.created, c.result);
        if (c.result != kResultSuccess) continue;
        EXPECT_EQ(s.picker->buttons.Count(), c.buttons);
        EXPECT_EQ(s.picker->fixedButtons.Count(), c.fixedRows);
    }
}

TEST(CTZ3FrisketPicker, TabDragStaysInsideTheBackdrop)
{
    struct Case {
        gCPoint wanted, root, parent, expected;
    };
    const Case cases[] = {
        {{-30, -4}, {420, 380}, {1024, 768}, {0, 0}},
        {{900, 10}, {420, 380}, {1024, 768}, {604, 10}},
        {{10, 760}, {420, 380}, {1024, 768}, {10, 748}},
        {{50, 5}, {420, 380}, {300, 768}, {0, 5}},   // narrower than the pane: x 0
        {{50, 30}, {420, 380}, {300, 10}, {0, 0}},    // lower than the tab's strip
    };
    for (const Case& c : cases) EXPECT_EQ(P::ClampPanePosition(c.wanted, c.root, c.parent), c.expected);

    PickerStage s;
    ASSERT_EQ(s.created, 0);
    CWidget* root = s.picker->root;
    const gCPoint start = root->GetPosition();
    s.Walk({start, {start.x + 40, start.y + 10}, {-500, -500}, {3000, 3000}});
    CWidget* handled = nullptr;
    EXPECT_EQ(P::OnTabDrag(gMessageValue(s.picker.get()), s.picker->tab, &handled, nullptr), 0);
    EXPECT_EQ(handled, s.picker->tab);
    EXPECT_EQ(root->GetPosition(), (gCPoint{1024 - root->GetWidth(), 768 - 20}));
    EXPECT_EQ(s.b.stage.backdrop->CaptureTopWidget(), nullptr);
}

TEST(CTZ3FrisketPicker, GripsResizeBetween200AndTheWindowBottom)
{
    struct Case {
        int32_t wanted, top, bottom, expected;
    };
    const Case cases[] = {{201, 0, 768, 201}, {200, 0, 768, 200}, {150, 0, 768, 200},
                          {-5, 0, 768, 200},  {700, 100, 768, 668}, {380, 100, 768, 380}};
    for (const Case& c : cases) EXPECT_EQ(P::ClampPaneHeight(c.wanted, c.top, c.bottom), c.expected) << c.wanted;

    PickerStage s;
    ASSERT_EQ(s.created, 0);
    CWidget* root = s.picker->root;
    CTZ2Control* grip = nullptr;
    CTZ2Control* close = nullptr;
    for (CTZ2Button* b : s.picker->buttons) {
        if (b->GetControlId() == P::kGripBottomId) grip = b;
        if (b->GetControlId() == P::kCloseButtonId) close = b;
    }
    ASSERT_TRUE(grip && close);
    EXPECT_EQ(s.picker->OnResizeGrip(close), 0);
    EXPECT_EQ(s.picker->OnResizeGrip(nullptr), 0);
    const int32_t top = root->frameRect.top;
    s.Walk({{0, 500}, {0, 200}});
    EXPECT_EQ(s.picker->OnResizeGrip(grip), 2);
    EXPECT_EQ(root->GetHeight(), 200);
    s.Walk({{0, 100}, {0, 2000}});
    EXPECT_EQ(s.picker->OnResizeGrip(grip), 2);
    EXPECT_EQ(root->GetHeight(), 768 - top);
    // The tracks follow the new height.
    EXPECT_EQ(s.picker->itemTrackLength, s.Find(P::kItemTrackId)->GetHeight() - 10);
}

// ---- Recent stencils ----------------------------------------------------------------------------

TEST(CTZ3FrisketPicker, RemembersTenStencilsOnceEachByExactPath)
{
    P picker;
    std::vector<gCString> names;
    EXPECT_EQ(picker.GetStencilNames(&names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(picker.RememberStencil(nullptr), 0);
    for (int32_t i = 0; i < 11; ++i) {
        const gCFRef file(gCString::FromUtf8("/stencils/s" + std::to_string(i) + ".png"));
        EXPECT_EQ(picker.RememberStencil(&file), 0);
    }
    const gCFRef again(u"/stencils/s5.png");
    const gCFRef otherCase(u"/stencils/S5.png");
    (void)picker.RememberStencil(&again);
    (void)picker.RememberStencil(&otherCase);
    EXPECT_EQ(picker.GetStencilNames(&names), 0);
    std::vector<std::string> got;
    for (const gCString& n : names) got.push_back(n.ToUtf8());
    const std::vector<std::string> expected = {"/stencils/s2.png", "/stencils/s3.png",  "/stencils/s4.png",
                                               "/stencils/s5.png", "/stencils/s6.png",  "/stencils/s7.png",
                                               "/stencils/s8.png", "/stencils/s9.png",  "/stencils/s10.png",
                                               "/stencils/S5.png"};
    EXPECT_EQ(got, expected);
    gCArray<gCString> listed;
    EXPECT_EQ(picker.GetStencilNames(listed), 0);
    ASSERT_EQ(listed.Count(), 10);
    EXPECT_EQ(listed.GetAt(9).ToUtf8(), "/stencils/S5.png");
}

// ---- Collections and cells ----------------------------------------------------------------------

struct Collections {
    Collections()
    {
        folder.Put("Basic Shapes/a wide.png", Png(40, 10));
        folder.Put("Basic Shapes/b tall.png", Png(10, 40));
        folder.Put("Basic Shapes/c small.png", Png(4, 4));
        folder.Put("Basic Shapes/d notes.txt", Bytes{'h', 'i'});
        folder.Put("Basic Shapes/e damaged.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
        folder.Put("Basic Shapes/f huge.png", PngHeaderOnly(20000, 20000));
        folder.Put("user/Basic Shapes/g mine.png", Png(8, 8));
        folder.Put("basic shapes/h other.png", Png(8, 8));
        std::filesystem::create_directories(folder.Path() / "Empty");
    }
    std::filesystem::path operator/(const char* name) const { return folder.Path() / name; }
    TempDir folder{"picker"};
};

TEST(CTZ3FrisketPicker, DefaultCollectionStartsWithTheRulerAndDropsWhatIsNoUsablePicture)
{
    Collections c;
    PickerStage s;
    ASSERT_EQ(s.created, 0);
    s.SetFolders({{c / "Basic Shapes", c / "user/Basic Shapes"}, {c / "basic shapes", {}}, {c / "Empty", {}}});
    ASSERT_EQ(s.Show(), 0);
    ASSERT_EQ(s.picker->SelectCollection(P::kInitialCollection, 0), 0);
    EXPECT_EQ(s.picker->currentCollection, 0);
    const std::vector<std::string> expected = {"<Built-in ruler>", "a wide.png", "b tall.png", "c small.png",
                                               "g mine.png", "(hint)"};
    EXPECT_EQ(s.Items(), expected);
    ASSERT_EQ(s.picker->itemButtons.Count(), 6);
    // The ruler's picture stands in for the thumbnail; its name is the ruler's.
    EXPECT_EQ(s.Cell(0)->FindById(P::kFileThumbId), nullptr);
    EXPECT_NE(s.Cell(0)->FindById(P::kRulerThumbId), nullptr);
    EXPECT_EQ(TextOf(s.Cell(0)->FindById(P::kFileNameId)), "Ruler");
    EXPECT_EQ(TextOf(s.Cell(1)->FindById(P::kFileNameId)), "a wide");
    // Thumbnails keep the picture's shape and touch the 56 x 52 box on one side.
    const gCPoint sizes[3] = {{56, 14}, {13, 52}, {52, 52}};
    for (int32_t i = 0; i < 3; ++i) {
        CWidget* thumb = s.Cell(i + 1)->FindById(P::kFileThumbId);
        EXPECT_EQ(thumb->frameRect.GetSize(), sizes[i]) << i;
        EXPECT_TRUE(thumb->IsShown());
        EXPECT_EQ(s.Cell(i + 1)->GetOpacity(), 200);
        // Resting dimmed, but not so far that the name no longer reads; brighter under the pointer.
        EXPECT_GT(s.picker->itemButtons[i + 1]->hoverOpacity, s.picker->itemButtons[i + 1]->restOpacity);
    }
    // The last cell tells how to add more; the pane's own hint stays hidden.
    CWidget* holder = s.Cell(5)->FindById(P::kHintHolderId);
    ASSERT_EQ(holder->GetChildCount(), 1);
    EXPECT_EQ(TextOf(holder->GetChild(0)), "Put more\npictures in\nits folder.");
    EXPECT_FALSE(s.Find(P::kHintTextId)->IsShown());
    // The chosen row is marked and remembered.
    CWidget* row = s.picker->folderButtons.GetAt(0)->GetWidget();
    EXPECT_TRUE(row->FindById(P::kRowMarkId)->IsShown());
    EXPECT_EQ(s.picker->lastFolderName.ToUtf8(), "Basic Shapes");

    // Another letter case is another collection: no ruler there; a folder without pictures shows the
    // hint cell alone.
    ASSERT_EQ(s.picker->SelectCollection(1, 0), 0);
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"h other.png", "(hint)"}));
    EXPECT_FALSE(row->FindById(P::kRowMarkId)->IsShown());
    ASSERT_EQ(s.picker->SelectCollection(2, 0), 0);
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"(hint)"}));
    EXPECT_FALSE(s.Find(P::kHintTextId)->IsShown());
    // No recent stencil: no cell, and the pane's hint shows.
    ASSERT_EQ(s.picker->SelectCollection(P::kRecentCollection, 0), 0);
    EXPECT_EQ(s.picker->itemButtons.Count(), 0);
    EXPECT_TRUE(s.Find(P::kHintTextId)->IsShown());
}

// A picture a collection leaves out for its size is told when the collection is shown: once, every
// such picture of it on a line with its sides, as a refusal under the report's caption; showing the
// collection again tells nothing new, and a collection without one tells nothing.
TEST(CTZ3FrisketPicker, PicturesLeftOutForTheirSizeAreToldOnceWhenTheCollectionIsShown)
{
    Collections c;
    c.folder.Put("Basic Shapes/a wider.png", PngHeaderOnly(8193, 12));
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    PickerStage s;
    s.SetFolders({{c / "Basic Shapes", {}}, {c / "basic shapes", {}}});
    ASSERT_EQ(s.Show(), 0);
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"<Built-in ruler>", "a wide.png", "b tall.png", "c small.png", "(hint)"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::string huge = (c / "Basic Shapes/f huge.png").string();
    const std::string wider = (c / "Basic Shapes/a wider.png").string();
    EXPECT_EQ(boxes.shown[0].text, "Some pictures of this collection are not shown: a stencil's picture may be at most 8192 "
                                   "pixels on a side, and these are larger:\n" +
                                       wider + " (8193 x 12 pixels)\n" + huge + " (20000 x 20000 pixels)");
    EXPECT_EQ(boxes.shown[0].caption, "Error.");
    ASSERT_EQ(s.picker->SelectCollection(1, 0), 0);
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// A collection file gets a cell only when its header gives a size a stencil may have: no side beyond
// the stencil's own limit, whatever the image decoders would take. The header alone decides: nothing
// is decoded.
TEST(CTZ3FrisketPicker, OnlyFilesOfAStencilsSizeAreUsable)
{
    const int32_t side = CFrisketWidget::kMaxImageSide;
    const struct {
        const char* name;
        Bytes bytes;
        bool usable;
    } cases[] = {
        {"small", Png(4, 3), true},
        {"the largest side both ways", PngHeaderOnly(side, side), true},
        {"one wider", PngHeaderOnly(side + 1, 1), false},
        {"one taller", PngHeaderOnly(1, side + 1), false},
        {"within the decoders' limit", PngHeaderOnly(11585, 11585), false},
        {"no side", PngHeaderOnly(0, 5), false},
        {"no picture", Bytes{'h', 'i'}, false},
    };
    PickerStage s; // the program's codecs
    TempDir folder{"usable"};
    for (const auto& c : cases) {
        const gCFRef file(gCString::FromUtf8(folder.Put(std::string(c.name) + ".png", c.bytes)));
        EXPECT_EQ(P::IsUsableStencilFile(file), c.usable) << c.name;
    }
    EXPECT_FALSE(P::IsUsableStencilFile(gCFRef(gCString::FromUtf8((folder.Path() / "missing.png").string()))));
}

TEST(CTZ3FrisketPicker, FolderNamesMatchWithoutCaseButTheLastFolderOnlyExactly)
{
    Collections c;
    PickerStage s;
    s.SetFolders({{c / "Empty", {}}, {c / "basic shapes", {}}});
    EXPECT_EQ(s.picker->FindFolderByName(u"BASIC SHAPES"), 1);
    EXPECT_EQ(s.picker->FindFolderByName(u"empty"), 0);
    EXPECT_EQ(s.picker->FindFolderByName(u"Missing"), -1);
    ASSERT_EQ(s.Show(), 0);
    s.picker->lastFolderName = gCString(u"Basic Shapes");
    ASSERT_EQ(s.picker->SelectCollection(P::kLastFolderCollection, 0), 0);
    EXPECT_EQ(s.picker->currentCollection, P::kRecentCollection);
    s.picker->lastFolderName = gCString(u"basic shapes");
    ASSERT_EQ(s.picker->SelectCollection(P::kLastFolderCollection, 0), 0);
    EXPECT_EQ(s.picker->currentCollection, 1);
    // With a recent stencil the initial choice is the recent list; without one, the default
    // collection found without case.
    const gCFRef recent(gCString::FromUtf8((c / "basic shapes/h other.png").string()));
    ASSERT_EQ(s.picker->SelectCollection(P::kInitialCollection, 0), 0);
    EXPECT_EQ(s.picker->currentCollection, 1);
    (void)s.picker->RememberStencil(&recent);
    ASSERT_EQ(s.picker->SelectCollection(P::kInitialCollection, 0), 0);
    EXPECT_EQ(s.picker->currentCollection, P::kRecentCollection);
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"h other.png"}));
}

TEST(CTZ3FrisketPicker, CellsFlowAndWrapWhenLessThanThreePixelsWouldBeLeft)
{
    Collections c;
    for (int32_t i = 0; i < 4; ++i) c.folder.Put("Five/" + std::to_string(i) + ".png", Png(8, 8));
    struct Case {
        int32_t stripWidth;
        int32_t perRow;
    };
    // Cells are 72 wide from x 3: three fit while 3 + 3 x 72 + 3 <= width.
    const Case cases[] = {{222, 3}, {221, 2}, {150, 2}, {149, 1}, {60, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stripWidth);
        PickerStage s;
        s.SetFolders({{c / "Five", {}}});
        ASSERT_EQ(s.Show(), 0);
        ASSERT_EQ(s.picker->itemStrip->parent->SetWidth(k.stripWidth, 0), 0);
        ASSERT_EQ(s.picker->itemStrip->GetWidth(), k.stripWidth);
        ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
        ASSERT_EQ(s.picker->itemButtons.Count(), 5);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(s.Cell(i)->GetPosition(), (gCPoint{3 + 72 * (i % k.perRow), 4 + 88 * (i / k.perRow)})) << i;
        EXPECT_EQ(s.picker->itemStrip->GetHeight(), s.Cell(4)->frameRect.bottom);
    }
}

TEST(CTZ3FrisketPicker, LongFolderNamesShrinkTheirLabelDownToTenPoints)
{
    const std::pair<float, int32_t> table[] = {{10, 9}, {11, 8}, {12, 8}, {13, 7}, {14, 7}, {15, 7},
                                               {16, 6}, {17, 5}, {18, 4}, {9, 4}};
    for (const auto& [size, y] : table) EXPECT_EQ(P::LabelYForSize(size), y) << size;

    TempDir folder("labels");
    const std::string names[3] = {"Leaves", "Charcoal edges", "An extremely long collection name for tests"};
    for (const std::string& name : names) std::filesystem::create_directories(folder.Path() / name);
    PickerStage s;
    s.SetFolders({{folder.Path() / names[0], {}}, {folder.Path() / names[1], {}}, {folder.Path() / names[2], {}}});
    std::vector<float> sizes;
    for (int32_t i = 0; i < 3; ++i) {
        auto* label = dynamic_cast<CTxWidget*>(s.picker->folderButtons.GetAt(i)->GetWidget()->FindById(P::kRowLabelId));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(TextOf(label), names[i]);
        sizes.push_back(label->GetPointSize());
        EXPECT_EQ(label->frameRect.top, P::LabelYForSize(label->GetPointSize())) << i;
        if (label->GetPointSize() > 10.0f) EXPECT_GE(label->frameRect.left, 20) << i;
    }
    EXPECT_EQ(sizes[0], 18.0f);
    EXPECT_LT(sizes[1], 18.0f);
    EXPECT_GT(sizes[1], 10.0f);
    EXPECT_EQ(sizes[2], 10.0f);
}

// The program folder for the time of a test: the shipped collections lie below it.
struct ProgramFolderScope {
    explicit ProgramFolderScope(const std::filesystem::path& folder)
    {
        gCPathBases::SetProgramFolder(gCString::FromUtf8(folder.string() + "/"));
    }
    ~ProgramFolderScope() { gCPathBases::Reset(); }
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;
};

// The shipped collection's folder has one name in every language, so it is found in each; its row
// shows the collection's name in the painter's language, other rows their folders' names. A folder of
// the painter's own that bears the shipped collection's name is known by where it lies: it keeps its
// name.
TEST(CTZ3FrisketPicker, TheShippedCollectionIsNamedInThePaintersLanguage)
{
    TempDir folder("language");
    const ProgramFolderScope program(folder.Path() / "program");
    const std::filesystem::path collections = folder.Path() / "program" / "Stencil Collections";
    const std::filesystem::path own = folder.Path() / "user" / "Stencil Collections" / "Basic Shapes";
    for (const std::filesystem::path& made : {collections / "Basic Shapes", collections / "Leaves", own})
        std::filesystem::create_directories(made);
    for (const auto& [language, shown] : {std::pair{"EN", "Basic Shapes"}, std::pair{"DE", "Grundformen"}}) {
        SCOPED_TRACE(language);
        PickerStage s;
        tztest::LoadShippedTexts(s.b.stage.app, {"Stencil picker", "File and wire constants"}, language);
        s.SetFolders({{collections / "Basic Shapes", {}}, {collections / "Leaves", {}}, {own, {}}});
        const std::string labels[3] = {shown, "Leaves", "Basic Shapes"};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(TextOf(s.picker->folderButtons.GetAt(i)->GetWidget()->FindById(P::kRowLabelId)), labels[i]);
        EXPECT_EQ(s.picker->FindFolderByName(P::Text(kTextDefaultCollection)), 0);
    }
}

// What ships with the program keeps one folder and file name in every language and shows its name in
// the painter's: the program's collections folder's row, and the shipped collection's stencils (a
// picture of the painter's own there keeps its file's name). The painter's own folders named like
// the shipped ones, and the pictures in them named like the shipped ones, keep their names.
TEST(CTZ3FrisketPicker, TheShippedFoldersAndStencilsAreNamedInThePaintersLanguage)
{
    TempDir folder("shipped");
    const ProgramFolderScope program(folder.Path() / "program");
    const std::filesystem::path collections = folder.Path() / "program" / "Stencil Collections";
    const std::filesystem::path user = folder.Path() / "user" / "Stencil Collections";
    for (const char* file : {"Circle.png", "Leaf.png", "Star.png", "Wave Edge.png"})
        folder.Put(std::string("program/Stencil Collections/Basic Shapes/") + file, Png(8, 8));
    for (const char* file : {"Star.png", "Wave Edge.png"})
        folder.Put(std::string("user/Stencil Collections/Basic Shapes/") + file, Png(8, 8));
    std::filesystem::create_directories(user / "Stencil Collections");
    struct Case {
        const char* language;
        std::vector<std::string> rows;
        std::vector<std::string> cells;
        std::vector<std::string> ownCells;
    };
    const Case cases[] = {
        {"EN",
         {"Basic Shapes", "Stencil Collections", "Basic Shapes", "Stencil Collections"},
         {"Ruler", "Circle", "Leaf", "Star", "Wave Edge"},
         {"Ruler", "Star", "Wave Edge"}},
        {"DE",
         {"Grundformen", "Schablonensammlungen", "Basic Shapes", "Stencil Collections"},
         {"Lineal", "Kreis", "Leaf", "Stern", "Wellenkante"},
         {"Lineal", "Star", "Wave Edge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        PickerStage s;
        tztest::LoadShippedTexts(s.b.stage.app, {"Stencil picker", "File and wire constants"}, c.language);
        s.SetFolders({{collections / "Basic Shapes", {}},
                      {collections, {}},
                      {user / "Basic Shapes", {}},
                      {user / "Stencil Collections", {}}});
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(TextOf(s.picker->folderButtons.GetAt(i)->GetWidget()->FindById(P::kRowLabelId)), c.rows[size_t(i)]);
        ASSERT_EQ(s.Show(), 0);
        ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(TextOf(s.Cell(int32_t(i))->FindById(P::kFileNameId)), c.cells[i]) << i;
        ASSERT_EQ(s.picker->SelectCollection(2, 0), 0);
        for (size_t i = 0; i < c.ownCells.size(); ++i)
            EXPECT_EQ(TextOf(s.Cell(int32_t(i))->FindById(P::kFileNameId)), c.ownCells[i]) << i;
    }
}

TEST(CTZ3FrisketPicker, ThumbnailsAreReadOnceUntilTheFileChanges)
{
    Collections c;
    PickerStage s;
    s.SetFolders({{c / "Basic Shapes", {}}});
    ASSERT_EQ(s.Show(), 0);
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    const size_t known = s.picker->thumbCache.Count();
    EXPECT_EQ(known, 6u); // every file looked at, the text file and the broken ones included
    std::vector<const CImage8*> thumbs;
    for (int32_t i = 1; i <= 3; ++i) {
        const gCString path = s.picker->items.GetAt(i)->FullPath();
        CStencilThumbCache::Stamp stamp;
        ASSERT_TRUE(CStencilThumbCache::ReadStamp(path, &stamp));
        thumbs.push_back(s.picker->thumbCache.Find(path, stamp)->thumb.get());
    }
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    for (int32_t i = 1; i <= 3; ++i) {
        const gCString path = s.picker->items.GetAt(i)->FullPath();
        CStencilThumbCache::Stamp stamp;
        ASSERT_TRUE(CStencilThumbCache::ReadStamp(path, &stamp));
        EXPECT_EQ(s.picker->thumbCache.Find(path, stamp)->thumb.get(), thumbs[size_t(i - 1)]);
    }
    // A picture damaged past its header shows no thumbnail and is left out from then on.
    Bytes cut = Png(30, 30);
    cut.resize(cut.size() - 20);
    c.folder.Put("Basic Shapes/c small.png", cut);
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    ASSERT_EQ(s.Items()[3], "c small.png");
    EXPECT_FALSE(s.Cell(3)->FindById(P::kFileThumbId)->IsShown());
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"<Built-in ruler>", "a wide.png", "b tall.png", "(hint)"}));
    // A picture replaced by text is dropped at the next showing.
    c.folder.Put("Basic Shapes/a wide.png", Bytes{'n', 'o', 't', ' ', 'a', 'n', 'y', ' ', 'm', 'o', 'r', 'e'});
    ASSERT_EQ(s.picker->SelectCollection(0, 0), 0);
    EXPECT_EQ(s.Items(), (std::vector<std::string>{"<Built-in ruler>", "b tall.png", "(hint)"}));
}

// The stencils on the canvas as the user-interface target lists them.
class CanvasStencils : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t) override
    {
        if (message == kMsgStencilCount) *gMessagePointer<int32_t>(value) = int32_t(stencils.size());
        if (message == kMsgStencilAtIndex) {
            auto* q = gMessagePointer<StencilQuery>(value);
            q->stencil = q->key >= 0 && size_t(q->key) < stencils.size() ? stencils[size_t(q->key)].get() : nullptr;
        }
        return 0;
    }
    // Two stencils, the first shown and the second hidden.
    void AddShownAndHidden()
    {
        for (int32_t i = 0; i < 2; ++i) {
            stencils.push_back(std::make_unique<CFrisketWidget>());
            stencils.back()->CImWidget::SetShown(i == 0 ? 1 : 0, 0);
        }
    }
    std::vector<std::unique_ptr<CFrisketWidget>> stencils;
};

TEST(CTZ3FrisketPicker, CanvasCellsCarryTheirButtonsAndLabelTheStencilsShownState)
{
    PickerStage s;
    ASSERT_EQ(s.created, 0);
    CanvasStencils canvas;
    canvas.AddShownAndHidden();
    gSetBackdropTarget(&canvas);
    ASSERT_EQ(s.Show(), 0);
    ASSERT_EQ(s.picker->SelectCollection(P::kCanvasCollection, 0), 0);
    ASSERT_EQ(s.picker->itemButtons.Count(), 2);
    EXPECT_EQ(s.picker->stencilButtons.Count(), 4);
    EXPECT_FALSE(s.Find(P::kHintTextId)->IsShown());
    const char* labels[2] = {"Hide", "Show"};
    for (int32_t i = 0; i < 2; ++i) {
        CWidget* cell = s.Cell(i);
        EXPECT_EQ(cell->GetID(), P::kStencilCellId);
        EXPECT_EQ(cell->GetUserValue(0), i);
        auto* showHide = gMessagePointer<CTZ2Control>(cell->GetUserValue(6));
        auto* menu = gMessagePointer<CTZ2Control>(cell->GetUserValue(7));
        ASSERT_TRUE(showHide && menu);
        EXPECT_EQ(showHide->GetControlId(), P::kShowHideButtonId);
        EXPECT_EQ(menu->GetControlId(), P::kStencilMenuButtonId);
        EXPECT_EQ(showHide->GetWidget()->GetUserValue(0), i);
        EXPECT_EQ(TextOf(cell->FindById(P::kShowHideLabelId)), labels[i]);
        EXPECT_TRUE(cell->FindById(P::kStencilThumbId)->IsShown());
    }
    // The first stencil is hidden: its label follows.
    canvas.stencils[0]->CImWidget::SetShown(0, 0);
    EXPECT_EQ(s.picker->UpdateShowHideLabel(canvas.stencils[0].get(), 0, nullptr, 0), 0);
    EXPECT_EQ(TextOf(s.Cell(0)->FindById(P::kShowHideLabelId)), "Show");
    // Toggling records the stencil for undo first; an index outside the list does nothing.
    s.b.backbone.log.clear();
    EXPECT_EQ(s.picker->ToggleStencilShown(1), 0);
    EXPECT_EQ(s.picker->ToggleStencilShown(2), 0);
    ASSERT_EQ(s.b.backbone.log.size(), 1u);
    EXPECT_EQ(s.b.backbone.log[0].message, kMsgRecordStencils);
    EXPECT_EQ(s.b.backbone.log[0].value, gMessageValue(static_cast<CUndoStencil*>(canvas.stencils[1].get())));
    gSetBackdropTarget(s.b.backdrop);
}

// The show/hide label of a stencil on the canvas stays inside its button, 3 px clear of each side, in
// every language's words for both states (German "Ausblenden" and "Einblenden" are the longest), and
// English keeps the resource's size.
TEST(CTZ3FrisketPicker, TheShowHideLabelFitsItsButtonInEveryLanguage)
{
    for (const char* language : {"EN", "DE"}) {
        SCOPED_TRACE(language);
        PickerStage s;
        ASSERT_EQ(s.created, 0);
        tztest::LoadShippedTexts(s.b.stage.app, {"Stencil picker"}, language);
        CanvasStencils canvas;
        canvas.AddShownAndHidden();
        gSetBackdropTarget(&canvas);
        ASSERT_EQ(s.Show(), 0);
        ASSERT_EQ(s.picker->SelectCollection(P::kCanvasCollection, 0), 0);
        for (int32_t i = 0; i < 2; ++i) {
            const CWidget* button = s.Cell(i)->FindById(P::kShowHideButtonId);
            auto* label = dynamic_cast<CTxWidget*>(s.Cell(i)->FindById(P::kShowHideLabelId));
            ASSERT_TRUE(button && label);
            EXPECT_FALSE(TextOf(label).empty());
            EXPECT_GE(label->frameRect.left, 3) << TextOf(label);
            EXPECT_LE(label->frameRect.right, button->GetWidth() - 3) << TextOf(label);
            if (std::string(language) == "EN") EXPECT_EQ(label->GetPointSize(), 9.0f) << TextOf(label);
        }
        gSetBackdropTarget(s.b.backdrop);
    }
}

// ---- Scroll lists -------------------------------------------------------------------------------

TEST(CTZ3FrisketPicker, ThumbSizeAndPlace)
{
    struct Case {
        int32_t S, V, T;
        int32_t length;
    };
    const Case sizes[] = {{100, 100, 200, 0}, {80, 100, 200, 0}, {101, 100, 200, 198},
                          {400, 100, 200, 50}, {100000, 100, 200, 20}, {0, 0, 200, 0}};
    for (const Case& c : sizes) EXPECT_EQ(P::ThumbLength(c.S, c.V, c.T), c.length) << c.S;

    struct Place {
        int32_t S, V, T, H, Y;
        int32_t top;
    };
    const Place places[] = {{400, 100, 200, 50, 0, 5},    {400, 100, 200, 50, -300, 155},
                            {400, 100, 200, 50, -150, 80}, {400, 100, 200, 50, -500, 155},
                            {400, 100, 200, 50, -1, 5},    {101, 100, 200, 198, -1, 7}};
    for (const Place& c : places) EXPECT_EQ(P::ThumbTop(c.S, c.V, c.T, c.H, c.Y), c.top) << c.Y;

    // The strip follows the thumb between its stops; a thumb with no travel leaves it where it is.
    struct Drag {
        int32_t top, R, S, V, current;
        int32_t stripY;
    };
    const Drag drags[] = {{5, 155, 400, 100, -40, 0},  {155, 155, 400, 100, 0, -300}, {80, 155, 400, 100, 0, -150},
                          {5, 5, 400, 100, -40, -40}, {3, 3, 400, 100, -7, -7},      {5, 4, 400, 100, -9, -9}};
    for (const Drag& d : drags) EXPECT_EQ(P::StripYForThumb(d.top, d.R, d.S, d.V, d.current), d.stripY) << d.R;
}

TEST(CTZ3FrisketPicker, ThumbDragScrollsTheStripAndAFullThumbLeavesItAlone)
{
    TempDir folder("scroll");
    for (int32_t i = 0; i < 30; ++i) std::filesystem::create_directories(folder.Path() / ("F" + std::to_string(100 + i)));
    PickerStage s;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> list;
    for (int32_t i = 0; i < 30; ++i) list.push_back({folder.Path() / ("F" + std::to_string(100 + i)), {}});
    s.SetFolders(list);
    P& p = *s.picker;
    CWidget* strip = p.folderStrip;
    const int32_t V = strip->parent->GetHeight();
    const int32_t S = strip->GetHeight();
    ASSERT_GT(S, V);
    ASSERT_TRUE(p.folderThumb->IsShown());
    EXPECT_EQ(p.folderThumb->GetHeight(), std::max(20, V * p.folderTrackLength / S));

    // Dragged far down: the thumb stops at R and the strip's bottom meets the viewport's.
    CWidget* track = p.folderThumb->parent;
    gCPoint grab{1, 5};
    track->LocalToRootPoint(grab);
    const gCPoint press{3, 3};
    s.Walk({grab, {grab.x, grab.y + 5000}});
    CWidget* handled = nullptr;
    EXPECT_EQ(P::OnThumbDrag(gMessageValue(&p), p.folderThumb, &handled, &press), 0);
    EXPECT_EQ(handled, p.folderThumb);
    EXPECT_EQ(p.folderThumb->frameRect.top, track->GetHeight() - 5 - p.folderThumb->GetHeight());
    EXPECT_EQ(strip->frameRect.top, V - S);
    // And far up: back to the top.
    s.Walk({grab, {grab.x, grab.y - 5000}});
    EXPECT_EQ(P::OnThumbDrag(gMessageValue(&p), p.folderThumb, &handled, &press), 0);
    EXPECT_EQ(p.folderThumb->frameRect.top, 5);
    EXPECT_EQ(strip->frameRect.top, 0);

    // A track so short that the thumb fills its range: the strip stays put (no division by zero).
    ASSERT_EQ(strip->SetY(-30, 0), 0);
    ASSERT_EQ(track->SetHeight(30, 0), 0);
    ASSERT_EQ(p.folderThumb->SetHeight(20, 0), 0);
    s.Walk({grab, {grab.x, grab.y + 50}});
    EXPECT_EQ(P::OnThumbDrag(gMessageValue(&p), p.folderThumb, &handled, &press), 0);
    EXPECT_EQ(strip->frameRect.top, -30);
}

TEST(CTZ3FrisketPicker, ClampingAfterAResizeClosesTheGapBelowAndTopsAFittingStrip)
{
    TempDir folder("clamp");
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> list;
    for (int32_t i = 0; i < 12; ++i) {
        std::filesystem::create_directories(folder.Path() / ("F" + std::to_string(i)));
        list.push_back({folder.Path() / ("F" + std::to_string(i)), {}});
    }
    PickerStage s;
    s.SetFolders(list);
    P& p = *s.picker;
    CWidget* strip = p.folderStrip;
    const int32_t V = strip->parent->GetHeight();
    ASSERT_EQ(strip->SetY(V - strip->GetHeight(), 0), 0);
    ASSERT_EQ(p.root->SetHeight(p.root->GetHeight() + 40, 0), 0);
    ASSERT_EQ(p.ClampScrollStrips(0), 0);
    EXPECT_EQ(strip->frameRect.bottom, strip->parent->GetHeight());
    ASSERT_EQ(p.root->SetHeight(p.root->GetHeight() + 1000, 0), 0);
    ASSERT_EQ(p.ClampScrollStrips(0), 0);
    EXPECT_EQ(strip->frameRect.top, 0);
    EXPECT_FALSE(p.folderThumb->IsShown());
}

} // namespace
