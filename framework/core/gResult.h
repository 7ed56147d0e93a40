#pragma once
// Result codes: every operation that can fail returns one of these, 0 for success. Codes 0 to 31
// have fixed texts (gResultText).
#include <cstdint>

enum gResult : int32_t {
    kResultSuccess = 0,
    kResultGenericFailure = 1,
    kResultHandled = 2,
    // The same value where it means the user closed a dialog without choosing (not a failure).
    kResultDialogCancelled = 2,
    kResultCompleted = 3,
    kResultCancelled = 4,
    kResultNoMemory = 5,
    kResultBadParameter = 6,
    kResultBusy = 7,
    kResultInvalidObject = 8,
    kResultFileNotFound = 9,
    kResultNotWritten = 10,
    kResultPreferenceFailed = 11,
    kResultOutOfRange = 12,
    kResultBufferOverrun = 13,
    kResultOpenFailed = 14,
    kResultCloseFailed = 15,
    kResultReadWriteFailed = 16,
    kResultInvalidFile = 17,
    kResultFileExists = 18,
    kResultPathFailed = 19,
    kResultTextResourceParse = 20,
    kResultResourceWrite = 21,
    kResultResourceNotFound = 22,
    kResultResourceRead = 23,
    kResultCreateFailed = 24,
    kResultDamaged = 25,
    kResultBadTaste = 26,
    kResultNetworkOperation = 27,
    kResultNetworkError = 28,
    kResultDuplicateKey = 29,
    kResultBadComparison = 30,
    kResultKeyNotFound = 31,
};

constexpr int32_t kResultCodeCount = 32;

// The fixed 8-bit texts (ANSI code page), indexed by result code.
extern const char* const gResultTexts[kResultCodeCount];

// The fixed 8-bit text of a code; codes outside 0..31 give the text of code 1.
const char* gResultText(int32_t code);
