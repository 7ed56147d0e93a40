/*
 * Holds one colour source pointer, null until set; setting it returns the one it replaced.
 */
#include "app/tools/engine/CToolColourSource.h"

namespace {
CToolColourSource* gColourSource = nullptr;
}

CToolColourSource* gSetToolColourSource(CToolColourSource* source)
{
    CToolColourSource* previous = gColourSource;
    gColourSource = source;
    return previous;
}

CToolColourSource* gGetToolColourSource()
{
    return gColourSource;
}
