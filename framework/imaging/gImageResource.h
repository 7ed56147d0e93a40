#pragma once
// Loading an "imag" resource: the chunk holds an int32 byte count and an encoded image file of that
// many bytes, in any format the image loader reads. CImage and CImage8 load through here.
#include <cstdint>

class gCStream;
class gCString;
class gCResIndex;
class CImageBase;

// Loads the resource of that id (or, with id null, of that name) into image, resizing it. A null
// file means the application's resource file. Failed reads of the size or the data are reported
// (code 23) with the texts of 32-bit images, or of 8-bit ones when eightBit is set.
[[nodiscard]] int32_t gLoadImageResource(CImageBase* image, const int32_t* id, const gCString* name, gCStream* file,
                                         gCResIndex* index, bool eightBit);
