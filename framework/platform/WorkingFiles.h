#pragma once
// The program's working files (undo history, mail attachments) live in the user's cache folder,
// never in a temporary folder that may be memory: "$XDG_CACHE_HOME/Tintora" (else "~/.cache/Tintora").
// Each run keeps its files in folders of its own, "<kind>-<pid>" (mode 0700, files 0600), and holds a
// lock ("run-<pid>.lock") for as long as it lives. A run that ended without tidying up (a crash, a
// signal) leaves its folders behind; the next start removes every folder whose run no longer holds
// its lock.
#include <cstdint>
#include <string>

namespace platform {

class WorkingFiles {
public:
    // The cache folder of the program, ending without '/'; empty when no cache or home folder is named.
    static std::string Root();
    // This run's folder of the kind ("history", "mail"): made on first use (with the run's lock taken),
    // empty when it cannot be made.
    static std::string RunFolder(const std::string& kind);
    // Removes the folders (and locks) of runs that no longer hold their lock; also this run's own
    // folders left by an earlier run of the same process number. Answers how many folders went.
    static int32_t RemoveStale();
    // Removes this run's folder of the kind with everything in it (the history at a normal end).
    static void RemoveRunFolder(const std::string& kind);
    // Tests point the cache folder elsewhere (empty: the environment again) and forget the run's
    // folders and lock.
    static void SetRootForTests(const std::string& root);
};

} // namespace platform
