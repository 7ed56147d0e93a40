#pragma once
// Turns a path text of the framework (UTF-16, '\\' or '/' separators, possibly "." and ".."
// components) into the UTF-8 text the file system takes: '/' separators, "." dropped, ".." resolved
// lexically (never above the root of an absolute path). A Windows drive prefix ("C:") is kept as text.
#include <string>

class gCString;

std::string gNativePath(const gCString& path);
