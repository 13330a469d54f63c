// The table of the grown-ups' words, made from po/ at build time (po/words.cmake writes generated/words.cpp).
// Read it through shell/Words.h.
#pragma once

#include <cstddef>

namespace shell::wordtable {

extern const std::size_t kLanguageCount;
extern const char* const kLanguages[];  // "en" first: the words as the game is written
extern const std::size_t kEntryCount;
extern const char* const kIds[];
extern const char* const kTexts[];  // [entry * kLanguageCount + language]; "" where a language lacks it

}  // namespace shell::wordtable
