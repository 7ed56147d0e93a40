#pragma once
// Detached Ed25519 signatures and SHA-512 digests (libsodium), and the base64 that carries keys and
// signatures in texts. Used to check downloaded updates before anything of them runs.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr size_t kEd25519PublicKeyBytes = 32;
inline constexpr size_t kEd25519SignatureBytes = 64;
inline constexpr size_t kSha512Bytes = 64;

// Whether the signature is a valid Ed25519 signature of the message by the public key. Wrong sizes
// and an unusable library are false.
[[nodiscard]] bool VerifyEd25519(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                                 std::span<const uint8_t> publicKey);

// The SHA-512 digest of a file's bytes, read in pieces. false when the file cannot be read or holds
// more than maxBytes.
[[nodiscard]] bool Sha512OfFile(const std::string& path, uint64_t maxBytes, std::array<uint8_t, kSha512Bytes>* digest);

// Standard base64 (with '=' padding; blanks around it ignored). false for anything else.
[[nodiscard]] bool DecodeBase64(std::string_view text, std::vector<uint8_t>* bytes);

} // namespace platform
