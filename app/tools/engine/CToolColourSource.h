#pragma once
// Where the tools read the current paint colour: the document controller installs itself at start-up,
// tests install a double. Without a source the colour is 0 and its value 0.
#include <cstdint>

class CToolColourSource {
public:
    virtual ~CToolColourSource() = default;
    // The current colour, alpha in the top byte.
    virtual void GetColour(uint32_t* colour) = 0;
    // The float value kept beside the current colour.
    virtual float GetColourValue() = 0;
};

// UI thread only. Installing returns the previous source.
CToolColourSource* gSetToolColourSource(CToolColourSource* source);
CToolColourSource* gGetToolColourSource();
