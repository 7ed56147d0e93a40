// The operations that change the layer list: insert, add, delete, clear, move, merge, flatten,
// resize, reset for a new painting, and the working layer.
#include <memory>
#include <string>

#include "app/paint/CCanvasInfo.h"
#include "app/paint/CLayerManager.h"
#include "app/paint/CLayerMerge.h"
#include "app/paint/CLayerStackOwner.h"
#include "app/paint/CLayerUndoRecorder.h"
#include "app/paint/CProjectInfo.h"
#include "framework/core/gCProgress.h"
#include "framework/core/gPlainFileName.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImage8.h"

namespace {

// Blank characters trimmed from names: tab, space, newline and carriage return. The static is
// built on first use.
const gCString& BlankSet()
{
    static const gCString set(u"\t \n\r");
    return set;
}

// Open and closed groups both start with a start marker; end markers are a separate kind.
bool IsGroupStartKind(int32_t kind)
{
    return kind == kLayerKindGroupOpen || kind == kLayerKindGroupClosed;
}

// The trailing number of a name: first character a digit or '-', all others digits. Saturates far
// below the int64 limit so that counting on from it cannot overflow.
bool ParseTrailingNumber(std::u16string_view word, int64_t* value)
{
    if (word.empty()) return false;
    const bool negative = word[0] == u'-';
    if (!negative && (word[0] < u'0' || word[0] > u'9')) return false;
    constexpr int64_t kCap = 1000000000000000000LL;
    int64_t n = 0;
    for (size_t i = negative ? 1 : 0; i < word.size(); ++i) {
        if (word[i] < u'0' || word[i] > u'9') return false;
        const int64_t digit = word[i] - u'0';
        // The number is accumulated digit by digit, e.g. "123" gives 1, then 12, then 123. Once
        // the next step would pass kCap, n becomes kCap and stays there for the remaining digits.
        n = n > (kCap - digit) / 10 ? kCap : n * 10 + digit;
    }
    *value = negative ? -n : n;
    return true;
}

} // namespace

// Kinds outside kLayerKindPaint to kLayerKindGroupEnd are rejected. The index is clamped to
// 0..count, so count appends at the top. Only paint kinds get a CLayer; markers are plain
// CLayerBase entries. Every entry takes the owner's canvas size, and a failed size or insert
// deletes the entry so nothing is left half-added.
int32_t CLayerManager::InsertLayer(int32_t index, int32_t kind)
{
    if (kind < kLayerKindPaint || kind > kLayerKindGroupEnd) return kResultBadParameter;
    const int32_t count = layers.Count();
    if (index < 0) index = 0;
    if (index > count) index = count;
    CLayerBase* entry = kind == kLayerKindPaint ? static_cast<CLayerBase*>(new CLayer)
                                                : new CLayerBase;
    if (!entry) return kResultNoMemory;
    if (int32_t rc = entry->SetSize(OwnerWidth(), OwnerHeight())) {
        delete entry;
        return rc;
    }
    // End markers get the fixed end name. Start markers default to pass-through, the mode
    // SetLayerBlendMode allows only on them.
    if (kind == kLayerKindGroupEnd) entry->SetName(kGroupEndName);
    else if (IsGroupStartKind(kind)) entry->SetBlendMode(kLayerBlendPassThrough);
    if (InsertEntry(index, entry) != kResultSuccess) {
        delete entry;
        return kResultNoMemory;
    }
    entry->SetKind(kind);
    // The group states are recomputed so the links between markers and members match the new
    // positions.
    UpdateGroupStates();
    return kResultSuccess;
}

int32_t CLayerManager::AddLayer(int32_t makeCurrent, int32_t record, int32_t kind, int32_t index)
{
    const int32_t count = layers.Count();
    // The index is clamped as InsertLayer clamps it, so layers[index] below is the entry just
    // inserted.
    if (index < 0) index = 0;
    if (index > count) index = count;
    if (int32_t rc = InsertLayer(index, kind)) return rc;

    if (kind == kLayerKindPaint) {
        CLayer* layer = AsPaintLayer(layers[index]);
        if (layer) {
            layer->SetName(u"");
            CLayer* below = nullptr;
            // The search goes downward past group markers to the nearest paint layer below the new
            // one.
            for (int32_t i = index - 1; i >= 0 && !below; --i) below = AsPaintLayer(layers[i]);
            if (below && below->GetPaperTexture()) {
                // The two layers share the grain from now on: it must belong to the pool, not to
                // either of them.
                PoolTexture(below);
                CImage8* texture = below->GetPaperTexture();
                // The texture is shared only if PoolTexture left it no longer owned; otherwise the
                // new layer gets the other paper settings but no grain.
                if (texture->GetShared() != kResourceOwned) layer->SetPaperTexture(texture);
                layer->SetPaperColour(below->GetPaperColour());
                layer->SetPaperShine(below->GetPaperShine());
                layer->SetPaperColourValue(below->GetPaperColourValue());
                layer->SetGrainStrength(below->GetGrainStrength());
                layer->SetGrainScale(below->GetGrainScale());
                layer->SetPaperReserved(below->GetPaperReserved());
                layer->SetPaperInThumbnail(below->GetPaperInThumbnail());
                layer->SetPaperOpacity(below->GetPaperOpacity());
            }
            // The paper opacity copied from below is overridden here: once the list has more than
            // one entry, a new layer shows no paper.
            if (layers.Count() > 1) layer->SetPaperOpacity(0.0f);
            const gCFPoint size = layer->SizeAsFloats();
            (void)layer->RefreshThumbnail(&size);
        }
    } else if (IsGroupStartKind(kind)) {
        // A new group gets a free name from the base text. For example, with a base of "Group" the
        // first free of "Group 1", "Group 2" and so on is used.
        layers[index]->SetName(MakeUniqueName(Text(kTextGroupNameBase)).Text());
    }
    // If the undo step cannot be written, the entry is removed again, and the current index is
    // left unchanged.
    if (record)
        if (CLayerUndoRecorder* undo = Undo())
            if (int32_t rc = undo->RecordLayerAdded(index, kind)) {
                // No way back: the layer does not stay.
                delete TakeEntry(index);
                UpdateGroupStates();
                return rc;
            }
    if (makeCurrent) currentIndex = index;
    return kResultSuccess;
}

// Blank-only names come back empty. A trailing number continues the count: "Layer 3" gives "Layer
// 4", or "Layer 5" if "Layer 4" is taken. Names are compared without case and without surrounding
// blanks. An empty result means no name could be built.
gCString CLayerManager::MakeUniqueName(const gCString& base) const
{
    gCString name = base.Trimmed(BlankSet());
    if (name.IsEmpty()) return name;

    int64_t n = 1;
    const std::u16string_view view = name.View();
    // The last word is the text after the last space, or the whole name when it has no space.
    const size_t space = view.rfind(u' ');
    const std::u16string_view lastWord = space == std::u16string_view::npos ? view : view.substr(space + 1);
    int64_t value = 0;
    if (ParseTrailingNumber(lastWord, &value)) {
        n = value + 1;
        // The number is cut off the name and the remaining trailing blanks trimmed, so "Layer  3"
        // counts on as "Layer 4".
        name = name.Left(name.Length() - int32_t(lastWord.size()));
        name.TrimRight(BlankSet());
    }

    // At most one candidate per entry can be taken, so this ends.
    for (int32_t tries = 0; tries <= layers.Count(); ++tries, ++n) {
        gCString candidate = name;
        // Each candidate is the stem, one space and the number.
        const std::string number = " " + std::to_string(n);
        if (candidate.Append(gCString::FromNarrow(number.c_str())) != kResultSuccess) return gCString();
        bool taken = false;
        for (CLayerBase* e : layers) {
            if (!e) continue;
            const gCString other = e->GetName().Trimmed(BlankSet());
            if (gWideCompareNoCase(other.Text(), candidate.Text()) == 0) {
                taken = true;
                break;
            }
        }
        if (!taken) return candidate;
    }
    return gCString();
}

// A start marker takes its whole group with it through DeleteGroup. This writes no undo step and
// sends no redraw; RemoveLayer adds those.
void CLayerManager::DeleteLayer(int32_t index)
{
    if (layers.Count() == 0) return;
    index = ClampIndex(index);
    CLayerBase* entry = layers[index];
    if (entry && IsGroupStartKind(entry->GetKind())) {
        DeleteGroup(index);
        return;
    }
    delete TakeEntry(index);
    // Deleting at or below the current layer moves current down by one, stopping at 0. For
    // example, with current 3, deleting 1 gives 2, and with current 0, deleting 0 leaves 0.
    if (currentIndex >= index) currentIndex = currentIndex - 1 > 0 ? currentIndex - 1 : 0;
    if (layers.Count() > 0) {
        currentIndex = ClampIndex(currentIndex);
        UpdateGroupStates();
    }
}

// The start marker sits above its members, so entries are removed from it downward until the end
// marker linked to this start. Removing entries top-down leaves lower indices unchanged, so i
// simply counts down.
void CLayerManager::DeleteGroup(int32_t index)
{
    if (layers.Count() == 0) return;
    index = ClampIndex(index);
    CLayerBase* start = layers[index];
    if (!start || !IsGroupStartKind(start->GetKind())) return;
    for (int32_t i = index; i >= 0; --i) {
        CLayerBase* e = layers[i];
        const bool isEnd = e && e->GetKind() == kLayerKindGroupEnd && e->GetGroupStart() == index;
        delete TakeEntry(i);
        // The current index drops with each removal at or below it, so it keeps pointing at the
        // same entry where that entry survives.
        if (currentIndex >= i) --currentIndex;
        if (isEnd) break;
    }
    const int32_t count = layers.Count();
    if (count == 0) {
        currentIndex = 0;
        return;
    }
    currentIndex = ClampIndex(currentIndex);
    int32_t chosen = -1;
    for (int32_t i = currentIndex; i >= 0; --i)
        if (AsPaintLayer(layers[i])) chosen = i;
    for (int32_t i = count - 1; i > currentIndex && chosen < 0; --i)
        if (AsPaintLayer(layers[i])) chosen = i;
    // If the search finds no paint layer, index 0 becomes current.
    currentIndex = chosen < 0 ? 0 : chosen;
    UpdateGroupStates();
}

int32_t CLayerManager::RemoveLayer(int32_t index)
{
    // The last paint layer is never removed.
    if (!HasOtherPaintLayer(index)) return kResultBadParameter;
    SendCommitStencilWork();
    if (layers.Count() == 0) return kResultSuccess;
    index = ClampIndex(index);
    CLayerBase* entry = layers[index];
    if (!entry) return kResultSuccess;
    // The 100-step progress is used only by the undo writers below.
    gCProgress progress(100, gCString(), 1);
    CLayerUndoRecorder* undo = Undo();
    const int32_t kind = entry->GetKind();
    if (kind == kLayerKindPaint) {
        // Undo is written before anything is deleted; if it fails, the list stays as it was.
        if (undo)
            if (int32_t rc = undo->WriteUndoType3(index, entry, &progress)) return rc;
        DeleteLayer(index);
    } else if (IsGroupStartKind(kind)) {
        // A group's undo covers the span from its start down to its end marker, or just the start
        // when no end is found.
        int32_t end = FindGroupEnd(index);
        if (end < 0) end = index;
        if (undo)
            if (int32_t rc = undo->WriteUndoType14(index, end, layers, &progress)) return rc;
        DeleteGroup(index);
    }
    SendRedraw(1);
    return kResultSuccess;
}

int32_t CLayerManager::ClearLayer(int32_t index)
{
    if (layers.Count() == 0) return kResultSuccess;
    index = ClampIndex(index);
    CLayerBase* entry = layers[index];
    if (!entry) return kResultSuccess;
    CLayer* layer = AsPaintLayer(entry);
    // Markers have no pixels to clear.
    if (!layer) return kResultBadParameter;
    SendCommitStencilWork();
    if (owner) {
        // The undo step restores the layer that is cleared, whichever is current.
        const gCRect all{0, 0, layer->GetWidth(), layer->GetHeight()};
        // Without an owner, the layer is cleared with no undo step.
        owner->BeginPaintUndo(index);
        owner->SaveUndoBlocks(layer->GetPaintCells(), &all);
        owner->CommitPaintUndo();
    }
    const int32_t rc = layer->ClearCells();
    SendRedraw(0);
    return rc;
}

int32_t CLayerManager::MoveLayer(int32_t fromTo[2], int32_t record)
{
    if (!fromTo) return kResultBadParameter;
    const int32_t count = layers.Count();
    if (count == 0) return kResultSuccess;
    const int32_t from = ClampIndex(fromTo[0]);
    // The clamped source is written back, so the caller and the undo step see the index that was
    // actually used.
    fromTo[0] = from;
    const int32_t to = fromTo[1];
    CLayerBase* entry = layers[from];
    const int32_t kind = entry ? entry->GetKind() : kLayerKindPaint;

    // The destination must keep the entry (or the whole group) inside the list; an end marker never
    // moves alone, since that would break its group.
    int32_t end = -1;
    if (kind == kLayerKindGroupEnd) return kResultBadParameter;
    if (IsGroupStartKind(kind)) {
        end = FindGroupEnd(from);
        if (end < 0) return kResultBadParameter;
        // For a group, to is where the start marker goes, and its end marker lands at to - (from -
        // end). Example: start at 5 and end at 3. A target of 1 would put the end at -1, so it is
        // refused; a target of 2 puts it at 0.
        if (to - (from - end) < 0 || to > count - 1) return kResultBadParameter;
    } else if (to < 0 || to > count - 1) {
        return kResultBadParameter;
    }
    // Moving onto itself records nothing and changes nothing.
    if (to == from) return kResultSuccess;

    SendCommitStencilWork();
    gCProgress progress(100, gCString(), 1);
    // The undo step is written before the move, so a failure leaves the order untouched.
    if (record)
        if (CLayerUndoRecorder* undo = Undo())
            if (int32_t rc = undo->WriteUndoType4(fromTo)) return rc;

    if (end < 0) {
        CLayerBase* moving = TakeEntry(from);
        (void)InsertEntry(to, moving); // the list only shrank: no growth needed
    } else {
        CLayerBase* endMarker = layers[end];
        int32_t dest = to;
        // In both directions the loop leaves the start marker at to and the end marker at to -
        // (from - end). Downward, each entry is taken from the same spot and inserted at one fixed
        // destination. Upward, the source and destination step down together.
        if (to < from) dest = to - (from - end);
        int32_t i = from;
        // The move count caps the loop even if the end marker were never reached.
        for (int32_t moves = 0; moves < count; ++moves) {
            CLayerBase* moving = TakeEntry(i);
            (void)InsertEntry(dest, moving);
            if (moving == endMarker) break;
            if (to > from) {
                --i;
                --dest;
            }
        }
    }
    UpdateGroupStates();
    SendRedraw(1);
    return kResultSuccess;
}

int32_t CLayerManager::MergeRange(int32_t pair[2], int32_t record)
{
    if (!pair) return kResultBadParameter;
    SendCommitStencilWork();
    if (layers.Count() == 0) return kResultSuccess;
    // The pair is clamped and ordered in place, so the caller and the undo step see the indices
    // used. For example, {4, 3} becomes {3, 4}.
    pair[0] = ClampIndex(pair[0]);
    pair[1] = ClampIndex(pair[1]);
    if (pair[0] == pair[1]) return kResultSuccess;
    if (pair[0] > pair[1]) {
        const int32_t t = pair[0];
        pair[0] = pair[1];
        pair[1] = t;
    }
    CLayer* upper = AsPaintLayer(layers[pair[1]]);
    CLayer* lower = AsPaintLayer(layers[pair[0]]);
    // Only the lower layer disappears, so a layer between the two would be shown twice.
    if (!upper || !lower || pair[1] != pair[0] + 1) return kResultBadParameter;

    // Progress runs to the row count plus a tenth, e.g. 1000 rows give 1100 steps.
    gCProgress progress(lower->GetHeight() * 11 / 10, Text(kTextMergeDown), 0);
    CLayerMerge merge;
    int32_t rc = merge.Prepare(upper, layers, pair[0], pair[1]);
    // If Prepare leaves the merge not ready, rc stays a success but nothing is changed;
    // MarkModifiedIfMerged tells the two cases apart by the count.
    if (rc == kResultSuccess && merge.IsReady()) rc = merge.Run(&progress);
    if (rc == kResultSuccess && merge.IsReady() && record)
        if (CLayerUndoRecorder* undo = Undo()) rc = undo->WriteUndoType5(pair, upper, lower, &progress);
    if (rc == kResultSuccess && merge.IsReady()) {
        merge.Commit();
        PoolTexture(upper);
        // The upper layer keeps the merged result and the lower one is removed. The upper layer
        // then sits at pair[1] - 1, which becomes current.
        delete TakeEntry(pair[0]);
        currentIndex = pair[1] - 1;
    }
    (void)progress.Advance(1);
    UpdateGroupStates();
    SendRedraw(1);
    return rc;
}

int32_t CLayerManager::MergeGroup(int32_t index, int32_t record)
{
    if (layers.Count() < 2) return kResultSuccess;
    // Only a start marker with a matching end marker can be merged.
    const int32_t s = ClampIndex(index);
    CLayerBase* group = layers[s];
    if (!group || !IsGroupStartKind(group->GetKind())) return kResultBadParameter;
    const int32_t e = FindGroupEnd(s);
    if (e < 0) return kResultBadParameter;

    SendCommitStencilWork();
    gCProgress progress(OwnerHeight() * 11 / 10, Text(kTextMergeGroup), 0);
    int32_t pair[2] = {s, e};

    const int32_t keptRelief = group->GetReliefCombine();
    const int32_t keptVisible = group->IsVisible();
    const float keptOpacity = group->GetOpacity();
    // The group composites as a whole during the merge; its own visibility and opacity pass to the
    // merged layer.
    auto restoreGroup = [&] {
        group->SetVisible(keptVisible);
        group->SetOpacity(keptOpacity);
    };
    // The group is forced visible and fully opaque while its contents are composited.
    group->SetVisible(1);
    group->SetOpacity(1.0f);

    int32_t lowest = -1;
    // The merge target is the lowest paint layer inside the group, found by searching upward from
    // just above the end marker.
    for (int32_t i = e + 1; i < s && lowest < 0; ++i)
        if (AsPaintLayer(layers[i])) lowest = i;

    int32_t rc = kResultSuccess;
    if (lowest < 0) {
        // No paint in the group: it becomes one empty paint layer.
        restoreGroup();
        CLayer* empty = new CLayer;
        rc = empty ? empty->SetSize(OwnerWidth(), OwnerHeight()) : kResultNoMemory;
        if (rc == kResultSuccess && record)
            if (CLayerUndoRecorder* undo = Undo()) rc = undo->WriteUndoType9(pair, layers, &progress);
        if (rc == kResultSuccess) {
            // The entries are removed from the start marker downward, so each index still points
            // at the entry meant.
            for (int32_t i = s; i >= e; --i) delete TakeEntry(i);
            (void)InsertEntry(e, empty); // the list shrank by at least two entries
            empty->SetKind(kLayerKindPaint);
            // Like every added layer above the first, it must not cover the stack with its paper.
            if (layers.Count() > 1) empty->SetPaperOpacity(0.0f);
            currentIndex = e;
        } else {
            delete empty;
        }
    } else {
        CLayer* merged = AsPaintLayer(layers[lowest]);
        CLayerMerge merge;
        rc = merge.Prepare(merged, layers, e, s);
        if (rc == kResultSuccess && merge.IsReady()) rc = merge.Run(&progress);
        restoreGroup();
        if (rc == kResultSuccess && merge.IsReady() && record)
            if (CLayerUndoRecorder* undo = Undo()) rc = undo->WriteUndoType9(pair, layers, &progress);
        if (rc == kResultSuccess && merge.IsReady()) {
            merge.Commit();
            PoolTexture(merged);
            for (int32_t i = s; i >= e; --i) {
                // Removing every other entry from s down to e leaves the merged layer at e; no
                // paint layer lies between e and it, so only markers below it go.
                if (layers[i] == merged) continue;
                delete TakeEntry(i);
            }
            currentIndex = e;
            // The merged layer takes over the relief setting, visibility and opacity the group had
            // before the merge.
            merged->SetReliefCombine(keptRelief);
            merged->SetVisible(keptVisible);
            merged->SetOpacity(keptOpacity);
        }
    }
    (void)progress.Advance(1);
    UpdateGroupStates();
    SendRedraw(1);
    return rc;
}

int32_t CLayerManager::FlattenAll(int32_t record)
{
    const int32_t count = layers.Count();
    if (count < 2) return kResultSuccess;
    // The result goes into a fresh layer the size of the canvas; on any failure it is deleted and
    // the stack is untouched.
    CLayer* target = new CLayer;
    if (!target) return kResultNoMemory;
    if (int32_t rc = target->SetSize(OwnerWidth(), OwnerHeight())) {
        delete target;
        return rc;
    }
    target->SetKind(kLayerKindPaint);
    SendCommitStencilWork();
    gCProgress progress(OwnerHeight() * 11 / 10, Text(kTextFlatten), 0);

    CLayerMerge merge;
    // The whole range, 0 to count - 1, is merged into the new layer.
    int32_t rc = merge.Prepare(target, layers, 0, count - 1);
    if (rc == kResultSuccess && merge.IsReady()) rc = merge.Run(&progress);
    if (rc == kResultSuccess && merge.IsReady() && record)
        if (CLayerUndoRecorder* undo = Undo()) rc = undo->WriteUndoType7(layers, &progress);
    if (rc == kResultSuccess && merge.IsReady()) {
        merge.Commit();
        // The bottom layer's grain stays with the flattened layer after the bottom layer goes.
        PoolTexture(target);
        // Every old entry, markers included, is deleted, and the list then holds only the
        // flattened layer.
        for (CLayerBase* e : layers) delete e;
        (void)layers.SetCount(1); // shrinking never allocates
        layers[0] = target;
        currentIndex = 0;
        (void)progress.Advance(1);
    } else {
        delete target;
    }
    (void)progress.Advance(1);
    UpdateGroupStates();
    SendRedraw(1);
    return rc;
}

int32_t CLayerManager::SetWorkingLayerSize(int32_t width, int32_t height)
{
    // At the same size the working layer is reused and only its tiles are freed, which empties it.
    if (workingLayer && workingLayer->GetWidth() == width && workingLayer->GetHeight() == height) {
        workingLayer->GetPaintCells()->FreeTiles();
        return kResultSuccess;
    }
    // The replacement is built first; unique_ptr frees it if sizing fails, so the old working
    // layer survives a failure.
    std::unique_ptr<CLayer> working(new CLayer);
    if (!working) return kResultNoMemory;
    working->SetKind(kLayerKindPaint);
    if (int32_t rc = working->SetSize(width, height)) return rc;
    delete workingLayer;
    workingLayer = working.release();
    return kResultSuccess;
}

int32_t CLayerManager::ResizeAll(const CellResizeParams* params)
{
    if (!params) return kResultBadParameter;
    // The first entry that fails stops the loop, leaving earlier entries resized and the working
    // layer at its old size.
    for (CLayerBase* e : layers) {
        if (!e) continue;
        if (int32_t rc = e->ResizeCells(params)) return rc;
    }
    // The working layer is brought to the new canvas size last.
    return SetWorkingLayerSize(params->width, params->height);
}

int32_t CLayerManager::ResizeAll(const int32_t* size)
{
    if (!size) return kResultBadParameter;
    CellResizeParams params;
    // The array holds width then height; other resize parameters keep their defaults.
    params.width = size[0];
    params.height = size[1];
    return ResizeAll(&params);
}

int32_t CLayerManager::ResetForCanvas(const CProjectInfo* project)
{
    if (!project) return kResultBadParameter;
    return ResetForCanvas(project->width, project->height, project->paper);
}

gCString CLayerManager::PaperFilePath(const gCString& paperName)
{
    gCString plain;
    // Only the plain file name is kept, placed under the "Canvases:" prefix. An empty result means
    // the name could not be used.
    if (gPlainFileName(paperName, &plain) != kResultSuccess) return gCString();
    gCString path(u"Canvases:");
    if (path.Append(plain) != kResultSuccess) return gCString();
    return path;
}

int32_t CLayerManager::ResetForCanvas(int32_t width, int32_t height, const CCanvasInfo* paper)
{
    CCanvasInfo defaults;
    // Without paper information, a default CCanvasInfo supplies the settings.
    const CCanvasInfo& info = paper ? *paper : defaults;

    // The new painting's layers are made before the old ones go: without memory for them the stack
    // stays as it was.
    std::unique_ptr<CLayer> made(new CLayer);
    std::unique_ptr<CLayer> working(new CLayer);
    if (!made || !working) return kResultNoMemory;
    if (int32_t rc = made->SetSize(width, height)) return rc;
    if (int32_t rc = working->SetSize(width, height)) return rc;

    // Every old entry and every pooled texture is freed, and the list is emptied before the new
    // layer is added.
    for (CLayerBase* e : layers) delete e;
    layers.Release();
    texturePool.DeleteAll();
    if (layers.Add(made.get()) != kResultSuccess) return kResultNoMemory; // an empty list takes one
    CLayer* layer = made.release();
    layer->SetName(u"");
    layer->SetKind(kLayerKindPaint);
    currentIndex = 0;

    delete workingLayer;
    workingLayer = working.release();
    workingLayer->SetKind(kLayerKindPaint);

    layer->SetPaperColour(info.GetPaperColour());
    layer->SetPaperShine(info.GetPaperShine());
    layer->SetPaperColourValue(info.GetPaperColourValue());
    layer->SetGrainStrength(info.GetGrainStrength());
    layer->SetGrainScale(info.GetGrainScale());
    layer->SetPaperReserved(info.GetPaperReserved());
    // Paper opacity is stored as 0 to 255 and converted here, e.g. 255 gives 1.0 and 51 gives 0.2.
    layer->SetPaperOpacity(float(info.GetPaperOpacity255()) / 255.0f);
    layer->SetPaperName(info.GetPaperName());

    CImage8* grain = nullptr;
    // The grain comes from the first source that works: the built-in resource for an unnamed
    // paper, otherwise the grain in the paper information, then the paper file under "Canvases:",
    // then the built-in resource. With no owner, only the paper information can supply it.
    if (info.GetPaperName().IsEmpty()) {
        grain = owner ? owner->GetImage8Resource(kBuiltInGrainResource) : nullptr;
    } else {
        grain = info.LoadGrain();
        if (!grain) {
            grain = new CImage8;
            const gCString path = PaperFilePath(info.GetPaperName());
            if (grain && (!owner || path.IsEmpty() || owner->LoadRelativeImage(path, grain) != kResultSuccess)) {
                delete grain;
                grain = nullptr;
            }
            if (!grain && owner) grain = owner->GetImage8Resource(kBuiltInGrainResource);
        }
    }
    if (grain && owner && owner->IsPreview()) {
        // A preview is not offered to the pool: the layer takes the grain while it is marked shared,
        // then the mark goes back, so the preview layer owns the grain and deletes it with itself.
        const int32_t shared = grain->GetShared();
        grain->SetShared(kResourceShared);
        layer->SetPaperTexture(grain);
        grain->SetShared(shared);
    } else {
        layer->SetPaperTexture(grain);
    }
    const gCFPoint size = layer->SizeAsFloats();
    (void)layer->RefreshThumbnail(&size);
    return kResultSuccess;
}

void CLayerManager::RecordLayerProperties(int32_t index)
{
    const int32_t count = layers.Count();
    if (count == 0) return;
    // An index past the top is reduced to the last entry, e.g. 7 becomes 2 when there are 3
    // entries.
    if (CLayerUndoRecorder* undo = Undo()) (void)undo->WriteUndoType12(index < count - 1 ? index : count - 1, layers);
}
