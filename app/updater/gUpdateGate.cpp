#include "app/updater/gUpdateGate.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "framework/platform/Signatures.h"

// The update server's release key. Its private half is not kept with the program's sources (nothing
// the tests sign passes it); whoever signs releases puts the public half of their own key here.
const char* const kBuiltInUpdateKey = "DlbNc67ZtE2mKIwa4LDLfDhgwxEwFOdGw/bmMuG5i8A=";

namespace {

constexpr std::string_view kSignedPrefix = "Tintora update 2\n";
// A version has at most this many parts of at most this many digits.
constexpr size_t kMaxVersionParts = 8;
constexpr size_t kMaxPartDigits = 9;

// Header values are network bytes, one character each; nothing else can have been signed.
void AppendBytes(const gCString& text, std::vector<uint8_t>* out)
{
    for (const char16_t c : text.View()) out->push_back(c <= 0xFF ? uint8_t(c) : uint8_t('?'));
}

// The parts of a dotted number; false for anything else (empty parts, signs, blanks, letters).
bool VersionParts(const gCString& text, std::vector<uint32_t>* parts)
{
    const std::u16string_view view = text.View();
    if (view.empty()) return false;
    size_t digits = 0;
    uint32_t value = 0;
    for (const char16_t c : view) {
        if (c == u'.') {
            if (digits == 0 || parts->size() + 1 >= kMaxVersionParts) return false;
            parts->push_back(value);
            digits = 0;
            value = 0;
        } else if (c >= u'0' && c <= u'9') {
            if (++digits > kMaxPartDigits) return false;
            value = value * 10 + uint32_t(c - u'0');
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    parts->push_back(value);
    return true;
}

} // namespace

std::vector<uint8_t> gUpdateSignedMessage(const gCString& version, const std::vector<uint8_t>& fileDigest,
                                          const gCString& command)
{
    std::vector<uint8_t> message(kSignedPrefix.begin(), kSignedPrefix.end());
    AppendBytes(version, &message);
    message.push_back('\n');
    message.insert(message.end(), fileDigest.begin(), fileDigest.end());
    AppendBytes(command, &message);
    return message;
}

bool gIsNewerVersion(const gCString& offered, const gCString& running)
{
    std::vector<uint32_t> a;
    std::vector<uint32_t> b;
    if (!VersionParts(offered, &a) || !VersionParts(running, &b)) return false;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const uint32_t x = i < a.size() ? a[i] : 0;
        const uint32_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

UpdateVerdict gVerifyUpdate(const std::string& filePath, const gCString& version, const gCString& runningVersion,
                            const gCString& command, const gCString& signature, const gCString& publicKey,
                            int64_t maxBytes)
{
    if (!gIsNewerVersion(version, runningVersion)) return UpdateVerdict::kNotNewer;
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
    const std::vector<uint8_t> message =
        gUpdateSignedMessage(version, std::vector<uint8_t>(digest.begin(), digest.end()), command);
    return platform::VerifyEd25519(message, signatureBytes, key) ? UpdateVerdict::kVerified : UpdateVerdict::kMismatch;
}
