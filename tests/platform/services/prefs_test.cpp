// The stored preferences: a bad line costs only itself, writes are whole and private, and the player's file lives
// under an absolute home or nowhere.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "game/config.h"
#include "platform/services/prefs.h"
#include "support/engine_fixture.h"

namespace {
namespace fs = std::filesystem;
// A scratch folder for one test, emptied on entry in case an earlier process with the same pid
// left one, and removed on exit. The path depends on the pid alone, so two of these alive at once
// would share a folder and the first destroyed would delete the other's files.
struct PrefsDir {
    fs::path dir = fs::temp_directory_path() / ("dollcake-prefs-" + std::to_string(::getpid()));
    fs::path file = dir / "prefs.txt";
    PrefsDir() { fs::remove_all(dir); fs::create_directories(dir); }
    ~PrefsDir() { fs::remove_all(dir); }
    // Binary mode keeps "\r\n" as it is, so comparisons are byte for byte. A file that can't be
    // opened reads as an empty string.
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};
}  // namespace

TEST(Prefs, ABadLineCostsThatLineOnlyAndTheOldFileIsKeptBeforeAnyRewrite) {
    // `values` is what must load from `text`, and `lines` is the full set of messages logged. An
    // empty `lines` also means the file is good and must get no ".bad" copy.
    struct Case { std::string text; std::map<std::string, int> values; std::vector<std::string> lines; };
    const std::vector<Case> cases = {
        {"dollcake-prefs 1\r\nads=1\r\nGDPR=0\r\nend\r\n", {{"ads", 1}, {"GDPR", 0}}, {}},
        {"dollcake-prefs 1\nads=99999999999\nGDPR=0\nend\n", {{"GDPR", 0}}, {"stored preferences: line 2 unreadable"}},
        {"dollcake-prefs 1\nGDPR=0\nads=x\n=3\nend\nlate=1\n", {{"GDPR", 0}},
         {"stored preferences: line 3 unreadable", "stored preferences: line 4 unreadable",
          "stored preferences: line 6 unreadable"}},
        {"dollcake-prefs 1\nGDPR=0\nads=1\n", {{"GDPR", 0}, {"ads", 1}}, {"stored preferences cut short"}},
        {"garbage\nGDPR=0\n", {{"GDPR", 0}}, {"stored preferences: line 1 unreadable"}},
        {std::string(70000, 'x'), {}, {"stored preferences unreadable, starting empty"}},
    };
    for (const auto& c : cases) {
        PrefsDir d;
        std::ofstream(d.file, std::ios::binary) << c.text;
        // The log outlives each case, so it is emptied to make the counts below belong to this
        // one.
        eng::Log::clear();
        {
            eng::Prefs p(d.file, game::kPrefsHeader);
            EXPECT_EQ(p.all(), c.values) << c.text;
            // The total together with one hit per expected message rules out extra messages.
            EXPECT_EQ(eng::Log::errors().size(), c.lines.size()) << c.text;
            for (auto& l : c.lines) EXPECT_EQ(testsupport::loggedCount(l), 1) << l;
            p.setInt("ads", 5);
        }
        fs::path bad = d.file;
        bad += ".bad";
        if (c.lines.empty()) {
            EXPECT_FALSE(fs::exists(bad)) << "a good file needs no copy";
        } else {
            EXPECT_EQ(d.read(bad), c.text) << "what a parent set is never silently lost";
            EXPECT_EQ(fs::status(bad).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        }
        eng::Prefs again(d.file, game::kPrefsHeader);
        // The new value replaces or joins what loaded: {GDPR 0} becomes {GDPR 0, ads 5}, and the
        // 70000-character case ends with ads alone.
        auto want = c.values;
        want["ads"] = 5;
        EXPECT_EQ(again.all(), want) << c.text;
    }
}

TEST(Prefs, WritesAreWholePrivateAndLeaveNoTemporaries) {
    PrefsDir d;
    // A kill between writing and renaming left these; the one of a process still running is not ours to take.
    pid_t gone = ::fork();
    // `_exit` ends the child without running the test program's exit handlers. The wait that
    // follows reaps it, since an unreaped child still holds its pid.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    fs::path stale = d.dir / "fresh" / ("prefs.txt.tmp" + std::to_string(gone));
    // The parent outlives this test, so its pid belongs to a running process other than this one.
    fs::path live = d.dir / "fresh" / ("prefs.txt.tmp" + std::to_string(::getppid()));
    // The suffix is no pid, so the name only resembles a temporary.
    fs::path other = d.dir / "fresh" / "prefs.txt.tmpfile";
    fs::create_directories(stale.parent_path());
    for (auto& p : {stale, live, other}) std::ofstream(p) << "x";
    {
        eng::Prefs p(stale.parent_path() / "prefs.txt", game::kPrefsHeader);
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_TRUE(fs::exists(live));
        EXPECT_TRUE(fs::exists(other));
    }
    // The "new" folder doesn't exist yet, so Prefs has to create it, and its mode can be checked
    // below.
    fs::path file = d.dir / "new" / "prefs.txt";
    {
        eng::Prefs p(file, game::kPrefsHeader);
        p.setInt("ads", 1);
        p.setInt("GDPR", 0);
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    eng::Prefs again(file, game::kPrefsHeader);
    // The fallback 7 differs from both stored values, so getting it back would mean the key was
    // lost.
    EXPECT_EQ(again.getInt("ads", 7), 1);
    EXPECT_EQ(again.getInt("GDPR", 7), 0);
    EXPECT_EQ(again.getInt("missing", 7), 7);
    for (auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(e.path().filename(), "prefs.txt") << "no temporary file left";
}

TEST(Prefs, TheCopyOfAnUnreadableFileReplacesALinkNeverItsTarget) {
    PrefsDir d;
    const fs::path outside = d.dir / "outside.txt", bad = d.dir / "prefs.txt.bad";
    std::ofstream(outside) << "not the game's";
    // These permissions are wider than the copy's owner-only ones, so a mode change that followed
    // the link would show up here.
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(outside, bad);
    std::ofstream(d.file) << "garbage\nads=1\n";
    {
        eng::Prefs p(d.file, game::kPrefsHeader);
        p.setInt("GDPR", 1);
    }
    EXPECT_EQ(d.read(outside), "not the game's");
    EXPECT_EQ(fs::status(outside).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // `status` follows links, so this check must hold for the permissions below to be those of the
    // copy itself.
    EXPECT_FALSE(fs::is_symlink(bad));
    EXPECT_EQ(d.read(bad), "garbage\nads=1\n");
    EXPECT_EQ(fs::status(bad).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Prefs, AFileThatCannotBeKeptIsNeverReplaced) {
    PrefsDir d;
    fs::create_directories(d.file);  // a folder where the file should be: unreadable, and no copy can be made
    eng::Log::clear();
    eng::Prefs p(d.file, game::kPrefsHeader);
    p.setInt("ads", 1);
    EXPECT_TRUE(fs::is_directory(d.file));
    EXPECT_EQ(p.getInt("ads", 0), 1) << "the game plays on with the value in memory";
    // Still one message after both the load and the `setInt`.
    EXPECT_EQ(testsupport::loggedCount("stored preferences unreadable"), 1);
}

TEST(Prefs, ThePlayersFileIsUnderAnAbsoluteHomeOrNowhere) {
    // Copied into strings because `setenv` may invalidate what `getenv` returned; an empty
    // optional records that the variable was unset.
    std::optional<std::string> home, xdg;
    if (const char* h = std::getenv("HOME")) home = h;
    if (const char* x = std::getenv("XDG_DATA_HOME")) xdg = x;
    // A null pointer means the variable is unset, while "" means set but empty.
    struct Case { const char* home; const char* xdg; std::optional<fs::path> file; };
    // An absolute XDG_DATA_HOME wins over HOME; a relative one such as "rel" is passed over and
    // HOME is used.
    const std::vector<Case> cases = {
        {"/home/p", nullptr, fs::path("/home/p/.local/share/dollcake/prefs.txt")},
        {"/home/p", "/data", fs::path("/data/dollcake/prefs.txt")},
        {"/home/p", "rel", fs::path("/home/p/.local/share/dollcake/prefs.txt")},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {"relative", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.home) ::setenv("HOME", c.home, 1); else ::unsetenv("HOME");
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1); else ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(eng::Prefs::playerFile("dollcake"), c.file) << (c.home ? c.home : "(no HOME)");
    }
    // The loop uses EXPECT rather than ASSERT, so a failed case doesn't return early and skip
    // restoring the environment for later tests.
    if (home) ::setenv("HOME", home->c_str(), 1); else ::unsetenv("HOME");
    if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
}

// What a renderer rasterises ahead for a scene not yet loaded: every frame its file names, wherever it is named.
