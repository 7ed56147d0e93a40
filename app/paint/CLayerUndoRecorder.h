#pragma once
// CLayerUndoRecorder: what the layer stack needs of the document's undo history. Each call writes
// one record that the history's replay undoes by calling the layer stack's operations back with
// their record flag clear. The document controller implements it (its undo manager); a canvas
// without history (a preview) hands none to its stack, which then records nothing. Each call answers
// 0 or the result code of a record that could not be written; a structural change whose record
// failed is refused, so that no change is left without its way back.
#include <cstdint>

#include "app/paint/CLayerBase.h"

class gCProgress;

class CLayerUndoRecorder {
public:
    virtual ~CLayerUndoRecorder() = default;

    // A paint layer (kind 0) or a group start marker (kinds 1, 2) was added at index; kind 3 records
    // nothing.
    [[nodiscard]] virtual int32_t RecordLayerAdded(int32_t index, int32_t kind) = 0;
    // A whole paint layer was put in at index (a pasted layer): the record holds it, so that a redo
    // brings back its cells.
    [[nodiscard]] virtual int32_t WriteUndoType2(CLayerBase* layer, int32_t index) = 0;
    // The paint layer at index is about to be deleted: the record holds the whole layer.
    [[nodiscard]] virtual int32_t WriteUndoType3(int32_t index, CLayerBase* layer, gCProgress* progress) = 0;
    // An entry or a group moved from pair[0] to pair[1].
    [[nodiscard]] virtual int32_t WriteUndoType4(int32_t pair[2]) = 0;
    // Two paint layers merge: pair {lower, upper}; first is the layer at pair[1] (which receives the
    // merge), second the layer at pair[0] (which disappears). Both as they were before the merge.
    [[nodiscard]] virtual int32_t WriteUndoType5(int32_t pair[2], CLayerBase* first, CLayerBase* second, gCProgress* progress) = 0;
    // Every entry before a flatten.
    [[nodiscard]] virtual int32_t WriteUndoType7(const CLayerList& layers, gCProgress* progress) = 0;
    // The entries of a group {start, end} before it merges.
    [[nodiscard]] virtual int32_t WriteUndoType9(int32_t pair[2], const CLayerList& layers, gCProgress* progress) = 0;
    // The properties of the entry at index (-1: of every entry) before one of them changes.
    [[nodiscard]] virtual int32_t WriteUndoType12(int32_t index, const CLayerList& layers) = 0;
    // The held form of the properties record, for visibility toggles: the same index twice in a row
    // drops the held record (toggling back needs no undo).
    [[nodiscard]] virtual int32_t HoldLayerPropertiesUndo(int32_t index, const CLayerList& layers) = 0;
    // The group that starts at start, or every entry, is about to be transformed by the 24-byte
    // record: the record holds the entries as they are and the transform, whose redo runs again.
    [[nodiscard]] virtual int32_t WriteUndoType10(const CLayerList& layers, int32_t start, const float transform[6],
                                                  gCProgress* progress)
    {
        return (void)layers, (void)start, (void)transform, (void)progress, 0;
    }
    [[nodiscard]] virtual int32_t WriteUndoType11(const CLayerList& layers, const float transform[6], gCProgress* progress)
    {
        return (void)layers, (void)transform, (void)progress, 0;
    }
    // A group {start a, end b} is about to be deleted: the record holds its entries.
    [[nodiscard]] virtual int32_t WriteUndoType14(int32_t a, int32_t b, const CLayerList& layers, gCProgress* progress) = 0;
};
