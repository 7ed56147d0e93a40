#pragma once
// Signs test updates with the test update key (tests/data/updater): the detached Ed25519 signature of
// an offered version, a file and a command, as the update server sends it in "TZU-signature". Tests that include this
// link libsodium (tests/CMakeLists.txt). The program itself never signs.
#include <sodium.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/updater/gUpdateGate.h"

namespace testsupport {

inline std::string ReadKeyText(const char* name)
{
    std::ifstream in(std::string(TINTORA_SOURCE_DIR) + "/tests/data/updater/" + name);
    std::string text;
    std::getline(in, text);
    return text;
}

// The test key's public half (base64), for the "UpdateKey" setting.
inline std::string TestUpdatePublicKey() { return ReadKeyText("test-update-key.pub"); }

inline std::string Base64(const uint8_t* bytes, size_t n)
{
    std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

// The version the tests' updates offer: newer than any program the tests run.
inline constexpr const char* kTestUpdateVersion = "99.1";

// The base64 signature of a version, file bytes and a command (bytes as the reply carries them) by the
// test key.
inline std::string SignUpdate(const std::string& fileBytes, const std::string& command,
                              const std::string& version = kTestUpdateVersion)
{
    if (sodium_init() < 0) return std::string();
    const std::string seedText = ReadKeyText("test-update-key.seed");
    std::array<uint8_t, crypto_sign_SEEDBYTES> seed{};
    size_t seedLength = 0;
    if (sodium_base642bin(seed.data(), seed.size(), seedText.data(), seedText.size(), nullptr, &seedLength, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        seedLength != seed.size())
        return std::string();
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> secretKey{};
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
    std::array<uint8_t, crypto_hash_sha512_BYTES> digest{};
    crypto_hash_sha512(digest.data(), reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size());
    const std::vector<uint8_t> message =
        gUpdateSignedMessage(gCString::FromUtf8(version), std::vector<uint8_t>(digest.begin(), digest.end()),
                             gCString::FromUtf8(command));
    std::array<uint8_t, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secretKey.data());
    return Base64(signature.data(), signature.size());
}

} // namespace testsupport
