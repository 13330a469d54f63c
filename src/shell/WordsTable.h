// The table of the grown-ups' words, made from po/ at build time (po/words.cmake writes generated/words.cpp).
// Read it through shell/Words.h.
#pragma once

#include <cstddef>

namespace shell {

struct WordTable {
    static const std::size_t kLanguageCount;
    static const char* const kLanguages[];  // "en" first: the words as the game is written
    static const std::size_t kEntryCount;
    static const char* const kIds[];
    static const char* const kTexts[];  // [entry * kLanguageCount + language]; "" where a language lacks it
};

}  // namespace shell
