// The player's languages as the system states them, for EngineConfig::languages.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

// On a desktop: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (a locale name such as
// "pt_BR.UTF-8" or "C"), as POSIX orders them. In a browser: the page's list (navigator.languages, handed over by
// the page as ENG_LANGUAGES, colon-separated), else the same variables. Empty when none is stated.
std::vector<std::string> systemLanguages();
// The same, reading the environment through `get` (null for an unset name).
std::vector<std::string> systemLanguages(const std::function<const char*(const char*)>& get);

}  // namespace eng
