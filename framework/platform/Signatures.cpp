/*
 * Wraps libsodium for checking updates: every exported function first calls SodiumReady, so the
 * library is set up once before any of its calls. VerifyEd25519 refuses wrong key or signature
 * lengths before verifying. Sha512OfFile streams the file through an incremental SHA-512 state in
 * 1 MiB pieces and gives up once the running total passes the cap. DecodeBase64 trims blanks and
 * accepts the text only when the library consumed all of it.
 */
#include "framework/platform/Signatures.h"

#include <cstdio>
#include <memory>

#include <sodium.h>

namespace platform {

namespace {

bool SodiumReady()
{
    // sodium_init is safe to call from any thread and more than once; negative means unusable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool VerifyEd25519(std::span<const uint8_t> message, std::span<const uint8_t> signature,
                   std::span<const uint8_t> publicKey)
{
    if (signature.size() != kEd25519SignatureBytes || publicKey.size() != kEd25519PublicKeyBytes) return false;
    if (!SodiumReady()) return false;
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

bool Sha512OfFile(const std::string& path, uint64_t maxBytes, std::array<uint8_t, kSha512Bytes>* digest)
{
    if (!digest || !SodiumReady()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    // 1 << 20 bytes, on the heap rather than the stack; a full piece means more may follow.
    std::vector<uint8_t> piece(1 << 20);
    uint64_t total = 0;
    for (;;) {
        const size_t n = std::fread(piece.data(), 1, piece.size(), file.get());
        if (n > 0) {
            total += n;
            // The cap is checked before the piece is hashed. With maxBytes 0, any non-empty file
            // fails at its first piece, while an empty file gives the digest of no bytes.
            if (total > maxBytes) return false;
            crypto_hash_sha512_update(&state, piece.data(), n);
        }
        // A short read means end of file or an error; ferror below tells them apart.
        if (n < piece.size()) break;
    }
    if (std::ferror(file.get())) return false;
    crypto_hash_sha512_final(&state, digest->data());
    return true;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>* bytes)
{
    if (!bytes || !SodiumReady()) return false;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Padding is required, so the length must be a multiple of 4. "QQ==" has 4 characters: out
    // gets 3 bytes, and length comes back as 1.
    if (text.empty() || text.size() % 4 != 0) return false;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    size_t length = 0;
    const char* end = nullptr;
    // With no ignore set, any character outside the alphabet stops decoding. The end check then
    // rejects text with trailing junk that a plain success result would let through.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return false;
    out.resize(length);
    *bytes = std::move(out);
    return true;
}

} // namespace platform
