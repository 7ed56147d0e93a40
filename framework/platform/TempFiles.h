#pragma once
// Private temporary files: a folder of the program's own (mode 0700) below the system's temporary
// folder, made on first use and removed with everything in it when the program ends, and files in it
// created exclusively (mode 0600) under fixed prefixes. Nobody else can plant or follow a link there.
#include <cstdint>
#include <string>

namespace platform {

class TempFiles {
public:
    // The private folder, ending without '/'; empty when it cannot be made. The base is $TMPDIR, else
    // $TMP, else /tmp.
    static std::string PrivateFolder();
    // Creates a new empty file "<folder>/<prefix>XXXXXX<suffix>" (folder empty: the private folder)
    // and stores its path: 0, or 1 when no file could be made.
    [[nodiscard]] static int32_t CreateUnique(const std::string& folder, const std::string& prefix,
                                              const std::string& suffix, std::string* path);
    // Removes the private folder and its files now (also done at exit).
    static void RemovePrivateFolder();
};

} // namespace platform
