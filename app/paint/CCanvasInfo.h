#pragma once
// CCanvasInfo: the paper record. It carries a paper everywhere in the program: the entries of the
// paper lists (each read from a paper file), the current paper of the new-painting and paper panes,
// the input of the layer stack's reset for a new canvas, and the paper exchanged with a paint layer
// (CLayer::ApplyPaper / CLayer::ExchangePaper). It owns its two strings and nothing else: the grain
// image it may refer to belongs to a layer.
//
// The layer code reads the record through the accessors at the end of the class (paper name, paper
// colour, opacity 0..255, grain strength, paper shine ...), which name the same fields from the
// layer's side.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCString.h"
#include "framework/core/gTextIds.h"

class gCStream;
class gCFRef;
class CImage;
class CImage8;

// Where the paper record fetches its two texts. The application installs its string-table lookup;
// until then the built-in wordings below answer. A missing text comes back starting with '%'.
using gPaperTextLookup = gCString (*)(int64_t textId);
void gSetPaperTextLookup(gPaperTextLookup lookup); // null restores the built-in wordings
gCString gPaperText(int64_t textId);

// Chunk types of a paper file (small numbers, not the painting file's ids).
enum ePaperChunk : uint32_t {
    kPaperChunkVersion = 0,
    kPaperChunkName = 1,
    kPaperChunkGrainName = 2,
    kPaperChunkColour = 3,
    kPaperChunkOpacity = 4,
    kPaperChunkGrainScale = 5,
    kPaperChunkExtraValue = 6,
    kPaperChunkGrainAmount = 7,
    kPaperChunkShine = 8,
    kPaperChunkSecondMaterial = 9,
};

class CCanvasInfo : public gCBaseObject {
public:
    CCanvasInfo() = default;
    virtual ~CCanvasInfo() = default;
    CCanvasInfo(const CCanvasInfo&) = delete;
    CCanvasInfo& operator=(const CCanvasInfo&) = delete;

    // Copies both strings, the ten values colour .. grainShared and where the grain name came from;
    // the grain image is shared by reference, never copied.
    CCanvasInfo& Assign(const CCanvasInfo& other);

    // The paper file. Read: 6 for a null stream or a foreign header line (record unchanged), 17 for
    // a chunk size of 0 or less or beyond the stream, else the stream's code. Write: 6 for a null
    // stream, 24 when the header text is missing, else the first failing write's code.
    [[nodiscard]] int32_t Read(gCStream* stream);
    [[nodiscard]] int32_t Write(gCStream* stream);
    // Writes the paper file to path (asking the user for one when it is unset).
    [[nodiscard]] int32_t SaveToFile(gCFRef path);

    // New images that the caller owns, or null when no grain image can be made.
    CImage* CreatePreviewImage() const;
    CImage8* LoadGrain() const;

    // Accessors for the layer code.
    const gCString& GetPaperName() const { return grainName; }
    uint32_t GetPaperColour() const { return uint32_t(colour); }
    int32_t GetPaperOpacity255() const { return opacity; }
    float GetGrainScale() const { return grainScale; }
    float GetPaperReserved() const { return extraValue; }
    float GetGrainStrength() const { return grainAmount; }
    float GetPaperShine() const { return shine; }
    float GetPaperColourValue() const { return secondMaterial; }
    CImage8* GetPaperTexture() const { return grainImage; }
    int32_t GetKeepTexture() const { return grainShared; }

    gCString name;                // the paper's name: its label in the lists, the title of its file
    gCString grainName;           // grain image: resource name, file path or paper-folder file; empty = grainImage
    int32_t colour = -6;          // 0xFFFFFFFA, ARGB with alpha in the top byte
    int32_t opacity = 255;        // 0..255
    float grainScale = 0.5f;      // 0.5 shows the grain pixel for pixel
    float extraValue = 0.0f;      // carried into the layer, applied nowhere
    float grainAmount = 0.5f;     // grain strength; negative = inverted grain
    float shine = 0.3f;           // bare paper shine
    float secondMaterial = 0.0f;  // bare paper colour value
    CImage8* grainImage = nullptr; // owned elsewhere (a layer's texture); never freed here
    int32_t version = 1;          // always written as 1
    int32_t grainShared = 0;      // the layer keeps the grain image to itself (no hand-over to the pool)
    // Set only by a pane for a grain file the user chose: such a name is opened as the path it is.
    // Every other name (from a paper file, a painting or a list) is only looked up as a plain file
    // name inside the paper-image folder, so that a file cannot make the program open another file.
    int32_t grainNameIsUserPath = 0;

private:
    // Brings the values read from a file into range.
    void ClampValues();
};

// Largest grain image side a paper accepts from a file; larger images are refused.
constexpr int32_t kMaxGrainSide = 8192;

// Paper values from files (paper files, layer records) are brought into range before any arithmetic
// sees them: unit values (opacities, shine, colour value, grain scale) into 0..1, the grain strength
// into +-kMaxGrainStrength; NaN gives the fallback.
constexpr float kMaxGrainStrength = 16.0f;
float gClampPaperUnit(float value, float fallback);
float gClampGrainStrength(float value, float fallback);
