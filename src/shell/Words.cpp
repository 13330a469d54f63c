/*
 * Turns the player's list of language tags into one language of the compiled table, then looks up
 * texts in that language by id. Each tag is split into language and region, tried as a pair and
 * then as the bare language, before the next tag gets its turn. The overloads that take an engine
 * choose the language anew on every call, so a changed configuration shows at the next lookup.
 */
#include "shell/Words.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/engine.h"
#include "shell/WordsTable.h"

namespace shell {

using wt = WordTable;

namespace {

// By its code, letter case aside ("pt_br" finds a table's "pt_BR").
int languageIndex(std::string_view code) {
    for (std::size_t i = 0; i < wt::kLanguageCount; ++i) {
        std::string_view have = wt::kLanguages[i];
        // Equal length is checked first, which keeps code[k] in range in the loop.
        bool same = have.size() == code.size();
        for (std::size_t k = 0; same && k < have.size(); ++k)
            same = std::tolower(static_cast<unsigned char>(have[k])) == std::tolower(static_cast<unsigned char>(code[k]));
        if (same) return int(i);
    }
    return -1;
}

// "pt_BR.UTF-8", "pt-BR", "PT": the language part, lower case ("pt"), with the region when one is given
// ("pt_br"); empty for anything that is no language name.
std::pair<std::string, std::string> parse(std::string_view tag) {
    if (auto at = tag.find_first_of(".@"); at != std::string_view::npos) tag = tag.substr(0, at);
    std::string lang, region;
    std::size_t i = 0;
    for (; i < tag.size() && std::isalpha(static_cast<unsigned char>(tag[i])); ++i)
        lang += char(std::tolower(static_cast<unsigned char>(tag[i])));
    // One letter, or four and more, is no language code here.
    if (lang.size() < 2 || lang.size() > 3) return {};
    if (i < tag.size() && (tag[i] == '_' || tag[i] == '-')) {
        for (++i; i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])); ++i)
            region += char(std::tolower(static_cast<unsigned char>(tag[i])));
        if (region.empty()) return {};
    }
    // Whatever follows the region must begin with a separator: "zh_Hant_TW" gives {"zh", "hant"}
    // and drops the rest, while "pt_BR!" is refused.
    if (i != tag.size() && tag[i] != '-' && tag[i] != '_') return {};
    return {lang, region};
}

}  // namespace

std::string_view chooseLanguage(const std::vector<std::string>& wanted) {
    for (const std::string& tag : wanted) {
        const std::string_view name = std::string_view(tag).substr(0, tag.find_first_of(".@"));
        // Tested before parse, which would refuse both names and let a later tag win: {"C", "de"}
        // must give the first language.
        if (name == "C" || name == "POSIX") return wt::kLanguages[0];  // "C.UTF-8" too
        auto [lang, region] = parse(tag);
        if (lang.empty()) continue;
        if (!region.empty())
            if (int i = languageIndex(lang + "_" + region); i >= 0) return wt::kLanguages[i];
        if (int i = languageIndex(lang); i >= 0) return wt::kLanguages[i];
    }
    return wt::kLanguages[0];
}

std::string_view language(const eng::Engine& e) { return chooseLanguage(e.config().languages); }

std::string_view words(std::string_view language, std::string_view id) {
    // An unknown language code gives -1, raised here to 0, the first column.
    int lang = std::max(0, languageIndex(language));
    for (std::size_t i = 0; i < wt::kEntryCount; ++i) {
        if (id != wt::kIds[i]) continue;
        const char* t = wt::kTexts[i * wt::kLanguageCount + std::size_t(lang)];
        return *t ? t : wt::kTexts[i * wt::kLanguageCount];
    }
    return id;
}

std::string words(const eng::Engine& e, std::string_view id) { return std::string(words(language(e), id)); }

std::string fill(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Just one digit is read, so "{10}" stays as written.
        if (text[i] == '{' && i + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            text[i + 2] == '}') {
            std::size_t n = std::size_t(text[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                // Two here and one from the loop step past all of "{0}"; the inserted argument is
                // not scanned for placeholders again.
                i += 2;
                continue;
            }
        }
        // A placeholder without an argument is copied too: "{0} {1}" filled with "a" gives "a
        // {1}".
        out += text[i];
    }
    return out;
}

std::string words(const eng::Engine& e, std::string_view id, std::initializer_list<std::string_view> args) {
    return fill(words(language(e), id), args);
}

std::vector<std::string_view> languages() {
    return {wt::kLanguages, wt::kLanguages + wt::kLanguageCount};
}

}  // namespace shell
