#pragma once
// Writing a tool's output file whole: beside the target first and renamed over it, so a failed write
// never leaves half a file behind for the build to take as done.
#include <filesystem>
#include <string>
#include <string_view>

namespace tzres {

// Makes the parent folders as needed. False with "path: reason" in error.
[[nodiscard]] bool WriteOutputFile(const std::filesystem::path& output, std::string_view bytes, std::string& error);

} // namespace tzres
