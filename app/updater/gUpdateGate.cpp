#include "app/updater/gUpdateGate.h"

const char* const kBuiltInUpdateKey = "";

std::vector<uint8_t> gUpdateSignedMessage(const std::vector<uint8_t>&, const gCString&) { return {}; }

UpdateVerdict gVerifyUpdate(const std::string&, const gCString&, const gCString&, const gCString&, int64_t)
{
    return UpdateVerdict::kNoKey;
}
