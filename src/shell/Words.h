// The words a grown-up reads (the gate's question, the corner, its confirm card, the licences page), in the
// player's language. They are kept in po/*.po, the translators' files, one per language, and compiled into the
// game at build time; the child's part has no words.
//
// The language is the first of the engine's languages (EngineConfig::languages: the system's, or a session's
// `language` line) that the game has: "pt_BR.UTF-8" and "pt-BR" read as Portuguese, "C" and "POSIX" as English;
// English when none fits.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace eng { class Engine; }

namespace shell {

// The language chosen from a list of the player's languages, most wanted first: a code the table has ("de").
std::string_view chooseLanguage(const std::vector<std::string>& wanted);
std::string_view language(const eng::Engine& e);

// The words of an id (a context in po/dollcake.pot) in that language, or in English where the language lacks
// them; the id itself for an id the table has not (a slip shows on screen rather than nothing).
std::string_view words(std::string_view language, std::string_view id);
std::string words(const eng::Engine& e, std::string_view id);
// The same with {0}, {1}, ... replaced by the arguments.
std::string words(const eng::Engine& e, std::string_view id, std::initializer_list<std::string_view> args);
std::string fill(std::string_view text, std::initializer_list<std::string_view> args);

// Every language the table has, English first.
std::vector<std::string_view> languages();

}  // namespace shell
