#pragma once
// The verification gate of downloaded updates. The update server signs, with the update key, the
// downloaded file together with the command it sends (detached Ed25519 signature, base64, in the
// reply header "TZU-signature"). Signed message: the ASCII line "Tintora update 1\n", the SHA-512
// digest of the file's bytes (64 bytes), then the command's bytes as the reply sent them.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/gCString.h"

// Why a downloaded update may not run.
enum class UpdateVerdict : int32_t {
    kVerified = 0,
    kNoKey = 1,       // no usable public key (setting and built-in key both unusable)
    kNoSignature = 2, // the reply carried no usable "TZU-signature"
    kMismatch = 3,    // the signature does not fit the file and the command
    kNoFile = 4,      // no downloaded file to check
};

// The built-in update key (base64 of the 32-byte Ed25519 public key); the setting may name another.
extern const char* const kBuiltInUpdateKey;

// The bytes that are signed for a file digest and a command.
std::vector<uint8_t> gUpdateSignedMessage(const std::vector<uint8_t>& fileDigest, const gCString& command);

// Checks the file at filePath (UTF-8) and the command against the signature with the public key
// (both base64 texts). The file is read at most up to maxBytes (a larger file fails).
UpdateVerdict gVerifyUpdate(const std::string& filePath, const gCString& command, const gCString& signature,
                            const gCString& publicKey, int64_t maxBytes);
