#pragma once
// The linear-light lookup tables through which the painting core mixes colours: an 8-bit channel
// value goes to 12-bit linear light (0..4095) and back. One process-wide instance, whose values are
// there from the moment the program is loaded (constant data, no code runs for it), rebuilt by the
// start-up routine and read-only afterwards.
#include <cstdint>

struct CGammaTable {
    static constexpr int32_t kLinearSize = 256;
    static constexpr int32_t kGammaSize = 4096;
    static constexpr double kDefaultGamma = 1.7;

    // The blend functions index toGamma right behind toLinear, so the two arrays stay in this
    // order in one record.
    uint16_t toLinear[kLinearSize] = {};
    uint8_t toGamma[kGammaSize] = {};

    // toLinear[i] = round((i / 255)^gamma x 4095), toGamma[j] = round((j / 4095)^(1 / gamma) x 255),
    // in double precision, ties to even. Cannot fail.
    void Build(double gamma);
};

// The one table of the process (gamma 1.7).
extern CGammaTable gGammaTable;

// Builds gGammaTable with gamma 1.7: the start-up routine's last step. The values are the ones the
// table holds from the start, so code that runs without the routine (tests, tools) reads the same.
void gInitGammaTable();
