#pragma once
// The user's language as the environment names it ("fr_FR.UTF-8", "pt_BR", "C").
#include <string>

namespace platform {

// LC_ALL, else LC_MESSAGES, else LANG, the first that is set and not empty; empty when none is.
std::string UserLocaleName();

} // namespace platform
