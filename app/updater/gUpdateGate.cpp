#include "app/updater/gUpdateGate.h"

#include <array>
#include <string_view>

#include "framework/platform/Signatures.h"

// The release key of the update server. Its private half is kept by whoever signs releases, never
// with the program's sources.
const char* const kBuiltInUpdateKey = "DlbNc67ZtE2mKIwa4LDLfDhgwxEwFOdGw/bmMuG5i8A=";

namespace {

constexpr std::string_view kSignedPrefix = "Tintora update 1\n";

} // namespace

std::vector<uint8_t> gUpdateSignedMessage(const std::vector<uint8_t>& fileDigest, const gCString& command)
{
    std::vector<uint8_t> message(kSignedPrefix.begin(), kSignedPrefix.end());
    message.insert(message.end(), fileDigest.begin(), fileDigest.end());
    // Header values are network bytes, one character each; nothing else can have been signed.
    for (const char16_t c : command.View()) message.push_back(c <= 0xFF ? uint8_t(c) : uint8_t('?'));
    return message;
}

UpdateVerdict gVerifyUpdate(const std::string& filePath, const gCString& command, const gCString& signature,
                            const gCString& publicKey, int64_t maxBytes)
{
    std::vector<uint8_t> key;
    if (!platform::DecodeBase64(publicKey.ToUtf8(), &key) || key.size() != platform::kEd25519PublicKeyBytes)
        return UpdateVerdict::kNoKey;
    std::vector<uint8_t> signatureBytes;
    if (!platform::DecodeBase64(signature.ToUtf8(), &signatureBytes) ||
        signatureBytes.size() != platform::kEd25519SignatureBytes)
        return UpdateVerdict::kNoSignature;
    std::array<uint8_t, platform::kSha512Bytes> digest{};
    if (filePath.empty() || maxBytes < 0 || !platform::Sha512OfFile(filePath, uint64_t(maxBytes), &digest))
        return UpdateVerdict::kNoFile;
    const std::vector<uint8_t> message = gUpdateSignedMessage(std::vector<uint8_t>(digest.begin(), digest.end()), command);
    return platform::VerifyEd25519(message, signatureBytes, key) ? UpdateVerdict::kVerified : UpdateVerdict::kMismatch;
}
