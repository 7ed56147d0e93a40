/*
 * Checks the signature helpers against fixed data: Ed25519 verification with the standard vector,
 * strict Base64 decoding and a SHA-512 file digest that is bound to an expected size. Each test
 * changes one input from a passing case, so any tolerance in the helpers shows up as an unexpected
 * success.
 */
#include "framework/platform/Signatures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads two hex digits per byte, so "abc" gives the single byte 0xab because an odd trailing digit
// is dropped. A pair that does not start with a hex digit makes std::stoi throw.
std::vector<uint8_t> Hex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The first Ed25519 test vector of the standard (an empty message).
const std::vector<uint8_t> kKey = Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const std::vector<uint8_t> kSignature = Hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33ba"
                                            "cc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");

TEST(Signatures, VerifiesOnlyTheExactSignatureKeyAndMessage)
{
    const std::vector<uint8_t> empty;
    EXPECT_TRUE(platform::VerifyEd25519(empty, kSignature, kKey));
    const std::vector<uint8_t> other{'x'};
    EXPECT_FALSE(platform::VerifyEd25519(other, kSignature, kKey));
    std::vector<uint8_t> flipped = kSignature;
    // A single flipped bit anywhere in the signature must make verification fail.
    flipped[10] ^= 1;
    EXPECT_FALSE(platform::VerifyEd25519(empty, flipped, kKey));
    // Wrong sizes are refused, not read past.
    EXPECT_FALSE(platform::VerifyEd25519(empty, std::vector<uint8_t>(kSignature.begin(), kSignature.end() - 1), kKey));
    EXPECT_FALSE(platform::VerifyEd25519(empty, kSignature, std::vector<uint8_t>(kKey.begin(), kKey.end() - 1)));
    // Empty signature and key must be refused like any other wrong length.
    EXPECT_FALSE(platform::VerifyEd25519(empty, {}, {}));
}

TEST(Signatures, Base64TakesOnlyPaddedStandardText)
{
    std::vector<uint8_t> bytes;
    // Surrounding spaces are trimmed, but the text between them must be exact padded standard
    // Base64.
    ASSERT_TRUE(platform::DecodeBase64(" AAEC/w== ", &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 255}));
    // The rejected inputs are empty text, missing padding, the URL-safe alphabet, an inner space,
    // a trailing newline, padding only, and padding followed by more text.
    for (const char* bad : {"", "AAEC/w", "AAEC_w==", "AA EC/w==", "AAEC/w==\n", "====", "AAEC/w==AA=="}) {
        // The sentinel byte proves that a failed decode leaves the output untouched.
        bytes = {7};
        EXPECT_FALSE(platform::DecodeBase64(bad, &bytes)) << bad;
        EXPECT_EQ(bytes, std::vector<uint8_t>{7}) << bad;
    }
}

TEST(Signatures, AFileDigestIsBoundedBySize)
{
    // The process id in the name keeps parallel test runs from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("tz_sha512_" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << "abc";
    std::array<uint8_t, platform::kSha512Bytes> digest{};
    // The expected SHA-512 of the three bytes written above.
    ASSERT_TRUE(platform::Sha512OfFile(path.string(), 3, &digest));
    EXPECT_EQ(std::vector<uint8_t>(digest.begin(), digest.end()),
              Hex("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
                  "454d4423643ce80e2a9ac94fa54ca49f"));
    // A file whose size differs from the expected size is refused, not hashed.
    EXPECT_FALSE(platform::Sha512OfFile(path.string(), 2, &digest));
    std::filesystem::remove(path);
    // A file that no longer exists must fail rather than return the old digest.
    EXPECT_FALSE(platform::Sha512OfFile(path.string(), 3, &digest));
}

} // namespace
