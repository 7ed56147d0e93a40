#pragma once
// CInkInput: pen input through the system's ink collector, used only as a source of pen packets. This
// system has no ink collector: Initialise answers that the collector class is missing, the tablet
// object drops the object and the mouse stays in charge. The sink's fields and the queries keep the
// shape the tablet object reads.
#include <cstdint>

struct gCPenSample;

// The collector class is not registered on this system (a negative, failing result).
constexpr int32_t kInkCollectorMissing = int32_t(0x80040154u);

// What the collector's events left: the last pen state.
struct CInkEvents {
    float x = 0.0f; // ink-space units, relative to the window
    float y = 0.0f;
    float pressure = 0.0f;
    float tilt = 1.0f;
    float rotation = 0.0f;
    int32_t inverted = 0; // -1 while the eraser end is in use
    int32_t pressureMax = 1024;
    int32_t altitudeMax = 90;
    int32_t azimuthMax = 360;
    uint32_t window = 0;
    int32_t initialising = 0; // packets are ignored while set
    int32_t pressureSeen = 0;
    int32_t mouseDown = 0;
    int32_t penDown = 0;
};

class CInkCollector;

class CInkInput {
public:
    // Whether this system offers an ink collector at all.
    static bool IsAvailable() { return false; }

    // Attaches a collector to the window; negative on failure.
    [[nodiscard]] int32_t Initialise(uint32_t window);
    // The last pen state in client pixels, and the eraser flag; nothing without a collector.
    void GetSample(gCPenSample* out, int32_t* eraser) const;
    bool IsPenDown();
    void Destroy();

    CInkCollector* collector = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    CInkEvents events;
};
