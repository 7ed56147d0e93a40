/*
 * Tests for CPreferencesFile, which writes settings as a stream of chunks and applies a stream
 * back to a document target and a host. FakeBackbone answers the target's queries and obeys its
 * commands through OnMessage, and FakeHost keeps the host's settings in plain fields, so each test
 * can set values before a Write or Save and inspect them after an Apply or Load. ChunkBytes builds
 * streams by hand (a 4-byte id, an 8-byte length, then the payload), and ChunkIds walks a written
 * stream by the same framing. The fixture points the installed fake shell's application-data
 * folder at a temporary directory, so Save and Load touch only that directory. The tests cover a
 * full round trip, chunk order, value rules, damaged framing, tool matching, read errors, where
 * the file lives, failing saves, and a real backbone.
 */
#include "app/document/CPreferencesFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/document/CEKXBackbone.h"
#include "app/document/CToolList.h"
#include "app/tools/brushes/gToolFactory.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "framework/core/gCBasePath.h"
#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/platform/Shell.h"
#include "framework/shell/CApp.h"
#include "framework/shell/CWindowBase.h"
#include "tests/support/DocumentBackbone.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/TestBytes.h"
#include "tests/support/ToolSettingsBytes.h"

namespace {

using testsupport::Concat;
using tztest::Bytes;
using Pane = CPreferencesHost::Pane;
using P = CPreferencesFile;

// Sizes the per-pane arrays in FakeHost, which are indexed by size_t(Pane), so every Pane value
// used here must be below 6.
constexpr int32_t kPaneCount = 6;

// The document target as the preferences see it: the queries it answers and the commands it obeys,
// with the recent-paintings list behaving as the backbone's (front insertion, no duplicates, cut to
// the maximum).
class FakeBackbone : public gCCmdTarget {
public:
    // Fills the list with the whole tool set, so the tests' FindTool calls for any tool id find a
    // tool to change or compare.
    FakeBackbone() { gCreateToolSet(&tools.tools); }

    // Message dispatch: a configured failure comes first, then the pointer carried in value is
    // decoded, then non-query messages are logged. Queries write the stored value through the
    // pointer, commands store it, and unknown messages get kMessageNotMine.
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        // Checked before anything is logged or changed, so a failing message leaves the fake
        // untouched and returns the configured code.
        if (auto failure = fail.find(message); failure != fail.end()) return failure->second;
        void* p = gMessagePointer<void>(value);
        const bool query = isCommand == kMessageQuery;
        if (!query) commands.push_back(message);
        switch (message) {
        case kMsgGetToolId: *static_cast<int32_t*>(p) = toolId; return 0;
        case kMsgGetToolList: *static_cast<CToolList**>(p) = withTools ? &tools : nullptr; return 0;
        case kMsgGetColour: *static_cast<uint32_t*>(p) = colour; return 0;
        // This command carries the colour in value itself rather than through the decoded pointer.
        case kMsgColourChanged: colour = uint32_t(value); return 0;
        case kMsgColourValue: Exchange(query, static_cast<float*>(p), &colourValue); return 0;
        case kMsgPressureBias: Exchange(query, static_cast<float*>(p), &bias); return 0;
        case kMsgPenPositionSource: Exchange(query, static_cast<int32_t*>(p), &penFromCursor); return 0;
        case kMsgWheelScrolls: Exchange(query, static_cast<int32_t*>(p), &wheel); return 0;
        // Setting the maximum also cuts the list, keeping the newest entries at the front: with
        // ten paintings and a maximum of 7, the last three are dropped.
        case kMsgRecentMaximum:
            Exchange(query, static_cast<int32_t*>(p), &recentMaximum);
            if (recent.size() > size_t(recentMaximum)) recent.resize(size_t(recentMaximum));
            return 0;
        case kMsgRecentCount: *static_cast<int32_t*>(p) = int32_t(recent.size()); return 0;
        case kMsgRecentEntry: {
            auto* entry = static_cast<RecentEntryRecord*>(p);
            // An index past the end answers with an empty string instead of failing, so a reader
            // can ask beyond the count.
            entry->path = entry->index < int32_t(recent.size()) ? gCString(recent[size_t(entry->index)].c_str()) : gCString();
            return 0;
        }
        // Front insertion with duplicates removed: with {B, A}, adding A first erases A, giving
        // {B}, then inserts it, giving {A, B}. The cut keeps the list within the maximum.
        case kMsgAddRecentPainting: {
            const std::u16string path(static_cast<gCString*>(p)->View());
            std::erase(recent, path);
            recent.insert(recent.begin(), path);
            if (recent.size() > size_t(recentMaximum)) recent.resize(size_t(recentMaximum));
            return 0;
        }
        default: return kMessageNotMine;
        }
    }

    // A query copies the kept value out through the pointer, and a command copies the pointed
    // value in. The void casts give both branches of the conditional the same type.
    template <class T> static void Exchange(bool query, T* out, T* kept) { query ? void(*out = *kept) : void(*kept = *out); }

    CToolList tools;
    bool withTools = true;
    int32_t toolId = 0;
    uint32_t colour = CEKXBackbone::kDefaultColour;
    float colourValue = 0.0f;
    float bias = 0.5f;
    int32_t penFromCursor = 0;
    int32_t wheel = 0;
    int32_t recentMaximum = CEKXBackbone::kDefaultRecentMaximum;
    std::vector<std::u16string> recent;
    // Keyed by message id. A listed message returns its code from OnMessage whether it is a query
    // or a command.
    std::map<uint32_t, int32_t> fail; // messages answered with a code
    // Every non-query message that was not failed, in order of arrival.
    std::vector<uint32_t> commands;
};

// The backdrop's share, with the values it has at construction and every pane present.
class FakeHost : public CPreferencesHost {
public:
    // Every pane starts present. Tests mark panes missing by clearing entries of exists.
    FakeHost() { exists.fill(true); }

    int32_t GetInterfaceSounds() const override { return sounds; }
    void SetInterfaceSounds(int32_t on) override { sounds = on; }
    int32_t GetPaneAnimation() const override { return animation; }
    void SetPaneAnimation(int32_t on) override { animation = on; }
    int32_t GetToolToSelect() const override { return toolToSelect; }
    void SetToolToSelect(int32_t id) override { toolToSelect = id; }
    int32_t GetUnitSetting() const override { return unit; }
    void SetUnitSetting(int32_t value) override { unit = value; }
    int32_t GetWheelOption() const override { return wheel; }
    void SetWheelOption(int32_t value) override { wheel = value; }
    int32_t GetInkOption() const override { return ink; }
    void SetInkOption(int32_t value) override { ink = value; }
    int32_t GetTouchOption() const override { return touch; }
    void SetTouchOption(int32_t value) override { touch = value; }
    uint32_t GetBackgroundColour() const override { return background; }
    void SetBackgroundColour(uint32_t colour) override { background = colour; }
    int32_t GetCoversWholeMonitor() const override { return wholeMonitor; }
    void SetCoversWholeMonitor(int32_t value) override { wholeMonitor = value; }
    int32_t GetFullScreen() const override { return fullScreen; }
    // Records all six arguments in placement as floats, with redraw as 0 or 1. The full-screen
    // getter then reports 1 only when the flags equal kPlaceFullScreen.
    void SetFullScreen(int32_t flags, float w, float h, float x, float y, bool redraw) override
    {
        placement = {float(flags), w, h, x, y, redraw ? 1.0f : 0.0f};
        fullScreen = flags == kPlaceFullScreen ? 1 : 0;
    }
    int32_t GetPlainPointer() const override { return plainPointer; }
    void SetPlainPointer(int32_t value) override { plainPointer = value; }
    int32_t GetAlternatePointer() const override { return alternatePointer; }
    void SetAlternatePointer(int32_t value) override { alternatePointer = value; }
    bool GetColourPickerMode(int32_t* out) const override
    {
        // A missing pane answers false and leaves *out alone. The chunk-order test shows the
        // writer leaving out chunks whose pane is missing.
        if (!Has(Pane::kColourPicker)) return false;
        *out = pickerMode;
        return true;
    }
    void SetColourPickerMode(int32_t value) override { pickerMode = value; }
    bool GetCollapsed(Pane pane, int32_t* out) const override
    {
        if (!Has(pane)) return false;
        *out = collapsed[size_t(pane)];
        return true;
    }
    // Only ever sets the flag to 1, so an expected 0 after an Apply means Collapse was not called
    // for that pane.
    void Collapse(Pane pane) override { collapsed[size_t(pane)] = 1; }
    // The reader turns the saved tool-controls fraction into a pixel top against this height,
    // clamped to the room left below the controls' height (300 here).
    int32_t GetBackdropHeight() const override { return backdropHeight; }
    bool GetToolControlsFrame(int32_t* top, int32_t* height) const override
    {
        if (!Has(Pane::kToolControls)) return false;
        *top = toolControlsTop;
        *height = toolControlsHeight;
        return true;
    }
    void SetToolControlsTop(int32_t top) override { toolControlsTop = top; }
    bool GetLayerStackBottom(int32_t* bottom) const override
    {
        if (!Has(Pane::kLayerStack)) return false;
        *bottom = layerStackBottom;
        return true;
    }
    // Keeps the given value in layerStackBottom, which GetLayerStackBottom returns, so a saved
    // value comes back unchanged.
    void SetLayerStackHeight(int32_t height) override { layerStackBottom = height; }
    bool GetPickerStencilNames(std::vector<gCString>* names) const override
    {
        // Without picker names the writer falls back to GetStencilNames. The chunk-order test
        // expects one stencil chunk from that list, while the round trip restores the two picker
        // names.
        if (!pickerNames) return false;
        *names = *pickerNames;
        return true;
    }
    std::vector<gCString> GetStencilNames() const override { return stencilNames; }
    void AppendStencilName(const gCString& name) override { stencilNames.push_back(name); }
    // Collects every code the reader reports, so tests can assert that nothing was shown.
    void ShowReadError(int32_t code) override { readErrors.push_back(code); }

    bool Has(Pane pane) const { return exists[size_t(pane)]; }

    // The construction values that the damaged-framing cases rely on: sounds 1 and unit 0 mean no
    // chunk set them.
    int32_t sounds = 1, animation = 1, toolToSelect = kToolOilPaint, unit = 0, wheel = 0, ink = 1, touch = 0;
    uint32_t background = 0xFF303050u;
    int32_t wholeMonitor = 0, fullScreen = 1, plainPointer = 0, alternatePointer = 0, pickerMode = 0;
    // Stays all zero until SetFullScreen is called.
    std::array<float, 6> placement{}; // the last SetFullScreen: flags, size, position, redraw
    std::array<bool, kPaneCount> exists{};
    std::array<int32_t, kPaneCount> collapsed{};
    int32_t backdropHeight = 800, toolControlsTop = 100, toolControlsHeight = 300, layerStackBottom = 500;
    // nullopt stands for a backdrop with no stencil picker, which makes GetPickerStencilNames
    // answer false.
    std::optional<std::vector<gCString>> pickerNames;
    std::vector<gCString> stencilNames;
    std::vector<int32_t> readErrors;
};

// Chunk bytes as the file holds them.
struct ChunkBytes {
    // Writes the id with PutU32, then the length as 8 bytes with the low byte first, then the
    // payload. declared lets the header claim a length other than the payload's, to build cut or
    // oversized frames: Raw(id, {5, 0}, 4) claims 4 bytes but carries 2.
    ChunkBytes& Raw(uint32_t id, const Bytes& payload, std::optional<uint64_t> declared = std::nullopt)
    {
        tztest::PutU32(bytes, id);
        const uint64_t size = declared.value_or(payload.size());
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(size >> (8 * i)));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    ChunkBytes& Int(uint32_t id, int32_t v) { return Raw(id, Word(uint32_t(v))); }
    // bit_cast keeps the exact bit pattern, so NaN and negative values reach the reader unchanged.
    ChunkBytes& Float(uint32_t id, float v) { return Raw(id, Word(std::bit_cast<uint32_t>(v))); }
    ChunkBytes& Text(uint32_t id, std::u16string_view text)
    {
        Bytes payload;
        tztest::PutLine(payload, text);
        return Raw(id, payload);
    }
    static Bytes Word(uint32_t v)
    {
        Bytes out;
        tztest::PutU32(out, v);
        return out;
    }
    Bytes bytes;
};

// Fills the memory file and rewinds it so Apply reads from the first byte. With empty bytes
// nothing is written and the file stays empty. It returns the same file so it can be passed
// inline.
gCMemFile& MemoryOf(gCMemFile& file, const Bytes& bytes)
{
    if (!bytes.empty()) {
        EXPECT_EQ(file.WriteBytes(bytes.data(), uint32_t(bytes.size())), 0);
    }
    EXPECT_EQ(file.Seek(0), 0);
    return file;
}

// The chunk ids of a written stream, in order.
std::vector<uint32_t> ChunkIds(gCMemFile& file)
{
    // Walks the buffer header by header: each header is 12 bytes, and the next one starts after
    // the declared payload, so a 4-byte int chunk moves the position by 16. Fewer than 12 bytes
    // remaining ends the walk.
    std::vector<uint32_t> ids;
    const uint8_t* data = file.block->data;
    for (int64_t at = 0; at + 12 <= file.GetSize();) {
        uint32_t id = 0;
        uint64_t size = 0;
        std::memcpy(&id, data + at, 4);
        std::memcpy(&size, data + at + 4, 8);
        ids.push_back(id);
        at += 12 + int64_t(size);
    }
    return ids;
}

Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PreferencesFile : public ::testing::Test {
protected:
    // The trailing slash is kept because the folder is handed over as a text prefix. The
    // constructor body runs after every member is built, so the shell is already installed.
    PreferencesFile() { shell.appDataFolder = folder.Path().string() + "/"; }

    // Where Save writes and Load reads under the temporary folder, unless the app's string table
    // supplies another product folder name, as one test below shows.
    std::filesystem::path FilePath() const { return folder.Path() / "Quillmoor Labs" / "Tintora 2" / "Tintora.prs"; }

    // Applies the bytes to a fresh backbone and host (the members).
    void ApplyBytes(const Bytes& bytes)
    {
        // A new CPreferencesFile is built on every call, so no state is carried over from an
        // earlier Apply in the same test.
        gCMemFile file;
        CPreferencesFile prefs(backbone, host);
        EXPECT_EQ(prefs.Apply(MemoryOf(file, bytes)), 0);
    }

    tztest::TempDir folder{"prefs"};
    platform::FakeShell shell;
    // Declared after shell, so it is destroyed first and the service registration never outlives
    // the fake shell.
    platform::ScopedService<platform::Shell> installed{shell};
    FakeBackbone backbone;
    FakeHost host;
};

TEST_F(PreferencesFile, RoundTripRestoresEverySetting)
{
    // Values are saved from separate fakes and loaded into the fixture's members, so every check
    // below can only pass through the file.
    FakeBackbone before;
    FakeHost saved;
    before.toolId = kToolChalk;
    before.tools.FindTool(kToolChalk)->SetSize(0.3125f);
    before.tools.FindTool(kToolAirbrush)->SetPressureAmount(0.25f);
    before.colour = 0x12345678u;
    before.bias = 0.75f;
    before.penFromCursor = 1;
    before.recentMaximum = 7;
    before.recent = {u"/p/A.tzp", u"/p/B.tzp", u"/p/C.tzp"}; // A is the newest
    saved.sounds = 0;
    saved.animation = 0;
    saved.unit = 2;
    saved.wheel = 1;
    saved.ink = 0;
    saved.touch = 1;
    saved.background = 0xFF102030u;
    saved.wholeMonitor = 1;
    saved.fullScreen = 0;
    saved.plainPointer = 1;
    saved.alternatePointer = 1;
    saved.pickerMode = 4;
    saved.collapsed = {1, 0, 1, 0, 1, 1};
    saved.toolControlsTop = 200; // a quarter of 800
    saved.layerStackBottom = 640;
    saved.pickerNames = std::vector<gCString>{u"Circle", u"Hard edge"};

    CPreferencesFile writer(before, saved);
    ASSERT_EQ(writer.Save(), 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(FilePath()));

    host.backdropHeight = 400; // another window size: the panel keeps its relative place
    CPreferencesFile reader(backbone, host);
    EXPECT_EQ(reader.Load(), 0);

    // The saved current tool is handed to the host as the tool to select, not sent back to the
    // backbone.
    EXPECT_EQ(host.toolToSelect, kToolChalk);
    for (const auto& tool : before.tools.tools)
        EXPECT_EQ(testsupport::SaveBlock(*tool), testsupport::SaveBlock(*backbone.tools.FindTool(tool->GetToolId())))
            << tool->GetToolId();
    EXPECT_EQ(backbone.colour, 0xFF345678u); // always opaque
    EXPECT_EQ(backbone.bias, 0.75f);
    EXPECT_EQ(backbone.penFromCursor, 1);
    EXPECT_EQ(backbone.recentMaximum, 7);
    // Each add goes to the front, so getting the same order back means the paintings are added
    // oldest first.
    EXPECT_EQ(backbone.recent, before.recent);
    // The backbone's wheel was 0 at save time. The 1 comes from the host's wheel option, which
    // Apply also sends to the backbone.
    EXPECT_EQ(backbone.wheel, 1);
    EXPECT_EQ(std::make_tuple(host.sounds, host.animation, host.unit, host.wheel, host.ink, host.touch),
              std::make_tuple(0, 0, 2, 1, 0, 1));
    EXPECT_EQ(host.background, 0xFF102030u);
    EXPECT_EQ(host.wholeMonitor, 1);
    // A normal window of 1024 x 768, centred both ways, redrawn.
    EXPECT_EQ(host.placement, (std::array<float, 6>{6, 1024, 768, -1, -1, 1}));
    EXPECT_EQ(std::make_tuple(host.plainPointer, host.alternatePointer, host.pickerMode), std::make_tuple(1, 1, 4));
    EXPECT_EQ(host.collapsed, saved.collapsed);
    // The top was saved as 200/800 = 0.25 of the backdrop. Against 400 that gives 100, which is
    // also the most that fits (400 - 300 of controls).
    EXPECT_EQ(host.toolControlsTop, 100);
    // The layer stack's bottom is not rescaled to the new backdrop height.
    EXPECT_EQ(host.layerStackBottom, 640);
    ASSERT_EQ(host.stencilNames.size(), 2u);
    EXPECT_EQ(host.stencilNames[1].View(), u"Hard edge");
    EXPECT_TRUE(host.readErrors.empty());
}

TEST_F(PreferencesFile, WritesTheChunksInTheirOrderAndLeavesOutMissingPanes)
{
    backbone.recent = {u"/new.tzp", u"", u"/old.tzp"};
    // With no picker names, this list is the source of the single stencil chunk expected below.
    host.stencilNames = {u"kept from the last run"};
    struct Case {
        const char* name;
        std::vector<Pane> missing;
        std::vector<uint32_t> panes; // the ids between the alternate pointer and the recent maximum
    };
    const Case cases[] = {
        {"every pane",
         {},
         {P::kChunkColourPickerCollapsed, P::kChunkToolPickerCollapsed, P::kChunkMenuBarCollapsed,
          P::kChunkToolControlsCollapsed, P::kChunkToolControlsPosition, P::kChunkLayerStackCollapsed,
          P::kChunkLayerStackBottom, P::kChunkToolboxCollapsed}},
        {"no tool controls, layer stack or toolbox",
         {Pane::kToolControls, Pane::kLayerStack, Pane::kToolbox},
         {P::kChunkColourPickerCollapsed, P::kChunkToolPickerCollapsed, P::kChunkMenuBarCollapsed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each case because the previous case cleared some entries.
        host.exists.fill(true);
        for (Pane pane : c.missing) host.exists[size_t(pane)] = false;
        std::vector<uint32_t> expected = {P::kChunkInterfaceSounds, P::kChunkPaneAnimation, P::kChunkCurrentTool};
        // One settings chunk for each tool in the list, in list order.
        expected.insert(expected.end(), backbone.tools.tools.size(), P::kChunkToolSettings);
        expected.insert(expected.end(), {P::kChunkColour, P::kChunkColourValue, P::kChunkWholeMonitor, P::kChunkFullScreen,
                                         P::kChunkPressureBias, P::kChunkPenPosition, P::kChunkColourPickerMode,
                                         P::kChunkPlainPointer, P::kChunkAlternatePointer});
        expected.insert(expected.end(), c.panes.begin(), c.panes.end());
        // The empty recent path is left out.
        expected.insert(expected.end(), {P::kChunkRecentMaximum, P::kChunkRecentPainting, P::kChunkRecentPainting,
                                         P::kChunkBackgroundColour, P::kChunkUnitSetting, P::kChunkWheelOption,
                                         P::kChunkInkOption, P::kChunkTouchOption, P::kChunkStencilName});
        gCMemFile file;
        CPreferencesFile prefs(backbone, host);
        ASSERT_EQ(prefs.Write(file), 0);
        EXPECT_EQ(ChunkIds(file), expected);

        // The next start leaves the missing panes as the builder made them.
        FakeHost next;
        // next starts all 0 and host all 1, so next ends collapsed exactly for the panes whose
        // chunk was written.
        next.collapsed.fill(0);
        host.collapsed.fill(1);
        // Half of the 800 backdrop, which comes back as 400 in next's equal backdrop. A missing
        // pane leaves next at its construction 100.
        host.toolControlsTop = 400;
        gCMemFile written;
        ASSERT_EQ(prefs.Write(written), 0);
        ASSERT_EQ(written.Seek(0), 0);
        CPreferencesFile reader(backbone, next);
        EXPECT_EQ(reader.Apply(written), 0);
        for (int32_t pane = 0; pane < kPaneCount; ++pane) EXPECT_EQ(next.collapsed[size_t(pane)], host.exists[size_t(pane)] ? 1 : 0);
        EXPECT_EQ(next.toolControlsTop, host.Has(Pane::kToolControls) ? 400 : 100);
        EXPECT_EQ(next.stencilNames.size(), 1u); // the backdrop's own list without a stencil picker
    }
}

TEST_F(PreferencesFile, AppliesValuesAsTheReaderRulesSay)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(FakeBackbone&, FakeHost&)> prepare;
        std::function<void(const FakeBackbone&, const FakeHost&)> check;
    };
    auto none = [](FakeBackbone&, FakeHost&) {};
    // Returns a prepare step that sets only the backdrop height.
    auto tall = [](int32_t height) { return [height](FakeBackbone&, FakeHost& h) { h.backdropHeight = height; }; };
    // Reader rules the cases show: sounds turn on only for 1; bias clamps to
    // kMinPressureBias..kMaxPressureBias, with 0 and NaN giving the minimum; the recent maximum
    // clamps to 0..100; any nonzero collapsed flag collapses. The tool-controls top is fraction ×
    // height clamped to 0..height − 300: 0.5 of 500 gives 250, cut to 200; 0.5 of 250 gives 125,
    // but the room is −50, so 0. The colour gets full alpha, its value is ignored, and picker
    // chunks are dropped without a colour picker.
    const Case cases[] = {
        {"only 1 turns the sound on", ChunkBytes().Int(P::kChunkInterfaceSounds, 2).Int(P::kChunkPaneAnimation, 1).bytes, none,
         [](auto&, auto& h) { EXPECT_EQ(std::make_pair(h.sounds, h.animation), std::make_pair(0, 1)); }},
        {"bias above the range", ChunkBytes().Float(P::kChunkPressureBias, 1.7f).bytes, none,
         [](auto& b, auto&) { EXPECT_EQ(b.bias, kMaxPressureBias); }},
        {"bias below the range", ChunkBytes().Float(P::kChunkPressureBias, -0.2f).bytes, none,
         [](auto& b, auto&) { EXPECT_EQ(b.bias, kMinPressureBias); }},
        {"bias of exactly 0 and a NaN", ChunkBytes().Float(P::kChunkPressureBias, 0.0f).Float(P::kChunkPressureBias, NAN).bytes, none,
         [](auto& b, auto&) { EXPECT_EQ(b.bias, kMinPressureBias); }},
        {"recent maximum above 100", ChunkBytes().Int(P::kChunkRecentMaximum, 250).bytes, none,
         [](auto& b, auto&) { EXPECT_EQ(b.recentMaximum, 100); }},
        {"recent maximum below 0", ChunkBytes().Int(P::kChunkRecentMaximum, -4).bytes, none,
         [](auto& b, auto&) { EXPECT_EQ(b.recentMaximum, 0); }},
        {"collapsed flags 0 and 5",
         ChunkBytes().Int(P::kChunkToolPickerCollapsed, 0).Int(P::kChunkMenuBarCollapsed, 5).bytes, none,
         [](auto&, auto& h) { EXPECT_EQ(std::make_pair(h.collapsed[1], h.collapsed[2]), std::make_pair(0, 1)); }},
        {"tool controls at half of 800", ChunkBytes().Float(P::kChunkToolControlsPosition, 0.5f).bytes, tall(800),
         [](auto&, auto& h) { EXPECT_EQ(h.toolControlsTop, 400); }},
        {"tool controls at half of 500", ChunkBytes().Float(P::kChunkToolControlsPosition, 0.5f).bytes, tall(500),
         [](auto&, auto& h) { EXPECT_EQ(h.toolControlsTop, 200); }},
        {"tool controls root taller than the backdrop", ChunkBytes().Float(P::kChunkToolControlsPosition, 0.5f).bytes, tall(250),
         [](auto&, auto& h) { EXPECT_EQ(h.toolControlsTop, 0); }},
        {"tool controls of a huge fraction", ChunkBytes().Float(P::kChunkToolControlsPosition, 3e30f).bytes, tall(800),
         [](auto&, auto& h) { EXPECT_EQ(h.toolControlsTop, 500); }},
        {"full screen", ChunkBytes().Int(P::kChunkWholeMonitor, 3).Int(P::kChunkFullScreen, 2).bytes, none,
         [](auto&, auto& h) {
             // The whole-monitor value is kept as read, not reduced to 0 or 1.
             EXPECT_EQ(h.wholeMonitor, 3);
             // A full-screen chunk of 2 leads to SetFullScreen with flags 1, all four size and
             // position numbers −1, and a redraw.
             EXPECT_EQ(h.placement, (std::array<float, 6>{1, -1, -1, -1, -1, 1}));
         }},
        {"stencil name trimmed", ChunkBytes().Text(P::kChunkStencilName, u"  Ellipse\t").Text(P::kChunkStencilName, u"").bytes, none,
         [](auto&, auto& h) {
             ASSERT_EQ(h.stencilNames.size(), 2u); // an empty name included
             // Leading spaces and the trailing tab are trimmed.
             EXPECT_EQ(h.stencilNames[0].View(), u"Ellipse");
         }},
        {"colour made opaque, its value not applied",
         ChunkBytes().Raw(P::kChunkColour, ChunkBytes::Word(0x00ABCDEFu)).Float(P::kChunkColourValue, 0.5f).bytes, none,
         [](auto& b, auto&) { EXPECT_EQ(std::make_pair(b.colour, b.colourValue), std::make_pair(0xFFABCDEFu, 0.0f)); }},
        {"no colour picker", ChunkBytes().Int(P::kChunkColourPickerMode, 3).Int(P::kChunkColourPickerCollapsed, 1).bytes,
         [](auto&, auto& h) { h.exists[size_t(Pane::kColourPicker)] = false; },
         [](auto&, auto& h) { EXPECT_EQ(std::make_pair(h.pickerMode, h.collapsed[0]), std::make_pair(0, 0)); }},
        {"wheel option stored and sent", ChunkBytes().Int(P::kChunkWheelOption, 1).bytes, none,
         [](auto& b, auto& h) { EXPECT_EQ(std::make_pair(b.wheel, h.wheel), std::make_pair(1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh fakes per case, so one case's applied values cannot satisfy a later case's check.
        backbone = FakeBackbone();
        host = FakeHost();
        c.prepare(backbone, host);
        ApplyBytes(c.bytes);
        c.check(backbone, host);
        // None of these values counts as an error worth showing.
        EXPECT_TRUE(host.readErrors.empty());
    }
}

TEST_F(PreferencesFile, DamagedAndUnusualFramingReadsWhatCanBeTrusted)
{
    // A clean chunk placed before every damaged tail, so sounds ending at 0 proves the reading got
    // that far.
    const Bytes sounds = ChunkBytes().Int(P::kChunkInterfaceSounds, 0).bytes;
    auto after = [&](Bytes tail) {
        Bytes out = sounds;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const Bytes unit = ChunkBytes().Int(P::kChunkUnitSetting, 3).bytes;
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t sounds; // what the switch ends as (1 at construction)
        int32_t unit;   // what the unit ends as (0 at construction)
    };
    // Fewer than 12 bytes left ends the reading quietly. An empty or short payload is skipped and
    // the next header is read at the declared boundary. Only units 0 to 3 are taken, and a long
    // payload uses its first word. A declared length past the end, including 2^63 and all ones,
    // stops the reading, and a cut payload at the end is not applied. An oversized text and a tool
    // block with an unknown id are skipped.
    const Case cases[] = {
        {"empty", {}, 1, 0},
        {"only unknown ids", ChunkBytes().Int(0xFF00FFFF, 1).Raw(0x12345678, Bytes(40, 7)).bytes, 1, 0},
        {"one stray byte", after({1}), 0, 0},
        {"three stray bytes", after({1, 2, 3}), 0, 0},
        {"a header cut inside its length", after({0x03, 0x34, 0x00, 0xFF, 4, 0}), 0, 0},
        {"empty payload at the very end", after(ChunkBytes().Raw(P::kChunkUnitSetting, {}).bytes), 0, 0},
        {"empty payload inside", after(Concat(ChunkBytes().Raw(P::kChunkUnitSetting, {}).bytes, unit)), 0, 3},
        {"short payload, next chunk at its boundary",
         after(Concat(ChunkBytes().Raw(P::kChunkUnitSetting, {9, 9}).bytes, unit)), 0, 3},
        {"a unit no unit code has is not taken", after(Concat(unit, ChunkBytes().Int(P::kChunkUnitSetting, 4).bytes)), 0, 3},
        {"a negative unit is not taken", after(ChunkBytes().Int(P::kChunkUnitSetting, -1).bytes), 0, 0},
        {"long payload: the first word counts", after(ChunkBytes().Raw(P::kChunkUnitSetting, {2, 0, 0, 0, 7, 7}).bytes), 0, 2},
        {"unknown chunk skipped", after(Concat(ChunkBytes().Raw(0xFF009999, Bytes(13, 1)).bytes, unit)), 0, 3},
        {"truncated payload", after(Concat(unit, ChunkBytes().Raw(P::kChunkUnitSetting, {5, 0}, 4).bytes)), 0, 3},
        {"length past the end stops the reading",
         after(Concat(ChunkBytes().Raw(P::kChunkUnitSetting, {4, 0, 0, 0}, 400).bytes, unit)), 0, 0},
        {"huge length", after(Concat(ChunkBytes().Raw(P::kChunkStencilName, {4, 0, 0, 0}, ~uint64_t(0)).bytes, unit)), 0, 0},
        {"length just below 2^63", after(ChunkBytes().Raw(P::kChunkToolSettings, {4, 0}, uint64_t(1) << 63).bytes), 0, 0},
        {"a text longer than any setting is skipped",
         after(Concat(ChunkBytes().Raw(P::kChunkStencilName, Bytes(size_t(P::kMaxPayload) + 2, 'a')).bytes, unit)), 0, 3},
        {"tool of no known id, then the next chunk",
         after(Concat(ChunkBytes().Raw(P::kChunkToolSettings, Concat(ChunkBytes::Word(4907), Bytes(36, 0))).bytes, unit)), 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backbone = FakeBackbone();
        host = FakeHost();
        ApplyBytes(c.bytes);
        EXPECT_EQ(host.sounds, c.sounds);
        EXPECT_EQ(host.unit, c.unit);
        EXPECT_TRUE(host.readErrors.empty());
        // Even the damaged stencil chunks add no name.
        EXPECT_TRUE(host.stencilNames.empty());
    }
}

TEST_F(PreferencesFile, ToolBlocksAreMatchedById)
{
    FakeBackbone source;
    source.tools.FindTool(kToolPen)->SetSize(0.125f);
    source.tools.FindTool(kToolCrayon)->SetSize(0.75f);
    const Bytes pen = testsupport::SaveBlock(*source.tools.FindTool(kToolPen));
    const Bytes crayon = testsupport::SaveBlock(*source.tools.FindTool(kToolCrayon));
    // The crayon's block is cut short: the tool refuses the rest, and the pen after it still loads.
    const Bytes bytes = ChunkBytes()
                            .Raw(P::kChunkToolSettings, Bytes(crayon.begin(), crayon.begin() + 20))
                            .Raw(P::kChunkToolSettings, pen)
                            .Int(P::kChunkCurrentTool, kToolPen)
                            .bytes;
    ApplyBytes(bytes);
    // The loaded pen matches the saved block byte for byte.
    EXPECT_EQ(testsupport::SaveBlock(*backbone.tools.FindTool(kToolPen)), pen);
    EXPECT_EQ(host.toolToSelect, kToolPen);

    // Without a tool list the blocks change nothing.
    FakeBackbone empty;
    empty.withTools = false;
    FakeHost other;
    gCMemFile file;
    CPreferencesFile prefs(empty, other);
    EXPECT_EQ(prefs.Apply(MemoryOf(file, bytes)), 0);
    // The current tool still reaches the host when there are no tools to load.
    EXPECT_EQ(other.toolToSelect, kToolPen);
}

// A stream whose reads of chunk ids fail from the nth on, as a failing disk does.
class FailingIdReads : public gCMemFile {
public:
    // Counts every 32-bit read. With failFrom 2 the first read goes through, and each later one
    // returns 16 without touching *value.
    int32_t ReadUInt32(uint32_t* value) override { return ++reads >= failFrom ? 16 : gCMemFile::ReadUInt32(value); }
    int32_t reads = 0;
    int32_t failFrom = 2;
};

TEST_F(PreferencesFile, AReadErrorOnAChunkIdIsShownAndKeepsWhatWasApplied)
{
    FailingIdReads file;
    const Bytes bytes = ChunkBytes().Int(P::kChunkUnitSetting, 3).Int(P::kChunkInterfaceSounds, 0).bytes;
    CPreferencesFile prefs(backbone, host);
    // The first chunk has been applied by the time the read fails. The failing code is returned
    // and shown once, and the second chunk is never applied.
    EXPECT_EQ(prefs.Apply(MemoryOf(file, bytes)), 16);
    EXPECT_EQ(host.unit, 3);
    EXPECT_EQ(host.sounds, 1);
    EXPECT_EQ(host.readErrors, std::vector<int32_t>{16});
}

TEST_F(PreferencesFile, LoadFindsTheFileOnlyWhereItBelongs)
{
    CPreferencesFile prefs(backbone, host);
    // The first run: no file, nothing changed, no folder made.
    EXPECT_EQ(prefs.Load(), P::kNoFile);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Quillmoor Labs"));

    // A file put in place by hand is found by the very next Load on the same object.
    folder.Put("Quillmoor Labs/Tintora 2/Tintora.prs", ChunkBytes().Int(P::kChunkUnitSetting, 2).bytes);
    EXPECT_EQ(prefs.Load(), 0);
    EXPECT_EQ(host.unit, 2);

    // Without an application-data folder nothing is read or written.
    shell.appDataFolder.clear();
    host.unit = 0;
    EXPECT_EQ(prefs.Load(), 0);
    EXPECT_EQ(host.unit, 0);
    // Saving needs the folder too, so it reports a nonzero code.
    EXPECT_NE(prefs.Save(), 0);
}

TEST_F(PreferencesFile, TheFolderFollowsTheLanguagesProductText)
{
    // The entry added to this app's string table renames the product folder: Save writes there
    // instead of at FilePath, and Load finds the file there again.
    CApp app;
    (void)app.stringTable.ids.Add(int32_t(3000000001u));
    (void)app.stringTable.texts.Add(gCString(u"Tintora Deux"));
    host.unit = 2;
    CPreferencesFile writer(backbone, host);
    ASSERT_EQ(writer.Save(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() / "Quillmoor Labs" / "Tintora Deux" / "Tintora.prs"));
    EXPECT_FALSE(std::filesystem::exists(FilePath()));

    FakeHost next;
    CPreferencesFile reader(backbone, next);
    EXPECT_EQ(reader.Load(), 0);
    EXPECT_EQ(next.unit, 2);
}

TEST_F(PreferencesFile, AFailedSaveKeepsThePreviousFile)
{
    CPreferencesFile prefs(backbone, host);
    ASSERT_EQ(prefs.Save(), 0);
    const Bytes good = FileBytes(FilePath());
    ASSERT_FALSE(good.empty());

    host.unit = 9;
    // These four queries are needed to save: each failure aborts with the backbone's code and
    // leaves the previous file exactly as it was, even though host.unit changed.
    for (uint32_t message : {kMsgGetToolId, kMsgGetToolList, kMsgGetColour, kMsgColourValue}) {
        SCOPED_TRACE(message);
        // Replaced on every pass, so only one query fails at a time.
        backbone.fail = {{message, 13}};
        EXPECT_EQ(prefs.Save(), 13);
        EXPECT_EQ(FileBytes(FilePath()), good);
    }
    // Queries outside those four only leave their chunks out.
    backbone.fail = {{kMsgRecentMaximum, 2}, {kMsgRecentCount, 2}};
    EXPECT_EQ(prefs.Save(), 0);
    // Differs from the first save because of the new unit and the two left-out chunks.
    EXPECT_NE(FileBytes(FilePath()), good);
    // Nothing but the file is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FilePath().parent_path()), {}), 1);

    // A folder in the file's place: the save fails and the folder stays.
    std::filesystem::remove(FilePath());
    std::filesystem::create_directory(FilePath());
    EXPECT_NE(prefs.Save(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(FilePath()));
}

TEST_F(PreferencesFile, TheBackbonesToolsAndColourComeBackInTheNextRun)
{
    std::map<int32_t, Bytes> blocks;
    {
        testsupport::BackboneKit kit;
        ASSERT_EQ(kit.Command(kMsgToolSelected, kToolPen), 0);
        CToolList* tools = nullptr;
        ASSERT_EQ(kit.Query(kMsgGetToolList, &tools), 0);
        ASSERT_NE(tools, nullptr);
        tools->FindTool(kToolPen)->SetSize(0.125f);
        tools->FindTool(kToolOilPaint)->SetPressureAmount(0.25f);
        for (const auto& tool : tools->tools) blocks[tool->GetToolId()] = testsupport::SaveBlock(*tool);
        // Sent with alpha 0x80 and expected back below as 0xFF112233.
        ASSERT_EQ(kit.Command(kMsgColourChanged, 0x80112233), 0);
        float bias = 0.3f;
        ASSERT_EQ(kit.Command(kMsgPressureBias, &bias), 0);
        CPreferencesFile prefs(kit.backbone, host);
        ASSERT_EQ(prefs.Save(), 0);
    }

    testsupport::BackboneKit kit;
    float bias = 0.5f;
    // Set away from the saved 0.3, so the final check can only pass through the loaded file.
    ASSERT_EQ(kit.Command(kMsgPressureBias, &bias), 0);
    CToolList* tools = nullptr;
    ASSERT_EQ(kit.Query(kMsgGetToolList, &tools), 0);
    // The fresh pen differs from the saved block, so the match after Load cannot come from the
    // defaults.
    ASSERT_NE(testsupport::SaveBlock(*tools->FindTool(kToolPen)), blocks[kToolPen]);
    FakeHost next;
    CPreferencesFile prefs(kit.backbone, next);
    EXPECT_EQ(prefs.Load(), 0);

    EXPECT_EQ(next.toolToSelect, kToolPen);
    ASSERT_EQ(tools->tools.size(), blocks.size());
    for (const auto& tool : tools->tools) EXPECT_EQ(testsupport::SaveBlock(*tool), blocks[tool->GetToolId()]) << tool->GetToolId();
    uint32_t colour = 0;
    ASSERT_EQ(kit.Query(kMsgGetColour, &colour), 0);
    EXPECT_EQ(colour, 0xFF112233u);
    ASSERT_EQ(kit.Query(kMsgPressureBias, &bias), 0);
    EXPECT_FLOAT_EQ(bias, 0.3f);
    EXPECT_TRUE(kit.app.codes.empty());
}

} // namespace
