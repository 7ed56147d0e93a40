#pragma once
// The verification gate of downloaded updates. The update server signs, with the update key, the
// version it offers together with the downloaded file and the command it sends (detached Ed25519
// signature, base64, in the reply header "TZU-signature"; the version in "TZU-version"). Signed
// message: the ASCII line "Tintora update 2\n", the version's bytes and a line feed, the SHA-512
// digest of the file's bytes (64 bytes), then the command's bytes as the reply sent them. A signed
// download is taken only when its version is newer than the running program's, so an older signed
// pair replayed by anyone on the path does not pass.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/gCString.h"

// Why a downloaded update may not run.
enum class UpdateVerdict : int32_t {
    kVerified = 0,
    kNoKey = 1,       // no usable public key (setting and built-in key both unusable)
    kNoSignature = 2, // the reply carried no usable "TZU-signature"
    kMismatch = 3,    // the signature does not fit the version, the file and the command
    kNoFile = 4,      // no downloaded file to check
    kNotNewer = 5,    // the offered version is missing or not newer than the running one
};

// The built-in update key (base64 of the 32-byte Ed25519 public key); the setting may name another.
extern const char* const kBuiltInUpdateKey;

// The bytes that are signed for a version, a file digest and a command.
std::vector<uint8_t> gUpdateSignedMessage(const gCString& version, const std::vector<uint8_t>& fileDigest,
                                          const gCString& command);

// Whether offered is a newer version than running. Both are dotted numbers ("2.1", "2.0.3"), compared
// part by part as numbers, a missing part counting 0; false when either is anything else.
[[nodiscard]] bool gIsNewerVersion(const gCString& offered, const gCString& running);

// Checks the offered version against the running one, then the version, the file at filePath (UTF-8)
// and the command against the signature with the public key (both base64 texts). The file is read at
// most up to maxBytes (a larger file fails).
UpdateVerdict gVerifyUpdate(const std::string& filePath, const gCString& version, const gCString& runningVersion,
                            const gCString& command, const gCString& signature, const gCString& publicKey,
                            int64_t maxBytes);
