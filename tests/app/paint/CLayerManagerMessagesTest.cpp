// The layer stack's message handler: queries, property commands and the layer panel's commands.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayerManager.h"
#include "framework/core/gCMemFile.h"
#include "framework/core/gMessages.h"
#include "framework/core/gTextIds.h"
#include "tests/support/LayerStackDoubles.h"
#include "tests/support/PaintCells.h"

using testsupport::Build;
using testsupport::LayerStackRig;
using testsupport::MakeCell;
using testsupport::PutCell;
using namespace testsupport::kinds;

namespace {


// Each test gets a new fixture, so the 16 by 8 rig below is built fresh and starts with an empty
// log; the helpers deliver a message to the stack with no sender, either as a command or as a
// query, and return the stack's result code.
class LayerMessagesTest : public ::testing::Test {
protected:
    // Runs after the rig member has been built, and before the test body sends any message.
    void SetUp() override { gInitGammaTable(); }
    // The value goes to the stack as it is, so a bare number such as a layer index travels in the
    // same slot that otherwise carries a packed record pointer.
    int32_t Command(uint32_t id, int64_t value) { return rig.stack.OnMessage(id, nullptr, value, kMessageCommand); }
    int32_t Query(uint32_t id, int64_t value) { return rig.stack.OnMessage(id, nullptr, value, kMessageQuery); }
    // Pointer overloads pack the record with gMessageValue; a call with int64_t(0) matches the
    // plain overload exactly, while a call with any typed pointer, such as a CImage8*, deduces T
    // and lands here.
    template <class T>
    int32_t Command(uint32_t id, T* record)
    {
        return Command(id, gMessageValue(record));
    }
    template <class T>
    int32_t Query(uint32_t id, T* record)
    {
        return Query(id, gMessageValue(record));
    }
    // Width 16 and height 8: later tests compare pasted layer sizes and thumbnail masks against
    // these two numbers.
    LayerStackRig rig{16, 8};
};

TEST_F(LayerMessagesTest, SelectingTheCurrentLayerSendsNothing)
{
    Build(rig, {P, P, P});
    // Selecting the entry that is already current must leave the log empty, with no backdrop
    // notice.
    rig.stack.currentIndex = 1;
    int32_t index = 1;
    EXPECT_EQ(Command(kMsgCurrentLayer, &index), 0);
    EXPECT_TRUE(rig.log.events.empty());
    // Index 9 is past the three entries, so the command stores the last index, 2, and sends the
    // same two backdrop notices that a real change sends.
    index = 9;
    EXPECT_EQ(Command(kMsgCurrentLayer, &index), 0);
    EXPECT_EQ(rig.stack.currentIndex, 2);
    EXPECT_EQ(rig.log.Joined(), "backdrop:FF00108A backdrop:FF001005");
    // The query reads the field back directly, so a value planted past the end comes back
    // unchanged.
    rig.stack.currentIndex = 40;
    int32_t stored = 0;
    EXPECT_EQ(Query(kMsgCurrentLayer, &stored), 0);
    EXPECT_EQ(stored, 40); // as stored, not clamped

    // An empty stack stores the index as given and still announces the change.
    LayerStackRig empty{16, 8};
    index = 3;
    // The same command on a stack with no entries keeps 3 as given, because there is no last index
    // to limit it to.
    EXPECT_EQ(empty.stack.OnMessage(kMsgCurrentLayer, nullptr, gMessageValue(&index), kMessageCommand), 0);
    EXPECT_EQ(empty.stack.currentIndex, 3);
    EXPECT_EQ(empty.log.Joined(), "backdrop:FF00108A backdrop:FF001005");
}

// Every listed id is sent with value 0, once as a command and once as a query; each must return 0
// and leave the three entries in place.
TEST_F(LayerMessagesTest, NullRecordsAreIgnored)
{
    Build(rig, {P, E, S1});
    const uint32_t ids[] = {kMsgGetLayerCount, kMsgCountLayers, kMsgCurrentLayer, kMsgGetPaperTexture,
                            kMsgGetLayerGroupState, kMsgLayerOpacity, kMsgLayerVisibility, kMsgMergeLayerDown,
                            kMsgMoveLayer, kMsgMoveLayerUp, kMsgLayerBlendMode, kMsgLayerReliefCombine,
                            kMsgLayerName, kMsgLayerGroupOpen, kMsgLayerClipboardAvailable,
                            kMsgHasOtherPaintLayer, kMsgIsTexturePooled, kMsgLayerThumbnailSize,
                            kMsgUpdateLayerThumbnail, kMsgGetLayerThumbnail, kMsgImportImageIntoLayer,
                            kMsgAdoptPaperTexture};
    for (uint32_t id : ids) {
        EXPECT_EQ(Command(id, int64_t(0)), 0) << std::hex << id;
        EXPECT_EQ(Query(id, int64_t(0)), 0) << std::hex << id;
    }
    EXPECT_EQ(rig.stack.GetCount(), 3);
    // An id that no case of the handler takes is answered with kMessageNotMine, so the message can
    // go on to another handler.
    EXPECT_EQ(Query(0xFF0010FFu, int64_t(0)), kMessageNotMine);
}

TEST_F(LayerMessagesTest, OpacityAndVisibility)
{
    Build(rig, {P, P});
    // The record holds index, float and integer; opacity uses the float, so layer 0 is set to 0.5.
    LayerValueRecord r{0, 0.5f, 0};
    EXPECT_EQ(Command(kMsgLayerOpacity, &r), 0);
    // The old properties are recorded for undo before the modified notice and the redraw.
    EXPECT_EQ(rig.log.Joined(), "undo:properties:0 backbone:FF00000D redrawlayer");
    LayerValueRecord q{0, 0.0f, 0};
    // The query writes the stored opacity into floatValue of the record it was given.
    EXPECT_EQ(Query(kMsgLayerOpacity, &q), 0);
    EXPECT_EQ(q.floatValue, 0.5f);

    rig.log.events.clear();
    LayerValueRecord hide{1, 0.0f, 0};
    EXPECT_EQ(Command(kMsgLayerVisibility, &hide), 0);
    // Hiding logs in another order from opacity: the modified notice comes first, then an undo
    // hold on layer 1, then the redraw.
    EXPECT_EQ(rig.log.Joined(), "backbone:FF00000D undo:hold:1 redrawlayer");
    LayerValueRecord shown{1, 9.0f, 0};
    // The 9.0 sent in is overwritten with 0.0, the hidden state of layer 1.
    EXPECT_EQ(Query(kMsgLayerVisibility, &shown), 0);
    EXPECT_EQ(shown.floatValue, 0.0f);
}

TEST_F(LayerMessagesTest, SoloHidesOthersThenShowsThemAgain)
{
    Build(rig, {P, E, P, S1});
    // A float of -1 on index 2 is the solo form of the visibility command.
    LayerValueRecord solo{2, -1.0f, 0};
    // Layer 2 is hidden first, to show that solo leaves the named entry's own state alone.
    rig.stack.GetLayer(2)->SetVisible(0);
    // Entries 0, 1 and 3 are hidden whatever their kind, the end and start markers included.
    EXPECT_EQ(Command(kMsgLayerVisibility, &solo), 0);
    for (int32_t i : {0, 1, 3}) EXPECT_EQ(rig.stack.GetLayer(i)->IsVisible(), 0);
    EXPECT_EQ(rig.stack.GetLayer(2)->IsVisible(), 0); // the named entry keeps its state
    EXPECT_TRUE(rig.log.Has("undo:hold:-1"));
    // Sending the same solo record a second time shows the other entries again.
    EXPECT_EQ(Command(kMsgLayerVisibility, &solo), 0);
    for (int32_t i : {0, 1, 3}) EXPECT_EQ(rig.stack.GetLayer(i)->IsVisible(), 1);
}

TEST_F(LayerMessagesTest, DeleteLeavesTheLastPaintLayer)
{
    // Only entry 0 paints here, so the delete is refused without a result code: the count stays 3
    // and nothing is logged.
    Build(rig, {P, E, S1});
    EXPECT_EQ(Command(kMsgDeleteLayer, int64_t(0)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 3);
    EXPECT_TRUE(rig.log.events.empty());
    // Build adds to the stack; the count stays 3 after deleting entry 3, so it held four entries,
    // two of them paint layers, and the deletion was allowed.
    Build(rig, {P});
    EXPECT_EQ(Command(kMsgDeleteLayer, int64_t(3)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 3);
    // Order seen: modified, backdrop, undo record of the deleted index 3, and then another
    // backbone notice.
    EXPECT_EQ(rig.log.Joined(), "backbone:FF00000D backdrop:FF00108A undo:deleted:3 backbone:FF001001");
}

TEST_F(LayerMessagesTest, GroupOpenStateAndReveal)
{
    // Two S2 starts, two end markers and one paint layer between them, so the paint layer sits
    // inside both groups.
    Build(rig, {P, E, E, P, S2, S2});
    // Fix the nesting: 5 outer start, 4 inner start, 3 member, 2 inner end, 1 outer end.
    rig.stack.UpdateGroupStates();
    ASSERT_EQ(rig.stack.GetLayer(3)->GetGroupStart(), 4);
    // A group-open command sent to a paint layer is accepted with 0 and leaves its kind as it was.
    LayerValueRecord onPaint{3, 0.0f, 1};
    EXPECT_EQ(Command(kMsgLayerGroupOpen, &onPaint), 0);
    EXPECT_EQ(rig.stack.GetLayer(3)->GetKind(), P);
    // Entry 5 is set to S1 first; the command with integer 7 then turns it into S2.
    LayerValueRecord close{5, 0.0f, 7};
    rig.stack.GetLayer(5)->SetKind(S1);
    EXPECT_EQ(Command(kMsgLayerGroupOpen, &close), 0);
    EXPECT_EQ(rig.stack.GetLayer(5)->GetKind(), S2);
    // The query reports S2 as 2 in intValue.
    LayerValueRecord kind{5, 0.0f, 0};
    EXPECT_EQ(Query(kMsgLayerGroupOpen, &kind), 0);
    EXPECT_EQ(kind.intValue, 2);

    // Revealing member 3 sets both starts that enclose it, 4 and 5, to S1 and marks the member as
    // listed.
    EXPECT_EQ(Command(kMsgRevealLayer, int64_t(3)), 0);
    EXPECT_EQ(rig.stack.GetLayer(4)->GetKind(), S1);
    EXPECT_EQ(rig.stack.GetLayer(5)->GetKind(), S1);
    EXPECT_EQ(rig.stack.GetLayer(3)->listed, 1);
}

TEST_F(LayerMessagesTest, BlendModeAndReliefTexts)
{
    Build(rig, {P, E, S1});
    // The blend-mode query answers with a text id in intValue; the group start at 2 answers with a
    // different id from the paint layer below.
    LayerValueRecord q{2, 0.0f, 0};
    EXPECT_EQ(Query(kMsgLayerBlendMode, &q), 0);
    EXPECT_EQ(q.intValue, 3000000369);
    // After layer 0 is given blend mode 7, its query reports 3000000217; the command test below
    // sends the same id back and gets mode 7.
    rig.stack.GetLayer(0)->SetBlendMode(7);
    LayerValueRecord p{0, 0.0f, 0};
    EXPECT_EQ(Query(kMsgLayerBlendMode, &p), 0);
    EXPECT_EQ(p.intValue, 3000000217);
    // The relief query takes the same record and reports the id for combine value 2.
    rig.stack.GetLayer(0)->SetReliefCombine(2);
    EXPECT_EQ(Query(kMsgLayerReliefCombine, &p), 0);
    EXPECT_EQ(p.intValue, 3000000373);
}

TEST_F(LayerMessagesTest, BlendModeAndReliefCommandsRecordPropertiesFirst)
{
    Build(rig, {P, E, S1});
    // Commands carry the text id in intValue and the stack maps it back to a mode, so 3000000217
    // gives mode 7, the inverse of the query above.
    LayerValueRecord multiply{0, 0.0f, 3000000217};
    EXPECT_EQ(Command(kMsgLayerBlendMode, &multiply), 0);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetBlendMode(), 7);
    EXPECT_EQ(rig.log.Joined(), "undo:properties:0 backbone:FF00000D redrawlayer");

    struct Case {
        int32_t index;
        int64_t text;
    } refused[] = {{0, 3000000369}, {1, 3000000210}, {0, 3000000236}, {0, 12}};
    for (const Case& c : refused) {
        LayerValueRecord r{c.index, 0.0f, c.text};
        EXPECT_EQ(Command(kMsgLayerBlendMode, &r), 6) << c.text;
    }
    // The group start accepts 3000000210, which stores blend mode 0 on it.
    LayerValueRecord group{2, 0.0f, 3000000210};
    EXPECT_EQ(Command(kMsgLayerBlendMode, &group), 0);
    EXPECT_EQ(rig.stack.GetLayer(2)->GetBlendMode(), 0);

    rig.log.events.clear();
    // 3000000373 is the id the relief query reported for combine 2, and the command stores 2
    // again; 3000000374 is refused with 6.
    LayerValueRecord add{0, 0.0f, 3000000373};
    EXPECT_EQ(Command(kMsgLayerReliefCombine, &add), 0);
    EXPECT_EQ(rig.stack.GetLayer(0)->GetReliefCombine(), 2);
    EXPECT_EQ(rig.log.Joined(), "undo:properties:0 backbone:FF00000D redrawlayer");
    LayerValueRecord bad{0, 0.0f, 3000000374};
    EXPECT_EQ(Command(kMsgLayerReliefCombine, &bad), 6);
}

TEST_F(LayerMessagesTest, NameQueryAndRename)
{
    Build(rig, {P});
    gCString name(u"Sky");
    // The name record pairs an index with a pointer to a string that the stack reads from or
    // writes into.
    LayerNameRecord rename{0, &name};
    EXPECT_EQ(Command(kMsgLayerName, &rename), 0);
    // A rename records the properties for undo and marks the document modified, but logs no
    // redraw, unlike opacity.
    EXPECT_EQ(rig.log.Joined(), "undo:properties:0 backbone:FF00000D");
    gCString out;
    // Index 5 is past the only layer, yet the query still fills out with that layer's name.
    LayerNameRecord read{5, &out};
    EXPECT_EQ(Query(kMsgLayerName, &read), 0);
    EXPECT_TRUE(out.View() == u"Sky");
}

TEST_F(LayerMessagesTest, PanelAddsALayerAboveTheCurrentOne)
{
    Build(rig, {P, P});
    rig.stack.currentIndex = 0;
    // A command value of 2 adds no layer and logs nothing.
    EXPECT_EQ(Command(kMsgAddLayer, int64_t(2)), 0); // the scroll echo
    EXPECT_EQ(rig.stack.GetCount(), 2);
    EXPECT_TRUE(rig.log.events.empty());
    // With current index 0, value 0 inserts a layer at 1 and makes it current; undo records the
    // added index 1 together with 0.
    EXPECT_EQ(Command(kMsgAddLayer, int64_t(0)), 0);
    ASSERT_EQ(rig.stack.GetCount(), 3);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    EXPECT_EQ(rig.log.Joined(), "backdrop:FF00108A undo:added:1:0 backbone:FF00000D backbone:FF001001");
}

TEST_F(LayerMessagesTest, PanelMergesDownMovesAndFlattens)
{
    Build(rig, {P, P, P});
    CLayer* top = CLayerManager::AsPaintLayer(rig.stack.GetLayer(2));
    ASSERT_TRUE(PutCell(top->cells, 2, 2, MakeCell(0xFFFF0000u, 100)));
    // The pair gives the upper entry, then the one it merges onto.
    int32_t down[2] = {2, 1};
    EXPECT_EQ(Command(kMsgMergeLayerDown, down), 0);
    ASSERT_EQ(rig.stack.GetCount(), 2);
    // The object left at index 1 is the former top layer, and its painted cell at (2, 2) keeps its
    // colour.
    EXPECT_EQ(rig.stack.GetLayer(1), top);
    EXPECT_TRUE(rig.log.Has("undo:merged:1:2"));
    EXPECT_EQ(rig.log.events.back(), "backbone:FF00000D"); // modified once the merge has happened
    EXPECT_EQ(testsupport::CellAt(top->cells, 2, 2).colour, 0xFFFF0000u);
    // The canvas received one text during the merge, kTextMergeDown.
    EXPECT_EQ(rig.canvas.texts, std::vector<int64_t>{kTextMergeDown}); // the progress title

    CLayerBase* bottom = rig.stack.GetLayer(0);
    // Moving up with {0, 1} puts the former bottom object at index 1.
    int32_t up[2] = {0, 1};
    EXPECT_EQ(Command(kMsgMoveLayerUp, up), 0);
    EXPECT_EQ(rig.stack.GetLayer(1), bottom);
    // A target of 5 lies past the two entries, so the move is refused with 6.
    int32_t outside[2] = {0, 5};
    EXPECT_EQ(Command(kMsgMoveLayer, outside), 6);

    rig.log.events.clear();
    // Flatten leaves a single entry, records its undo, and sends the modified notice as the last
    // event.
    EXPECT_EQ(Command(kMsgFlattenLayers, int64_t(0)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 1);
    EXPECT_TRUE(rig.log.Has("undo:flatten:2"));
    EXPECT_EQ(rig.log.events.back(), "backbone:FF00000D");
}

// A merge or flatten that is refused or fails changes nothing, so the document is not modified.
TEST_F(LayerMessagesTest, RefusedOrFailedMergesDoNotModifyTheDocument)
{
    Build(rig, {P, E, P, S1, P});
    // Index 1 is an end marker, so the merge down is refused with 6.
    int32_t notPaint[2] = {1, 2}; // an end marker and a paint layer
    EXPECT_EQ(Command(kMsgMergeLayerDown, notPaint), 6);
    // A layer merged onto itself returns 0 and does nothing.
    int32_t same[2] = {4, 4};
    EXPECT_EQ(Command(kMsgMergeLayerDown, same), 0);
    EXPECT_EQ(Command(kMsgMergeGroup, int64_t(4)), 6); // not a group start
    // Shrinking layer 0 to 3 by 3 makes flatten refuse with 6 instead of merging layers of two
    // sizes.
    ASSERT_EQ(rig.stack.GetLayer(0)->SetSize(3, 3), 0); // a layer that no longer matches the canvas
    EXPECT_EQ(Command(kMsgFlattenLayers, int64_t(0)), 6);
    EXPECT_EQ(rig.stack.GetCount(), 5);
    // None of the four calls above may send the modified notice, and all five entries remain.
    EXPECT_FALSE(rig.log.Has("backbone:FF00000D")) << rig.log.Joined();
}

TEST_F(LayerMessagesTest, PanelMergesAGroup)
{
    Build(rig, {P, E, P, S1});
    // Merging the group that starts at 3 leaves two entries: the start, member and end become one
    // layer above the bottom paint layer.
    EXPECT_EQ(Command(kMsgMergeGroup, int64_t(3)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 2);
    EXPECT_TRUE(rig.log.Has("undo:groupmerge:3:1"));
}

// An image of the application's pool counts as pooled, so an undo record may name it; the stack
// never adopts or deletes it (the fake canvas deletes its cached grain itself, so a second delete
// would show).
TEST_F(LayerMessagesTest, ApplicationImagesArePooledButNeverTheStacks)
{
    Build(rig, {P});
    CImage8* cached = rig.canvas.GetImage8Resource(kBuiltInGrainResource);
    ASSERT_EQ(cached->GetShared(), kResourceShared);
    // The record names an image; the query writes 1 or 0 into pooled, and the 1 placed in the
    // second record shows that 0 is written out.
    TexturePoolQuery query{cached, 0};
    EXPECT_EQ(Query(kMsgIsTexturePooled, &query), 0);
    EXPECT_EQ(query.pooled, 1);
    CImage8 stranger(2, 2);
    TexturePoolQuery unknown{&stranger, 1};
    EXPECT_EQ(Query(kMsgIsTexturePooled, &unknown), 0);
    EXPECT_EQ(unknown.pooled, 0);

    // Adopting an image the canvas cache already shares returns 0 and leaves the stack's pool
    // empty.
    EXPECT_EQ(Command(kMsgAdoptPaperTexture, cached), 0); // already the cache's: not adopted
    EXPECT_EQ(rig.stack.texturePool.Count(), 0);

    // A short record naming the cached grain gives it to a layer; the layer leaves it to the cache.
    CLayer* layer = CLayerManager::AsPaintLayer(rig.stack.GetLayer(0));
    layer->SetPaperTexture(cached);
    gCMemFile record;
    ASSERT_EQ(layer->WriteShort(&record), 0);
    layer->SetPaperTexture(nullptr);
    ASSERT_EQ(record.Rewind(), 0);
    // Reading the short record back restores the same image pointer, not a copy of the grain.
    ASSERT_EQ(layer->Read(&record, UINT64_MAX, nullptr), 0);
    EXPECT_EQ(layer->GetPaperTexture(), cached);
    // Deleting the layer and then everything in the pool must not free the cached image.
    rig.stack.DeleteLayer(0);
    rig.stack.texturePool.DeleteAll();
    EXPECT_EQ(cached->GetShared(), kResourceShared); // still alive (ASan would report a freed read)
}

TEST_F(LayerMessagesTest, ThumbnailQueriesAndTexturePool)
{
    Build(rig, {P, E});
    // The bogus pointer 1 placed in the record shows that index -1 writes nullptr back.
    LayerThumbnailQuery none{-1, reinterpret_cast<CImage*>(1)};
    EXPECT_EQ(Query(kMsgGetLayerThumbnail, &none), 0);
    EXPECT_EQ(none.thumbnail, nullptr);
    // The end marker at 1 has no thumbnail, so nullptr comes back.
    LayerThumbnailQuery marker{1, nullptr};
    EXPECT_EQ(Query(kMsgGetLayerThumbnail, &marker), 0);
    EXPECT_EQ(marker.thumbnail, nullptr);
    LayerThumbnailQuery paint{0, nullptr};
    EXPECT_EQ(Query(kMsgGetLayerThumbnail, &paint), 0);
    EXPECT_EQ(paint.thumbnail, CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->GetThumbnail());

    // After adoption the pool reports this image as pooled; the test does not delete it itself.
    CImage8* grain = new CImage8(2, 2);
    EXPECT_EQ(Command(kMsgAdoptPaperTexture, grain), 0);
    TexturePoolQuery pooled{grain, 0};
    EXPECT_EQ(Query(kMsgIsTexturePooled, &pooled), 0);
    EXPECT_EQ(pooled.pooled, 1);
    CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->SetPaperTexture(grain);
    // Index -1 reports the paper texture of layer 0, the one set just above.
    LayerTextureQuery texture{-1, nullptr};
    EXPECT_EQ(Query(kMsgGetPaperTexture, &texture), 0);
    EXPECT_EQ(texture.texture, grain);

    ThumbnailSize size{24, 12};
    // Setting the size resizes the paint layer's thumbnail at once; the query reads the size back.
    EXPECT_EQ(Command(kMsgLayerThumbnailSize, &size), 0);
    EXPECT_EQ(CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->GetThumbnail()->width, 24);
    ThumbnailSize back{};
    EXPECT_EQ(Query(kMsgLayerThumbnailSize, &back), 0);
    EXPECT_EQ(back.height, 12);
    // The size lives in the global gLayerSize, so it is reset here to keep later tests at the
    // default size.
    gLayerSize = ThumbnailSize{};
}

TEST_F(LayerMessagesTest, ThumbnailUpdateOfTheCurrentLayerShowsStencilWork)
{
    Build(rig, {P});
    // The working layer is made the canvas size before the canvas reports a mask and work in
    // progress.
    ASSERT_EQ(rig.stack.SetWorkingLayerSize(16, 8), 0);
    CImage8 mask(16, 8);
    rig.canvas.mask = &mask;
    rig.canvas.workingOn = 1;
    // Index -1 with copyOnly on the current layer gets the canvas mask and the stack's working
    // layer written into the record; the result code is not checked.
    LayerThumbnailUpdate update;
    update.layerIndex = -1;
    update.copyOnly = 1;
    (void)Command(kMsgUpdateLayerThumbnail, &update);
    EXPECT_EQ(update.mask, &mask);
    EXPECT_EQ(update.working, rig.stack.workingLayer);
    // An update for index 3, past the only layer, returns 0 and hands out no mask.
    LayerThumbnailUpdate other;
    other.layerIndex = 3;
    EXPECT_EQ(Command(kMsgUpdateLayerThumbnail, &other), 0);
    EXPECT_EQ(other.mask, nullptr);
}

TEST_F(LayerMessagesTest, ClipboardAvailability)
{
    int32_t available = 7;
    // With nothing offered the answer is 0, and the 7 placed in it is overwritten.
    EXPECT_EQ(Query(kMsgLayerClipboardAvailable, &available), 0);
    EXPECT_EQ(available, 0);
    // Format 17, also offered by the picture paste test, counts as available on its own.
    rig.canvas.offered = {17};
    EXPECT_EQ(Query(kMsgLayerClipboardAvailable, &available), 0);
    EXPECT_EQ(available, 1);
    // An offered format counts only once it equals the registered layer format.
    rig.canvas.offered = {0xC123};
    EXPECT_EQ(Query(kMsgLayerClipboardAvailable, &available), 0);
    EXPECT_EQ(available, 0);
    rig.canvas.layerFormat = 0xC123;
    EXPECT_EQ(Query(kMsgLayerClipboardAvailable, &available), 0);
    EXPECT_EQ(available, 1);
}

TEST_F(LayerMessagesTest, LayerTravelsThroughTheClipboard)
{
    Build(rig, {P, P, S1});
    // The registered format id becomes the one that copy and paste use.
    rig.canvas.layerFormat = rig.canvas.clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    CLayer* source = CLayerManager::AsPaintLayer(rig.stack.GetLayer(1));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(PutCell(source->cells, 3, 2, MakeCell(0xFF204080, 300, 20, 5)));
    ASSERT_TRUE(PutCell(source->cells, 15, 7, MakeCell(0x80FFFFFF, 10)));
    source->SetName(u"Sky");
    source->SetOpacity(0.5f);
    // The snapshot is taken before the copy, to compare the pasted cells against.
    const testsupport::EntrySnapshot copied = testsupport::Snapshot(source);

    int32_t available = 7;
    EXPECT_EQ(Query(kMsgLayerClipboardAvailable, &available), 0);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(Command(kMsgCopyLayer, int64_t(1)), 0);
    EXPECT_EQ(Query(kMsgLayerClipboardAvailable, &available), 0);
    EXPECT_EQ(available, 1);
    // Changing the layer afterwards does not change what was copied.
    ASSERT_TRUE(PutCell(source->cells, 3, 2, MakeCell(0xFF000000)));

    rig.stack.currentIndex = 0;
    rig.log.events.clear();
    // With current index 0 the pasted layer is inserted at 1 and becomes current, as a new object
    // with the source's name, opacity and cells.
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    ASSERT_EQ(rig.stack.GetCount(), 4);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    CLayer* pasted = CLayerManager::AsPaintLayer(rig.stack.GetLayer(1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, source);
    EXPECT_EQ(pasted->GetName().ToUtf8(), "Sky");
    EXPECT_EQ(pasted->GetOpacity(), 0.5f);
    const testsupport::EntrySnapshot got = testsupport::Snapshot(pasted);
    ASSERT_EQ(got.cells.size(), copied.cells.size());
    for (size_t i = 0; i < got.cells.size(); ++i)
        EXPECT_TRUE(testsupport::SameCell(got.cells[i], copied.cells[i])) << i;
    // Recorded whole (a redo brings the cells back), the painting modified and redrawn.
    EXPECT_EQ(rig.undo.lastLayer, pasted);
    EXPECT_TRUE(rig.log.Has("undo:inserted:1"));
    EXPECT_TRUE(rig.log.Has("backbone:FF00000D"));

    // Pasting twice gives two layers.
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 5);
    EXPECT_EQ(rig.stack.currentIndex, 2);
}

TEST_F(LayerMessagesTest, PastingRefusesWhatIsNoLayer)
{
    Build(rig, {P, S1});
    rig.canvas.layerFormat = rig.canvas.clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    // A group marker has no cells to copy; the clipboard stays as it was.
    EXPECT_EQ(Command(kMsgCopyLayer, int64_t(1)), kResultBadParameter);
    EXPECT_FALSE(rig.canvas.clipboard.HasFormat(rig.canvas.layerFormat));
    // Nothing on the clipboard: nothing happens.
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 2);

    EXPECT_EQ(Command(kMsgCopyLayer, int64_t(0)), 0);
    // The good block is the start of each damaged version: empty, three stray bytes, first byte
    // flipped, half of it, and its first 8 bytes.
    std::vector<uint8_t> good;
    ASSERT_EQ(rig.canvas.clipboard.GetBlock(rig.canvas.layerFormat, &good), 0);
    std::vector<uint8_t> foreign = good;
    foreign[0] ^= 0xFF;
    const std::vector<uint8_t> cut(good.begin(), good.begin() + int64_t(good.size() / 2));
    const std::vector<std::vector<uint8_t>> bad = {{}, {1, 2, 3}, foreign, cut, {good.begin(), good.begin() + 8}};
    for (const std::vector<uint8_t>& block : bad) {
        ASSERT_EQ(rig.canvas.clipboard.SetBlocks({{rig.canvas.layerFormat, block}}), 0);
        rig.log.events.clear();
        // Each damaged block is refused with a nonzero code, adds no entry and sends no modified
        // notice.
        EXPECT_NE(Command(kMsgPasteLayer, int64_t(0)), 0) << block.size();
        EXPECT_EQ(rig.stack.GetCount(), 2);
        EXPECT_FALSE(rig.log.Has("backbone:FF00000D"));
    }
    // A failing clipboard hands its code on.
    ASSERT_EQ(rig.canvas.clipboard.SetBlocks({{rig.canvas.layerFormat, good}}), 0);
    // With the fake clipboard failing, its code 24 comes back unchanged from the paste.
    rig.canvas.clipboard.fail = true;
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 24);
    EXPECT_EQ(rig.stack.GetCount(), 2);
}

TEST_F(LayerMessagesTest, APictureOnTheClipboardPastesAsANewLayer)
{
    Build(rig, {P, P});
    rig.canvas.layerFormat = rig.canvas.clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    rig.canvas.pictureWidth = 16;
    // A 16 by 8 picture, with only the pixel at (0, 0) coloured differently.
    rig.canvas.picture.assign(16 * 8, 0xFF336699u);
    rig.canvas.picture[0] = 0xFFFF0000u;
    rig.canvas.offered = {17};
    rig.stack.currentIndex = 0;
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    ASSERT_EQ(rig.stack.GetCount(), 3);
    EXPECT_EQ(rig.stack.currentIndex, 1);
    CLayer* pasted = CLayerManager::AsPaintLayer(rig.stack.GetLayer(1));
    ASSERT_NE(pasted, nullptr);
    // The picture's pixels become the cell colours of the new layer at 1, which is also the last
    // layer recorded for undo.
    EXPECT_EQ(testsupport::CellAt(pasted->cells, 0, 0).colour, 0xFFFF0000u);
    EXPECT_EQ(testsupport::CellAt(pasted->cells, 9, 5).colour, 0xFF336699u);
    EXPECT_EQ(rig.undo.lastLayer, pasted);
    EXPECT_TRUE(rig.log.Has("undo:inserted:1"));

    // A layer on the clipboard goes before the picture; a picture that cannot be read adds nothing.
    rig.canvas.pictureWidth = 0;
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 3);
    EXPECT_EQ(Command(kMsgCopyLayer, int64_t(0)), 0);
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    EXPECT_EQ(rig.stack.GetCount(), 4);
    // The copy of layer 0 lands at index 2, above current 1, and its cell at (0, 0) matches the
    // source.
    EXPECT_EQ(testsupport::CellAt(CLayerManager::AsPaintLayer(rig.stack.GetLayer(2))->cells, 0, 0).colour,
              testsupport::CellAt(CLayerManager::AsPaintLayer(rig.stack.GetLayer(0))->cells, 0, 0).colour);
}

// A clipboard picture whose decode failed adds nothing and hands on why; one whose decode ran into its
// memory limit is too large (12), never memory the program ran out of (5, which the backbone tells as
// the machine's).
TEST_F(LayerMessagesTest, AClipboardPictureThatCouldNotBeReadTellsWhy)
{
    Build(rig, {P});
    rig.canvas.layerFormat = rig.canvas.clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    rig.canvas.pictureWidth = 4;
    rig.canvas.picture.assign(16, 0xFF336699u);
    rig.canvas.offered = {17};
    // Each pair gives what the picture read returns and the code the paste must answer with; only
    // kResultNoMemory is changed.
    const std::pair<int32_t, int32_t> cases[] = {{kResultNoMemory, kResultOutOfRange},
                                                 {kResultInvalidFile, kResultInvalidFile},
                                                 {kResultBusy, kResultBusy}};
    for (const auto& [read, answer] : cases) {
        rig.canvas.pictureFails = read;
        EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), answer) << read;
        EXPECT_EQ(rig.stack.GetCount(), 1);
    }
}

TEST_F(LayerMessagesTest, PastedLayerOfAnotherSizeKeepsItsTopLeft)
{
    Build(rig, {P});
    // A second rig of 24 by 12 produces a layer block larger than this canvas.
    LayerStackRig other{24, 12};
    Build(other, {P});
    const uint32_t format = other.canvas.clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    other.canvas.layerFormat = format;
    CLayer* wide = CLayerManager::AsPaintLayer(other.stack.GetLayer(0));
    ASSERT_TRUE(PutCell(wide->cells, 2, 1, MakeCell(0xFF112233, 40)));
    ASSERT_TRUE(PutCell(wide->cells, 20, 10, MakeCell(0xFF445566, 40)));
    ASSERT_EQ(other.stack.OnMessage(kMsgCopyLayer, nullptr, 0, kMessageCommand), 0);
    std::vector<uint8_t> block;
    ASSERT_EQ(other.canvas.clipboard.GetBlock(format, &block), 0);

    // The other program's clipboard hands the block over; the rig's targets are this stack's again.
    gSetBackdropTarget(&rig.backdrop);
    gSetBackboneTarget(&rig.backbone);
    rig.canvas.layerFormat = rig.canvas.clipboard.RegisterFormat("TZ25LayerClipboardFormat");
    ASSERT_EQ(rig.canvas.clipboard.SetBlocks({{rig.canvas.layerFormat, block}}), 0);
    EXPECT_EQ(Command(kMsgPasteLayer, int64_t(0)), 0);
    ASSERT_EQ(rig.stack.GetCount(), 2);
    CLayer* pasted = CLayerManager::AsPaintLayer(rig.stack.GetLayer(1));
    ASSERT_NE(pasted, nullptr);
    // The pasted layer takes this canvas's 16 by 8 size, and cell (2, 1) keeps its place and
    // colour.
    EXPECT_EQ(pasted->GetWidth(), 16);
    EXPECT_EQ(pasted->GetHeight(), 8);
    EXPECT_EQ(testsupport::CellAt(pasted->cells, 2, 1).colour, 0xFF112233u);
}

TEST_F(LayerMessagesTest, DryAndWet)
{
    Build(rig, {P, E, P});
    CLayer* layer = CLayerManager::AsPaintLayer(rig.stack.GetLayer(2));
    // The black cell at (1, 1) starts with wetness 0.
    ASSERT_TRUE(PutCell(layer->cells, 1, 1, MakeCell(0xFF000000u, 10, 0)));
    // Value -1 wets layer 2 here, and value 2 dries the same layer again.
    EXPECT_EQ(Command(kMsgWetLayer, int64_t(-1)), 0);
    EXPECT_NE(testsupport::CellAt(layer->cells, 1, 1).wetness, 0);
    EXPECT_EQ(Command(kMsgDryLayer, int64_t(2)), 0);
    EXPECT_EQ(testsupport::CellAt(layer->cells, 1, 1).wetness, 0);
    // The first two events are the modified notice and then a backdrop notice.
    EXPECT_EQ(rig.log.events[0], "backbone:FF00000D");
    EXPECT_EQ(rig.log.events[1], "backdrop:FF00108A");
}

} // namespace
