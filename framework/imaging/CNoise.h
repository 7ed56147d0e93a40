#pragma once
// CNoise: a noise-settings holder (type, blend mode, scale, angle, pan, seed, gradient) that is saved
// and loaded as a 'nois' chunk. Its first construction fills the process-wide gradient vectors of
// the Perlin noise types. It only keeps, stores and restores the settings; nothing renders it.
#include <cstdint>

#include "framework/core/gCBaseObject.h"
#include "framework/core/gCPoint.h"
#include "framework/imaging/CGradient.h"
#include "framework/imaging/gNoiseTypes.h"

class gCStream;

class CNoise : public gCBaseObject {
public:
    static constexpr uint32_t kChunkNoise = 0x6E6F6973u;    // 'nois'
    static constexpr uint32_t kChunkScale = 0x7363616Cu;    // 'scal'
    static constexpr uint32_t kChunkAngle = 0x616E676Cu;    // 'angl'
    static constexpr uint32_t kChunkActive = 0x61637476u;   // 'actv'
    static constexpr uint32_t kChunkPan = 0x70616E6Eu;      // 'pann'
    static constexpr uint32_t kChunkAmount = 0x626C616Du;   // 'blam'
    static constexpr uint32_t kChunkType = 0x74797065u;     // 'type'
    static constexpr uint32_t kChunkBlend = 0x626C6E64u;    // 'blnd'
    static constexpr uint32_t kChunkGradient = 0x67726164u; // 'grad'
    static constexpr uint32_t kChunkSeed = 0x73656564u;     // 'seed'

    // The blend mode that draws a random second noise type instead of mixing.
    static constexpr int32_t kBlendSecondType = 11;

    CNoise();
    virtual ~CNoise();
    CNoise(const CNoise&) = delete;
    CNoise& operator=(const CNoise&) = delete;

    // Reads a 'nois' chunk: 6 when the stream does not start with one, 17 when a size does not fit
    // the data, else the first failing read. Values read before a failure stay set.
    [[nodiscard]] virtual int32_t Load(gCStream* stream);
    // Writes the 'nois' chunk; the first failing write or seek is returned.
    [[nodiscard]] virtual int32_t Save(gCStream* stream);

    static gNoiseBlendFunction GetBlendFunction(int32_t mode) { return gGetNoiseBlendFunction(mode); }

    void SetType(int32_t newType);
    // Mode 11 also advances gNoiseSeed once and draws the second noise type from it.
    void SetBlend(int32_t mode);
    // Sets one scale and keeps the other within a factor of 30 of it.
    void SetScaleX(float x);
    void SetScaleY(float y);
    gCFPoint GetPan() const { return {panX, panY}; }

    float scaleX = 0.1f;
    float scaleY = 0.1f;
    float angle = 0.0f;
    uint64_t seed = 0; // kept and stored; the noise library reads gNoiseSeed instead
    int32_t active = 1;
    float panX = 0.0f;
    float panY = 0.0f;
    CGradient gradient{0xFF000000u, 0xFFFFFFFFu};
    float blendAmount = 1.0f;
    int32_t type = 4;
    int32_t secondType = 0;
    int32_t blend = 0;
    int32_t dirty = 0;
    gNoiseFunction typeFunction = nullptr;
    gNoiseBlendFunction blendFunction = nullptr;
    gNoiseFunction secondTypeFunction = nullptr;
};
