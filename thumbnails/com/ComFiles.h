#pragma once
// Small whole files that the thumbnail libraries and their host put in the user's folders (the
// service entry, the file type, the thumbnail itself): written through the framework's safe save,
// so a file is there whole or not at all, and neither a link at its name nor a name planted beside
// it is ever written through; read only when they are regular files of a bounded size.
#include <cstdint>
#include <string>
#include <string_view>

namespace com {

// Puts bytes at path through a new temporary file beside it, replacing what is there (a symbolic
// link itself, not the file it leads to) with a file of the rights 0644; false when it cannot (the
// old file, if any, stays).
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::string_view bytes);
// The bytes of the regular file at path when it holds at most limit bytes; false otherwise.
[[nodiscard]] bool ReadWholeFile(const std::string& path, int64_t limit, std::string* out);

} // namespace com
