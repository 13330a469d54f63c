// The grown-ups' words: the language comes from the system as POSIX orders it; every word is there in every
// language, with its placeholders and in letters the game's font has; every label fits its card in every
// language; and a session in each language shows the gate, the corner, the confirm card and the licences page at
// 4:3, 20:9 and in portrait (pictures in shots/words/ beside the test binary: build/tests/shots/words/).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/services/locale.h"
#include "platform/sdl/render.h"
#include "platform/sdl/sdl_app.h"
#include "platform/sdl/text.h"
#include "platform/session/session.h"
#include "shell/ParentalGate.h"
#include "shell/Words.h"
#include "shell/WordsTable.h"

namespace fs = std::filesystem;
using wt = shell::WordTable;

namespace {

const std::vector<std::string> kAll = {"en", "de", "es", "fr", "it", "pt"};

std::string textOf(std::size_t entry, std::size_t lang) { return wt::kTexts[entry * wt::kLanguageCount + lang]; }

std::set<std::string> placeholders(const std::string& s) {
    std::set<std::string> out;
    static const std::regex mark(R"(\{[0-9]\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), mark); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

}  // namespace

TEST(Words, TheLanguageIsTheSystemsAsPosixOrdersIt) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "pt_BR.UTF-8", "pt"},   // a region the table has not: the language
        {nullptr, nullptr, "fr_CA", "fr"},
        {nullptr, nullptr, "es", "es"},
        {nullptr, nullptr, "it_IT@euro", "it"},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},  // LC_MESSAGES before LANG
        {"it_IT.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "it"},  // LC_ALL before both
        {"", "", "pt_PT.UTF-8", "pt"},              // set but empty counts as unset
        {"C", nullptr, "de_DE.UTF-8", "en"},        // C and POSIX are English
        {nullptr, "POSIX", "de_DE.UTF-8", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, "sv_SE.UTF-8", "en"},    // none that fits: English
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "../../de", "en"},       // no language name at all
        {nullptr, nullptr, "de/../../x", "en"},
        {nullptr, nullptr, "DE_de", "de"},
    };
    for (const Case& c : cases) {
        std::map<std::string, const char*> env{{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        auto langs = eng::systemLanguages([&](const char* name) { return env[name]; });
        EXPECT_EQ(shell::chooseLanguage(langs), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
    // A browser's list, most wanted first: the first the game has.
    EXPECT_EQ(shell::chooseLanguage({"sv-SE", "nb", "it-CH", "de"}), "it");
    EXPECT_EQ(shell::chooseLanguage({"pt-BR", "en-US"}), "pt");
    EXPECT_EQ(shell::chooseLanguage({}), "en");
    EXPECT_EQ(shell::chooseLanguage({"C.UTF-8", "de"}), "en") << "C is English, not a language to pass over";
}

TEST(Words, EveryWordIsThereInEveryLanguageWithItsPlaceholders) {
    ASSERT_EQ(std::vector<std::string>(wt::kLanguages, wt::kLanguages + wt::kLanguageCount), kAll);
    ASSERT_GT(wt::kEntryCount, 0u);
    for (std::size_t i = 0; i < wt::kEntryCount; ++i) {
        const std::string english = textOf(i, 0);
        ASSERT_FALSE(english.empty()) << wt::kIds[i];
        for (std::size_t l = 1; l < wt::kLanguageCount; ++l) {
            const std::string t = textOf(i, l);
            EXPECT_FALSE(t.empty()) << wt::kIds[i] << " has no " << wt::kLanguages[l] << " (or only a fuzzy one)";
            EXPECT_EQ(placeholders(t), placeholders(english)) << wt::kIds[i] << " in " << wt::kLanguages[l] << ": " << t;
        }
    }
    // The gate's question can only be answered when its ten digit words differ.
    for (const std::string& lang : kAll) {
        std::set<std::string_view> digits;
        for (int d = 0; d < 10; ++d) digits.insert(shell::words(lang, "gate.digit." + std::to_string(d)));
        EXPECT_EQ(digits.size(), 10u) << lang;
    }
    // A missing id shows itself; a language the table has not is English.
    EXPECT_EQ(shell::words("de", "no.such.id"), "no.such.id");
    EXPECT_EQ(shell::words("xx", "corner.music"), shell::words("en", "corner.music"));
    EXPECT_EQ(shell::fill("{1} {0} {0} {3}", {"a", "b"}), "b a a {3}");
}

namespace {

// The game's font: among its art, or where Debian puts it.
std::string fontFile() {
    std::vector<fs::path> places;
    for (const fs::path& root : game::engineConfig().assetRoots) places.push_back(root / "fonts" / "DejaVuSans.ttf");
    places.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const fs::path& p : places)
        if (std::error_code ec; fs::is_regular_file(p, ec)) return p.string();
    return {};
}

struct FontTest : ::testing::Test {
    std::unique_ptr<eng::sdl::Font> font;
    void SetUp() override {
        const std::string path = fontFile();
        if (path.empty()) GTEST_SKIP() << "no DejaVuSans font installed";
        auto opened = eng::sdl::Font::open(path);
        ASSERT_TRUE(opened) << opened.error();
        font = std::move(*opened);
    }
    // The width of one line of text, in em (its size in world units times this is its width in the world).
    double ems(const std::string& s) const {
        SDL_Surface* surf = font->render(s, 200, 0, 0, 0);
        if (!surf) return 0;
        double w = surf->w / 200.0;
        SDL_FreeSurface(surf);
        return w;
    }
};

// Set smaller than this, a label is no longer easy to read on a phone: such a translation wants shorter words.
constexpr double kSmallest = 0.75;

eng::EngineConfig configIn(const std::string& lang) {
    eng::EngineConfig cfg = game::engineConfig();
    cfg.quietLog = true;
    cfg.languages = {lang};
    return cfg;
}

}  // namespace

TEST_F(FontTest, EveryLetterOfEveryLanguageIsInTheFont) {
    for (std::size_t i = 0; i < wt::kEntryCount; ++i)
        for (std::size_t l = 0; l < wt::kLanguageCount; ++l)
            EXPECT_TRUE(font->covers(textOf(i, l))) << wt::kIds[i] << " in " << wt::kLanguages[l] << ": " << textOf(i, l);
    EXPECT_TRUE(font->covers("éèêëàâäãáíóöôõúüùçñßÉÜÖÄÇÑ¿¡«»\u00a0\u202f’")) << "the letters of the languages to come";
    EXPECT_FALSE(font->covers("\xE2\x80\x8B\xF0\x9F\x8E\x82")) << "a check that can fail: no cake emoji in this font";
}

TEST_F(FontTest, EveryLabelFitsItsCardInEveryLanguage) {
    for (const std::string& lang : kAll) {
        eng::Engine e(configIn(lang));
        game::install(e);
        ASSERT_TRUE(e.loadSceneNow("Corner")) << lang;
        e.frame(eng::toFlicks(1.0 / 60));
        int labels = 0;
        for (eng::Object* o : e.allObjects()) {
            const eng::Text* t = o->text();
            if (!t || t->text.empty()) continue;
            ++labels;
            ASSERT_GT(t->maxWidth, 0) << o->name() << ": every label a grown-up reads has its room";
            EXPECT_FALSE(std::regex_match(t->text, std::regex("[a-z]+(\\.[a-z0-9]+)+")))
                << o->name() << " shows the id \"" << t->text << "\": it is missing from po/dollcake.pot";
            const double width = ems(t->text) * t->size;
            EXPECT_LE(width * kSmallest, t->maxWidth)
                << lang << ": \"" << t->text << "\" (" << o->name() << ") is " << width << " wide, its room "
                << t->maxWidth;
        }
        EXPECT_GE(labels, 20) << lang << ": the corner, its confirm card and the licences page";

        // The gate's question, with the three widest digit words.
        ASSERT_TRUE(e.loadSceneNow("MainMenu"));
        shell::askGrownUp(e, nullptr);
        e.frame(eng::toFlicks(1.0 / 60));
        eng::Object* q = e.find("Gate_Question");
        ASSERT_TRUE(q && q->text()) << lang;
        for (const char* name : {"Gate_Title", "Gate_Question"}) {
            const eng::Object* o = e.find(name);
            ASSERT_TRUE(o && o->text() && o->text()->maxWidth > 0) << name;
            EXPECT_LE(ems(o->text()->text) * o->text()->size * kSmallest, o->text()->maxWidth) << lang << ": " << name;
        }
        std::vector<std::string> digits;
        for (int d = 0; d < 10; ++d) digits.emplace_back(shell::words(lang, "gate.digit." + std::to_string(d)));
        std::sort(digits.begin(), digits.end(), [&](const auto& a, const auto& b) { return ems(a) > ems(b); });
        const std::string widest = shell::fill(shell::words(lang, "gate.question"), {digits[0], digits[1], digits[2]});
        const double width = ems(widest) * q->text()->size;
        EXPECT_LE(width * kSmallest, q->text()->maxWidth) << lang << ": \"" << widest << "\" is " << width << " wide";
    }
}

namespace {

// One run of the grown-ups' screens in a language at a screen size; returns the runner's output.
std::string runScreens(const std::string& lang, int w, int h, const fs::path& shots, int& status) {
    const std::string tag = lang + "-" + std::to_string(w) + "x" + std::to_string(h);
    std::ostringstream script;
    script << "language " << lang << "\nscreen " << w << " " << h << "\nseed 7\nstart MainMenu\nwait 1\n"
           << "tap GrownUps_Btn\nwait 0.3\nexpect exists ParentalGate\nscreenshot gate-" << tag << ".png\n"
           << "restart Corner\nwait 0.3\nexpect field Corner_Ctrl language " << lang << "\n"
           << "screenshot corner-" << tag << ".png\n"
           << "tap Delete_Btn\nwait 0.4\nexpect active Confirm_Card true\nscreenshot confirm-" << tag << ".png\n"
           << "tap Confirm_No\nwait 0.4\n"
           << "tap Licences_Btn\nwait 0.4\nexpect active Licences_Card true\nscreenshot licences-" << tag << ".png\n"
           << "tap Licences_Close\nwait 0.4\nexpect active Licences_Card false\n"
           << "tap Licences_Btn\nwait 0.4\nback\nwait 0.4\nexpect active Licences_Card false\nexpect scene Corner\n";
    const fs::path file = shots / ("words-" + tag + ".session");
    std::ofstream(file) << script.str();
    auto pictures = eng::sdl::makePictureTaker();
    eng::SessionOptions opt;
    opt.script = file;
    opt.engine = game::engineConfig();
    opt.engine.quietLog = true;
    opt.shotsDir = shots;
    opt.pictures = pictures.get();
    opt.setupGame = [](eng::Engine& e) { game::install(e); };
    opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
    opt.screenshot = [](eng::Engine& e, const fs::path& png) -> eng::Result<> {
        return eng::sdl::screenshot(e, png);
    };
    std::ostringstream out;
    status = eng::runSession(opt, out);
    return out.str();
}

}  // namespace

TEST(Words, EachLanguagesGateCornerAndPagesAt4x3And20x9AndPortrait) {
    const fs::path shots = fs::current_path() / "shots" / "words";
    fs::create_directories(shots);
    for (const std::string& lang : kAll)
        for (auto [w, h] : {std::pair{1024, 768}, std::pair{1600, 720}, std::pair{720, 1280}}) {
            int status = -1;
            const std::string out = runScreens(lang, w, h, shots, status);
            EXPECT_EQ(status, 0) << lang << " " << w << "x" << h << ":\n" << out;
            const std::string tag = lang + "-" + std::to_string(w) + "x" + std::to_string(h);
            for (const char* what : {"gate", "corner", "confirm", "licences"})
                EXPECT_TRUE(fs::exists(shots / (std::string(what) + "-" + tag + ".png"))) << what << " " << tag;
        }
    eng::sdl::releaseHeadless();
}
