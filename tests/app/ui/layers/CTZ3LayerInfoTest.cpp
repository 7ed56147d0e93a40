/*
 * Tests the layer-info pane. The InfoStage fixture builds a backdrop over the shipped resources,
 * with the paint-layer command list replaced by the test's own list and a text table of its own.
 * It routes the document's layer queries and commands to LayerModel, which answers from a vector
 * of entries and records each layer command it receives. Each test shows the pane for a layer in a
 * mode and reads its widget tree, or drives it with presses, keys and messages. It then checks the
 * recorded commands and whether the pane is still shown.
 */
#include "app/ui/layers/CTZ3LayerInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "app/paint/CLayerManager.h"
#include "app/ui/panes/CStringPrompt.h"
#include "app/ui/panes/CTZ2Control.h"
#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ2PopupMenu.h"
#include "devtools/ResCompiler.h"
#include "framework/core/gCFile.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CTxEdWidget.h"
#include "tests/app/ui/backdrop/BackdropKit.h"
#include "tests/support/ResourceBytes.h"

namespace {

// Ids the pane gives its command items. Tests compare them with each item widget's user value 0
// and with the control ids.
constexpr int64_t kDelete = 3000000200;
constexpr int64_t kMergeDown = 3000000202;
constexpr int64_t kFlatten = 3000000203;
constexpr int64_t kPaper = 3000000205;
constexpr int64_t kClear = 3000000207;
constexpr int64_t kHideGroup = 3000000333;
constexpr int64_t kShowGroup = 3000000334;
constexpr int64_t kOutOfGroup = 3000000397;
constexpr int64_t kMergeGroup = 3000000401;
constexpr int64_t kTransformGroup = 3000000402;

// The command list of a paint layer for these tests: every kind of row the pane reads.
constexpr const char* kTestItems = R"(txlt 9035 "CurrentLayer"
    item "Delete layer" 0xB2D05EC8
    item "%not shown" 0xB2D05EC9
    item "Move layer down" 0xB2D05ECC
    item "-" 0xB2D05E53
    item "Paper...>Papers" 0xB2D05ECD
    item "Clear~Ctrl+E" 0xB2D05ECF
    item ">Flatten" 0xB2D05ECB
    item "Hidden" 0xB2D05ECE
    item "Merge down" 0xB2D05ECA
    item "Take out of group" 0xB2D05F8D
)";

// The shipped resources with the paint-layer list replaced by the test's own.
std::string TestResources()
{
    // Cuts from the list's header to the first blank line after it, and puts the test list in its
    // place.
    std::string source = prompttest::ShippedResources();
    const size_t at = source.find("txlt 9035 \"CurrentLayer\"");
    EXPECT_NE(at, std::string::npos);
    // The replaced span ends at the first of the two newlines. The second newline stays as the
    // blank line after the new list, because the raw test text ends with its own newline.
    const size_t end = source.find("\n\n", at);
    source.replace(at, end - at + 1, kTestItems);
    return source;
}

// The texts the pane looks up, in a table of the test's own.
void LoadTexts(CAppBase& app)
{
    // Compiles a five-entry id-to-text table. Because this function returns void, a failed ASSERT
    // leaves it early without loading any texts.
    const tzres::CompileResult compiled = tzres::CompileStringSource(
        "3000000083 \"-\"\n3000000021 \"%\"\n54021 \"Opacity:\"\n3000000396 \"Untitled\"\n3000000211 \"Darken\"\n",
        "texts.str.txt");
    ASSERT_TRUE(compiled.ok) << compiled.error;
    // The compiled bytes go to a file in a temporary folder, which is opened for reading and read
    // into the app's string table.
    const tztest::TempDir folder("layerinfo");
    const gCFRef ref(gCString::FromUtf8(folder.Put("texts.gsf", compiled.bytes)));
    gCFile file;
    ASSERT_EQ(file.Open(&ref, gCFile::kAccessRead), 0);
    EXPECT_EQ(app.stringTable.ReadFromStream(&file, 1), 0);
    (void)file.Close();
}

// One layer as the model stores it. A groupStart of -1 means the layer is in no group, and visible
// is a float because the visibility message carries a float.
struct Entry {
    int32_t kind = kLayerKindPaint;
    int32_t groupStart = -1;
    std::u16string name;
    float opacity = 1.0f;
    float visible = 1.0f;
};

// The layer list as the document target answers the pane's queries; commands are recorded.
struct LayerModel {
    std::vector<Entry> entries;
    // Answers to the current-layer query.
    int32_t current = 0;
    // Answers to the other-paint-layer query, through the record's intValue.
    int32_t otherPaintLayer = 1;
    // Answers to the layer-count query that the group items read.
    int32_t inGroup = 1;
    // A recorded command: its message plus whichever payload fields that message carries. The
    // other fields stay zero.
    struct Command {
        uint32_t message = 0;
        int32_t index = 0;
        float f = 0.0f;
        int64_t i = 0;
        std::u16string name;
    };
    std::vector<Command> commands;

    // When isCommand is set, the message is decoded and recorded. Otherwise it is a query, and the
    // answer is written into the record that value points to. Both paths return 0.
    int32_t Answer(uint32_t message, int64_t value, int32_t isCommand)
    {
        const int32_t n = int32_t(entries.size());
        // Clamps the queried index into the entries, so an out-of-range query reads the nearest
        // end. With three entries, index 5 reads entry 2 and -1 reads entry 0. Entries must not be
        // empty.
        auto at = [&](int32_t i) -> Entry& { return entries[size_t(std::clamp(i, 0, n - 1))]; };
        // Only the layer messages: the backdrop tells the document other things as it starts.
        static const std::vector<uint32_t> kLayerCommands = {
            kMsgLayerOpacity, kMsgLayerVisibility, kMsgLayerBlendMode, kMsgLayerReliefCombine, kMsgLayerName,
            kMsgCurrentLayer, kMsgAddLayer, kMsgDeleteLayer, kMsgClearLayer, kMsgMergeLayerDown, kMsgMoveLayerUp,
            kMsgFlattenLayers, kMsgMergeGroup, kMsgMoveLayer};
        // Commands outside the layer set are dropped before recording, so tests see only the
        // pane's commands in order.
        if (isCommand && std::find(kLayerCommands.begin(), kLayerCommands.end(), message) == kLayerCommands.end()) return 0;
        if (isCommand) {
            Command c;
            c.message = message;
            // Value records carry an index, a float and an int. Names carry a string pointer, and
            // the current layer is a bare int.
            if (message == kMsgLayerOpacity || message == kMsgLayerVisibility || message == kMsgLayerBlendMode ||
                message == kMsgLayerReliefCombine) {
                const auto* r = gMessagePointer<LayerValueRecord>(value);
                c.index = r->index;
                c.f = r->floatValue;
                c.i = r->intValue;
            } else if (message == kMsgLayerName) {
                const auto* r = gMessagePointer<LayerNameRecord>(value);
                c.index = r->index;
                c.name = std::u16string(r->name->View());
            } else if (message == kMsgCurrentLayer) {
                c.index = *gMessagePointer<int32_t>(value);
            } else if (message == kMsgMergeLayerDown || message == kMsgMoveLayerUp || message == kMsgMoveLayer) {
                const int32_t* pair = gMessagePointer<int32_t>(value);
                c.index = pair[0];
                c.i = pair[1];
            } else {
                // Any other layer command keeps its raw value.
                c.i = value;
            }
            commands.push_back(c);
            return 0;
        }
        switch (message) {
        case kMsgGetLayerCount: *gMessagePointer<int32_t>(value) = n; return 0;
        case kMsgCurrentLayer: *gMessagePointer<int32_t>(value) = current; return 0;
        case kMsgGetLayerGroupState: {
            auto* q = gMessagePointer<LayerGroupStateQuery>(value);
            q->state.kind = at(q->index).kind;
            q->state.groupStart = at(q->index).groupStart;
            return 0;
        }
        case kMsgLayerOpacity: gMessagePointer<LayerValueRecord>(value)->floatValue = at(gMessagePointer<LayerValueRecord>(value)->index).opacity; return 0;
        case kMsgLayerVisibility: gMessagePointer<LayerValueRecord>(value)->floatValue = at(gMessagePointer<LayerValueRecord>(value)->index).visible; return 0;
        // Always the id that LoadTexts maps to "Darken", whatever the layer.
        case kMsgLayerBlendMode: gMessagePointer<LayerValueRecord>(value)->intValue = 3000000211; return 0;
        case kMsgHasOtherPaintLayer: gMessagePointer<LayerValueRecord>(value)->intValue = otherPaintLayer; return 0;
        case kMsgCountLayers: gMessagePointer<LayerCountQuery>(value)->count = inGroup; return 0;
        // Entry 2 of the default model has an empty name, which lets the untitled-text test see an
        // empty name.
        case kMsgLayerName: {
            auto* r = gMessagePointer<LayerNameRecord>(value);
            (void)r->name->Assign(gCString(at(r->index).name.c_str()));
            return 0;
        }
        default: return 0;
        }
    }
    // The message ids only, in the order they arrived, for comparison with an expected sequence.
    std::vector<uint32_t> Sent() const
    {
        std::vector<uint32_t> m;
        for (const Command& c : commands) m.push_back(c.message);
        return m;
    }
};

// Members are destroyed in reverse order: index, then s, then model. The destructor body runs
// first and takes the index out of the fallback before the index is destroyed.
struct InfoStage {
    InfoStage() : s(TestResources())
    {
        // Indexed, as the program opens it: the index carries the file's version, which says that
        // text list rows carry ids.
        gCStream* file = gGetResourceFallbackFile(kResourceFallbackApplication);
        // The fallback and its index are set before LoadTexts and Build, so every resource the
        // pane reads goes through the index.
        EXPECT_EQ(index.Build(file), 0);
        gSetResourceFallback(kResourceFallbackApplication, file, &index);
        LoadTexts(s.stage.app);
        // Installed before Build, so messages sent while the backdrop starts reach the model,
        // which ignores the non-layer ones.
        s.backbone.onMessage = [this](uint32_t m, int64_t v, int32_t c) { return model.Answer(m, v, c); };
        EXPECT_EQ(s.Build(), 0);
        // Set to 0 before any pane is shown. Show checks IsShown straight after showing, without
        // running the clock.
        s.backdrop->paneFadesOn = 0;
        // The default model: "Ground", "Sketch" at half opacity, and an unnamed layer. Tests
        // overwrite entries before calling Show.
        model.entries = {Entry{kLayerKindPaint, -1, u"Ground"}, Entry{kLayerKindPaint, -1, u"Sketch", 0.5f},
                         Entry{kLayerKindPaint, -1, u""}};
    }
    // Shows the pane of a mode for a layer.
    CTZ3LayerInfo* Show(int32_t layer, int32_t mode = kLayerInfoPaintLayer)
    {
        // Right edge at x 600 and the opacity row's middle at y 300. The first test checks both.
        // The pane is then read from the backdrop field that matches its mode.
        const int32_t shown = mode == kLayerInfoPaintLayer ? s.backdrop->ShowLayerInfo(layer, nullptr, 600, 300)
                                                           : s.backdrop->ShowLayerInfoList(layer, nullptr, 600, 300);
        EXPECT_EQ(shown, 0);
        auto* pane = dynamic_cast<CTZ3LayerInfo*>(mode == kLayerInfoPaintLayer ? s.backdrop->layerInfo : s.backdrop->layerInfoList);
        EXPECT_NE(pane, nullptr);
        EXPECT_TRUE(pane && pane->IsShown());
        return pane;
    }
    // The command items, top to bottom, with their ids and whether they take clicks.
    struct Item {
        int64_t id;
        std::u16string label;
        CWidget* widget;
    };
    // Gathers only the root's direct children with the item id, then sorts them by top edge. The
    // result is in screen order, whatever order the children are in.
    std::vector<Item> Items(CTZ3LayerInfo* pane) const
    {
        std::vector<Item> items;
        for (int32_t i = 0; i < pane->root->GetChildCount(); ++i) {
            CWidget* w = pane->root->GetChild(i);
            if (w->GetID() != CTZ3LayerInfo::kItemId) continue;
            gCString text;
            if (auto* label = dynamic_cast<CTxWidget*>(w->FindById(CTZ3LayerInfo::kItemTextId))) (void)label->GetTextString(text);
            items.push_back({w->GetUserValue(0), std::u16string(text.View()), w});
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.widget->frameRect.top < b.widget->frameRect.top; });
        return items;
    }
    // Returns null when no item has the id. The callers dereference the result, so the id must be
    // present.
    CWidget* ItemWidget(CTZ3LayerInfo* pane, int64_t id) const
    {
        for (const Item& item : Items(pane))
            if (item.id == id) return item.widget;
        return nullptr;
    }
    // The editable text is the label-id child inside the name field's container, not the container
    // itself.
    CTxEdWidget* NameField(CTZ3LayerInfo* pane) const
    {
        CWidget* field = pane->root->FindById(CTZ3LayerInfo::kNameFieldId);
        return field ? dynamic_cast<CTxEdWidget*>(field->FindById(kControlLabelId)) : nullptr;
    }
    // A press on w: the pointer moves dx to the side while held, then the button goes up.
    void Press(CWidget* w, int32_t dx)
    {
        // The middle of w in local coordinates, converted to root coordinates for dispatch.
        gCPoint at{w->GetWidth() / 2, w->GetHeight() / 2};
        w->LocalToRootPoint(at);
        // Four held samples: two at the middle, then two moved dx sideways. The drag reads these
        // while the button is held.
        s.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, true}, {at.x + dx, at.y, true}, {at.x + dx, at.y, true}};
        s.stage.app.index = 0;
        // Each tick keeps the rollover on w, so the held press stays over the widget. The hook is
        // cleared afterwards so that later ticks do not use w.
        s.stage.app.onTick = [this, w] { s.stage.backdrop->rolloverWidget = w; };
        s.backdrop->rolloverWidget = w;
        CWidget* handledBy = nullptr;
        const int32_t rc = s.backdrop->DispatchLButtonDown(&handledBy, &at);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(handledBy, w);
        s.stage.app.onTick = nullptr;
    }

    // Keeps the same fallback file and passes a null index.
    ~InfoStage() { gSetResourceFallback(kResourceFallbackApplication, gGetResourceFallbackFile(kResourceFallbackApplication), nullptr); }

    LayerModel model;
    backdropkit::BackdropStage s;
    gCResIndex index;
};

TEST(LayerInfoTest, CommandColumnFollowsTheItemList)
{
    InfoStage t;
    CTZ3LayerInfo* pane = t.Show(1);
    ASSERT_NE(pane, nullptr);
    const std::vector<InfoStage::Item> items = t.Items(pane);
    std::vector<int64_t> ids;
    std::vector<std::u16string> labels;
    for (const InfoStage::Item& item : items) {
        ids.push_back(item.id);
        labels.push_back(item.label);
    }
    // "%" rows and the ids 204 and 206 make nothing; labels are cut at ">" and "~" after the first
    // character only.
    EXPECT_EQ(ids, (std::vector<int64_t>{kDelete, kPaper, kClear, kFlatten, kMergeDown, kOutOfGroup}));
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"Delete layer", u"Paper...", u"Clear", u">Flatten", u"Merge down",
                                                   u"Take out of group"}));
    // One separator under the rows and one for the "-" row, between the first two items.
    std::vector<int32_t> separators;
    for (int32_t i = 0; i < pane->root->GetChildCount(); ++i)
        if (pane->root->GetChild(i)->GetID() == CTZ3LayerInfo::kSeparatorId) separators.push_back(pane->root->GetChild(i)->frameRect.top);
    ASSERT_EQ(separators.size(), 2u);
    // Sorted by top: the first separator lies above every item, and the second lies between
    // "Delete layer" and "Paper...".
    std::sort(separators.begin(), separators.end());
    EXPECT_LT(separators[0], items[0].widget->frameRect.top);
    EXPECT_GT(separators[1], items[0].widget->frameRect.top);
    EXPECT_LT(separators[1], items[1].widget->frameRect.top);
    EXPECT_GE(pane->root->GetWidth(), CTZ3LayerInfo::kMinimumWidth);
    // The pane ends 10 pixels below the bottom of the last item.
    EXPECT_EQ(pane->root->GetHeight(), items.back().widget->frameRect.bottom + 10);
    // Placed with its right edge at x and the opacity row's middle at y.
    EXPECT_EQ(pane->root->frameRect.right, 600);
    CWidget* row = pane->root->FindById(CTZ3LayerInfo::kOpacityRowId);
    // The row's centre is converted to root coordinates and must equal the y given to Show.
    gCPoint middle = row->frameRect.Centre();
    pane->root->LocalToRootPoint(middle);
    EXPECT_EQ(middle.y, 300);
}

TEST(LayerInfoTest, ItemsAreEnabledPerModeAndLayer)
{
    struct Case {
        const char* what;
        int32_t layer;
        int32_t count;
        int32_t current;
        int32_t belowKind;
        int32_t groupStart;
        std::vector<int64_t> enabled;
        std::vector<int64_t> disabled;
    };
    // Each case sets the layer, the number of entries, the current layer, the kind of the entry
    // below, and the layer's own groupStart.
    const Case cases[] = {
        {"top layer, current", 2, 3, 2, kLayerKindPaint, -1, {kClear, kFlatten, kMergeDown, kDelete}, {kOutOfGroup}},
        {"bottom layer", 0, 3, 2, kLayerKindPaint, -1, {kFlatten}, {kClear, kMergeDown, kDelete, kOutOfGroup}},
        {"only layer", 0, 1, 0, kLayerKindPaint, -1, {kClear}, {kFlatten, kMergeDown, kDelete}},
        {"above a group end, in a group", 2, 4, 0, kLayerKindGroupEnd, 3, {kFlatten, kDelete, kOutOfGroup}, {kClear, kMergeDown}},
    };
    for (const Case& c : cases) {
        InfoStage t;
        t.model.entries.assign(size_t(c.count), Entry{kLayerKindPaint, -1, u"L"});
        // Only the entry directly below changes kind. In the last case, entry 1 becomes a group
        // end and layer 2 points at group start 3.
        if (c.layer >= 1) t.model.entries[size_t(c.layer - 1)].kind = c.belowKind;
        t.model.entries[size_t(c.layer)].groupStart = c.groupStart;
        t.model.current = c.current;
        CTZ3LayerInfo* pane = t.Show(c.layer);
        ASSERT_NE(pane, nullptr);
        // An enabled row looks like a row without a rule (paper), a disabled one dimmer.
        auto look = [&](int64_t id) { return t.ItemWidget(pane, id)->GetChild(0)->GetOpacity(); };
        for (int64_t id : c.enabled) {
            EXPECT_TRUE(t.ItemWidget(pane, id)->IsActive()) << c.what << " " << id;
            EXPECT_EQ(look(id), look(kPaper)) << c.what << " " << id;
        }
        for (int64_t id : c.disabled) {
            EXPECT_FALSE(t.ItemWidget(pane, id)->IsActive()) << c.what << " " << id;
            EXPECT_LT(look(id), look(kPaper)) << c.what << " " << id;
        }
    }
}

TEST(LayerInfoTest, GroupItemsAndBlendButtonInListMode)
{
    struct Case {
        float visible;
        int32_t inGroup;
        bool wholeStackGroup;
    };
    for (const Case c : {Case{1.0f, 2, false}, Case{0.0f, 0, true}}) {
        InfoStage t;
        // A group: its end marker (0), a member (1), its start marker (2).
        t.model.entries = {Entry{kLayerKindGroupEnd, c.wholeStackGroup ? 2 : 5, u""}, Entry{kLayerKindPaint, 2, u""},
                           Entry{kLayerKindGroupOpen, -1, u"Group", 1.0f, c.visible}};
        t.model.inGroup = c.inGroup;
        CTZ3LayerInfo* pane = t.Show(2, kLayerInfoGroup);
        ASSERT_NE(pane, nullptr);
        // The four group items follow two conditions: hide and show swap on visibility, and merge
        // and transform need at least one layer in the group.
        EXPECT_EQ(t.ItemWidget(pane, kHideGroup)->IsActive(), c.visible != 0.0f ? 1 : 0);
        EXPECT_EQ(t.ItemWidget(pane, kShowGroup)->IsActive(), c.visible == 0.0f ? 1 : 0);
        EXPECT_EQ(t.ItemWidget(pane, kMergeGroup)->IsActive(), c.inGroup >= 1 ? 1 : 0);
        EXPECT_EQ(t.ItemWidget(pane, kTransformGroup)->IsActive(), c.inGroup >= 1 ? 1 : 0);
        CWidget* blend = pane->root->FindById(CTZ3LayerInfo::kBlendButtonId);
        EXPECT_EQ(blend->IsActive(), c.wholeStackGroup ? 0 : 1);
        // Whether the blend button is active and its opacity (90 or 180) depend only on where the
        // end marker points.
        EXPECT_EQ(blend->GetOpacity(), c.wholeStackGroup ? 90 : 180);
    }
}

TEST(LayerInfoTest, TypedOpacityIsReadInTheCLocale)
{
    // Whatever the process locale says about decimal commas.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        const char16_t* typed;
        float value;
    };
    // Typed percent divided by 100 and clamped to [0, 1]: "42" gives 0.42 and "150" gives 1.0.
    // Leading spaces and trailing junk are skipped, so "  7.5x" gives 0.075. "4,5" stops at the
    // comma and gives 0.04. Text that is not a number gives 0, while NaN and positive overflow
    // give 1.
    for (const Case c : {Case{u"42", 0.42f}, Case{u"150", 1.0f}, Case{u"-5", 0.0f}, Case{u"abc", 0.0f},
                         Case{u"", 0.0f}, Case{u"  7.5x", 0.075f}, Case{u"4,5", 0.04f}, Case{u"nan", 1.0f},
                         Case{u"1e999", 1.0f}, Case{u"+30", 0.3f}, Case{u"1e-999", 0.0f},
                         Case{u"-1e999", 0.0f}}) {
        EXPECT_FLOAT_EQ(CTZ3LayerInfo::ParseOpacity(gCString(c.typed)), c.value) << std::string(gCString(c.typed).ToUtf8());
    }
    if (german) {
        // Restored to "C" only if the switch succeeded, because the locale is process-wide.
        std::setlocale(LC_ALL, "C");
    }

    InfoStage t;
    CTZ3LayerInfo* pane = t.Show(1);
    ASSERT_NE(pane, nullptr);
    gCString typed(u"42");
    // Sent as if the string prompt had returned the text "42". One opacity command for layer 1 at
    // 0.42 must follow.
    EXPECT_EQ(pane->OnMessage(kMsgPromptTextEntered, t.s.backdrop->stringPrompt, gMessageValue(&typed), 1), 0);
    ASSERT_EQ(t.model.commands.size(), 1u);
    EXPECT_EQ(t.model.commands[0].message, kMsgLayerOpacity);
    EXPECT_EQ(t.model.commands[0].index, 1);
    EXPECT_FLOAT_EQ(t.model.commands[0].f, 0.42f);
}

TEST(LayerInfoTest, OpacityHandleDragsFromFivePixelsElseAsks)
{
    struct Case {
        int32_t dx;
        bool drag;
    };
    // Moves shorter than 5 pixels either way open the typing prompt and send nothing. Moves of 5
    // or more drag.
    for (const Case c : {Case{4, false}, Case{-4, false}, Case{5, true}, Case{-5, true}, Case{400, true}, Case{-400, true}}) {
        InfoStage t;
        CTZ3LayerInfo* pane = t.Show(1);
        ASSERT_NE(pane, nullptr);
        CWidget* handle = pane->root->FindById(CTZ3LayerInfo::kOpacityHandleId);
        ASSERT_NE(handle, nullptr);
        t.Press(handle, c.dx);
        EXPECT_EQ(t.s.backdrop->stringPrompt->IsShown(), c.drag ? 0 : 1) << c.dx;
        if (!c.drag) {
            EXPECT_TRUE(t.model.commands.empty()) << c.dx;
            continue;
        }
        ASSERT_EQ(t.model.commands.size(), 1u) << c.dx;
        // Integer half width plus dx, over the width, clamped. For example, with a width of 100:
        // dx 5 gives 55/100 = 0.55, and dx 400 clamps to 1.0.
        const float expected = std::clamp(float(handle->GetWidth() / 2 + c.dx) / float(handle->GetWidth()), 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(t.model.commands[0].f, expected) << c.dx;
        EXPECT_TRUE(pane->IsShown());
    }
}

TEST(LayerInfoTest, OpacityBarIsFilledUpToTheOpacity)
{
    // The bar's colour a fifth of its height down (clear of the value label), a tenth, a third and
    // nine tenths of the way across: the fill is blue, the rest of the bar is not.
    const auto blue = [](uint32_t argb) {
        // Counts a pixel as blue when its blue channel exceeds red by more than 40 in ARGB. White
        // fails this test.
        const int32_t r = int32_t((argb >> 16) & 0xFF);
        const int32_t b = int32_t(argb & 0xFF);
        return b - r > 40;
    };
    const struct {
        float opacity;
        std::vector<bool> filled; // at 10 %, 33 % and 90 % of the width
    } cases[] = {{1.0f, {true, true, true}}, {0.25f, {true, false, false}}, {0.5f, {true, true, false}},
                 {0.0f, {false, false, false}}};
    for (const auto& c : cases) {
        InfoStage t;
        t.model.entries[1].opacity = c.opacity;
        CTZ3LayerInfo* pane = t.Show(1);
        ASSERT_NE(pane, nullptr);
        CWidget* bar = pane->root->FindById(CTZ3LayerInfo::kOpacityBarId);
        ASSERT_TRUE(bar && bar->parent);
        // An image the size of the bar's parent, filled white. The bar renders into it in its
        // parent's coordinates.
        CImage row(bar->parent->GetWidth(), bar->parent->GetHeight());
        {
            CImNav nav(&row, nullptr);
            nav.Fill(0xFFFFFFFFu);
        }
        const gCRect all{0, 0, bar->parent->GetWidth(), bar->parent->GetHeight()};
        ASSERT_EQ(bar->RenderTree(&all, &row, 255), 0);
        // A fifth of the way down the bar, measured from the bar's top in the parent.
        const int32_t y = bar->frameRect.top + bar->GetHeight() / 5;
        std::vector<bool> filled;
        for (int32_t tenths : {10, 33, 90}) {
            // With opacity 0.25, only the 10 % point lies inside the fill. With 0.5, the 10 % and
            // 33 % points do.
            const int32_t x = bar->frameRect.left + bar->GetWidth() * tenths / 100;
            const gCRect one{x, y, x + 1, y + 1};
            // A one-pixel window, so Row(0)[0] is exactly that pixel.
            CImNav nav(&row, &one);
            ASSERT_TRUE(nav.pixels);
            filled.push_back(blue(nav.Row(0)[0]));
        }
        EXPECT_EQ(filled, c.filled) << c.opacity;
    }
}

TEST(LayerInfoTest, ChangedNameIsCommittedOnEnterEscapeAndFocusLoss)
{
    enum class How { kEnter, kEscape, kFocusLost, kUnchanged };
    for (How how : {How::kEnter, How::kEscape, How::kFocusLost, How::kUnchanged}) {
        InfoStage t;
        CTZ3LayerInfo* pane = t.Show(1);
        ASSERT_NE(pane, nullptr);
        CTxEdWidget* field = t.NameField(pane);
        ASSERT_NE(field, nullptr);
        gCString shown;
        ASSERT_EQ(field->GetTextString(shown), 0);
        EXPECT_EQ(std::u16string(shown.View()), u"Sketch");
        if (how != How::kUnchanged) {
            // Every case except kUnchanged replaces "Sketch" with "Ink" before the key or message.
            ASSERT_EQ(field->SetText(gCString(u"Ink"), 1, 0), 0);
        }
        CWidget* handledBy = nullptr;
        switch (how) {
        // Key 13 is Enter and 27 is Escape. The unchanged case also presses Escape, to show that a
        // dismissal without an edit sends no name.
        case How::kEnter: (void)t.s.backdrop->DispatchKeyDown(&handledBy, 13); break;
        case How::kEscape:
        case How::kUnchanged: (void)t.s.backdrop->DispatchKeyDown(&handledBy, 27); break;
        // The focus-loss case dispatches a message to the pane's root with the field as its value,
        // without any key press.
        case How::kFocusLost: (void)pane->root->DispatchMessage(0xF0000001u, gMessageValue(field), 0); break;
        }
        // Runs the stage clock so that any timed commit or fade completes before the commands are
        // read.
        t.s.stage.Run(600);
        std::vector<std::u16string> names;
        for (const LayerModel::Command& c : t.model.commands)
            if (c.message == kMsgLayerName) names.push_back(c.name);
        if (how == How::kUnchanged) {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_FALSE(names.empty()) << int(how);
        // More than one name command may be sent. Each must carry the new text.
        for (const std::u16string& n : names) EXPECT_EQ(n, u"Ink");
        // Enter and Escape close the pane. Losing focus leaves it shown.
        EXPECT_EQ(pane->IsShown(), how == How::kFocusLost ? 1 : 0);
    }
}

// A click in the name field right of the name being edited puts the caret at the end and keeps the
// edit: the next key types into the name, as in any text field.
TEST(LayerInfoTest, AClickRightOfTheNameKeepsTheEditWithTheCaretAtTheEnd)
{
    InfoStage t;
    CTZ3LayerInfo* pane = t.Show(1);
    ASSERT_NE(pane, nullptr);
    CTxEdWidget* name = t.NameField(pane);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->HasFocus());
    CWidget* field = pane->root->FindById(CTZ3LayerInfo::kNameFieldId);
    // A point 3 pixels inside the field's right edge, past the end of the name's text.
    gCPoint at{field->GetWidth() - 3, field->GetHeight() / 2};
    field->LocalToRootPoint(at);
    t.s.stage.app.steps = {{at.x, at.y, false}};
    t.s.stage.app.index = 0;
    t.s.stage.clock.Advance(2000); // a click of its own, not the second of a double click
    CWidget* handledBy = nullptr;
    ASSERT_EQ(t.s.backdrop->DispatchLButtonDown(&handledBy, &at), 0);
    EXPECT_EQ(handledBy, name);
    t.s.stage.Run(100);
    EXPECT_TRUE(pane->IsShown());
    EXPECT_TRUE(name->HasFocus());
    // Caret and anchor both at 6, the length of "Sketch", so nothing is selected.
    EXPECT_EQ(name->GetCaret(), 6);
    EXPECT_EQ(name->GetAnchor(), 6);
    handledBy = nullptr;
    (void)t.s.backdrop->DispatchKeyDown(&handledBy, 'X');
    gCString typed;
    ASSERT_EQ(name->GetTextString(typed), 0);
    EXPECT_EQ(std::u16string(typed.View()), u"SketchX");
}

TEST(LayerInfoTest, EmptyNameShowsTheUntitledTextAndCommitsEmpty)
{
    InfoStage t;
    CTZ3LayerInfo* pane = t.Show(2);
    ASSERT_NE(pane, nullptr);
    gCString shown;
    ASSERT_EQ(t.NameField(pane)->GetTextString(shown), 0);
    // The empty name of layer 2 is shown as the text that LoadTexts gives to "Untitled".
    EXPECT_EQ(std::u16string(shown.View()), u"Untitled");
    // Unchanged: nothing is sent. Committing the untitled text for another layer sends an empty name.
    EXPECT_EQ(pane->Hide(0, 0, 0), 0);
    EXPECT_TRUE(t.model.commands.empty());
    pane = t.Show(1);
    // The untitled text counts as no name, so committing it for layer 1 sends an empty string.
    pane->CommitName(gCString(u"Untitled"));
    ASSERT_EQ(t.model.commands.size(), 1u);
    EXPECT_EQ(t.model.commands[0].name, u"");
}

TEST(LayerInfoTest, BlendButtonOpensTheModeMenuWithTheModeTicked)
{
    InfoStage t;
    CTZ3LayerInfo* pane = t.Show(1);
    ASSERT_NE(pane, nullptr);
    CWidget* button = pane->root->FindById(CTZ3LayerInfo::kBlendButtonId);
    // A press with no sideways move opens the blend menu.
    t.Press(button, 0);
    CTZ2PopupManager* menus = t.s.backdrop->popupManager;
    ASSERT_TRUE(menus->IsOpen());
    CTZ2PopupMenu* menu = menus->GetOpenMenu(0);
    EXPECT_EQ(menus->MenuIdOf(menu), CTZ3LayerInfo::kBlendMenuId);
    // Choosing a mode sets it on the pane's layer.
    EXPECT_EQ(pane->OnMessage(kMsgPopupItemChosen, menu, 3000000217, 1), 0);
    ASSERT_FALSE(t.model.commands.empty());
    EXPECT_EQ(t.model.commands.back().message, kMsgLayerBlendMode);
    EXPECT_EQ(t.model.commands.back().index, 1);
    EXPECT_EQ(t.model.commands.back().i, 3000000217);
}

TEST(LayerInfoTest, ItemClicksSendTheirCommands)
{
    struct Case {
        int32_t layer;
        int64_t item;
        std::vector<uint32_t> sent;
        bool staysOpen;
    };
    const Case cases[] = {
        {1, kMergeDown, {kMsgMergeLayerDown}, false},
        {0, kMergeDown, {}, true},
        {1, kClear, {kMsgClearLayer}, false},
        {2, kDelete, {kMsgDeleteLayer}, false},
        {1, kFlatten, {kMsgFlattenLayers}, false},
        {1, kOutOfGroup, {}, false}, // in no group
    };
    for (const Case& c : cases) {
        InfoStage t;
        t.model.current = c.layer;
        // A fourth default entry (paint, in no group), so layer 2 is not the top layer in these
        // cases.
        t.model.entries.push_back(Entry{});
        CTZ3LayerInfo* pane = t.Show(c.layer);
        ASSERT_NE(pane, nullptr);
        CTZ2Control* control = nullptr;
        // The item constants exceed the int32 range. Converting the control id through uint32
        // restores the unsigned value, so the two compare equal.
        for (int32_t i = 0; i < pane->controls.Count(); ++i)
            if (int64_t(uint32_t(pane->controls[i]->GetControlId())) == c.item) control = pane->controls[i];
        ASSERT_NE(control, nullptr) << c.item;
        EXPECT_EQ(pane->OnControlClicked(control), 0);
        EXPECT_EQ(t.model.Sent(), c.sent) << c.item;
        // Merging down from the bottom layer sends nothing and keeps the pane open. Take-out for a
        // layer in no group sends nothing but still closes the pane.
        EXPECT_EQ(pane->IsShown(), c.staysOpen ? 1 : 0) << c.item;
    }
}

TEST(LayerInfoTest, TakeOutOfGroupMovesTheLayerRightAboveItsGroupsStart)
{
    // Bottom up: a paint layer, a group's end marker, two paint layers inside, the group's start.
    InfoStage t;
    // Both inner layers and the end marker point at index 4, the group's start.
    t.model.entries = {Entry{}, Entry{kLayerKindGroupEnd, 4}, Entry{kLayerKindPaint, 4}, Entry{kLayerKindPaint, 4},
                       Entry{kLayerKindGroupOpen, -1}};
    t.model.current = 2;
    CTZ3LayerInfo* pane = t.Show(2);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(t.ItemWidget(pane, kOutOfGroup)->IsActive());
    CTZ2Control* control = nullptr;
    for (int32_t i = 0; i < pane->controls.Count(); ++i)
        if (int64_t(uint32_t(pane->controls[i]->GetControlId())) == kOutOfGroup) control = pane->controls[i];
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(pane->OnControlClicked(control), 0);
    ASSERT_EQ(t.model.Sent(), std::vector<uint32_t>{kMsgMoveLayer});
    // The move pair: layer 2 goes to index 4, the group start's position.
    EXPECT_EQ(t.model.commands[0].index, 2);
    EXPECT_EQ(t.model.commands[0].i, 4);
    EXPECT_FALSE(pane->IsShown());
}

} // namespace
