// Install: `cmake --install` into a fresh prefix (and staged, as packagers do, with DESTDIR), then the installed game
// run from an unrelated folder. The game must find everything under the prefix, never in the source or build tree
// it was made from, carry no path of either, and say its version.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Installs the build once for the whole suite into a temporary folder named after the process id,
// then checks the result as files on disk and by running the installed binary through the shell.
// Commands go through run(), which hands back exit status and text in an Outcome, and the
// fixture's static helpers derive their paths from one shared root. The tests share that install,
// so a change one makes stays for those that run later. Each test first asserts that the install
// succeeded.
struct Outcome {
    // Real exit codes are 0 to 255, so -1 can stand for a pipe that did not open or a shell that
    // did not exit normally.
    int status = -1;
    std::string output;
};

// Single quotes keep spaces and $ in a path literal when the shell reads the command.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command with stderr folded into the output.
Outcome run(const std::string& command) {
    Outcome r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
    // The pipe is read to its end before this; closing it earlier could break the command while it
    // is still writing.
    int st = pclose(pipe);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A file that cannot be opened gives an empty string, so the caller's own check on the content is
// what fails.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class wholeInstall : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "dollcake-install-XXXXXX").string();
        root_ = new fs::path(::mkdtemp(pattern.data()) ? pattern : "");
        ASSERT_FALSE(root_->empty()) << "cannot make a folder like " << pattern;
        fs::create_directories(elsewhere());
        installRun_ = new Outcome(run("cmake --install " + quoted(DOLLCAKE_BUILD_DIR) + " --strip --prefix " +
                                      quoted(prefix())));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*root_, ec);
        delete root_;
        delete installRun_;
    }
    static fs::path prefix() { return *root_ / "prefix"; }
    static fs::path elsewhere() { return *root_ / "some" / "other" / "folder"; }
    static fs::path data() { return prefix() / DOLLCAKE_INSTALL_DATADIR; }
    // The installed game, started from a folder that has nothing to do with the game, without a data override.
    static Outcome game(const std::string& args, const fs::path& binary = prefix() / DOLLCAKE_INSTALL_BINDIR / "dollcake") {
        return run("cd " + quoted(elsewhere()) + " && env -u DOLLCAKE_DATA " + quoted(binary) + " " + args);
    }

    static fs::path* root_;
    static Outcome* installRun_;
};
fs::path* wholeInstall::root_ = nullptr;
Outcome* wholeInstall::installRun_ = nullptr;

TEST_F(wholeInstall, PutsGameDataDesktopEntryAndIconInTheStandardPlaces) {
    ASSERT_EQ(installRun_->status, 0) << installRun_->output;
    EXPECT_TRUE(fs::is_regular_file(prefix() / DOLLCAKE_INSTALL_BINDIR / "dollcake"));

    // Every scene of the build list, and every generated sound clip.
    auto list = nlohmann::json::parse(readFile(data() / "scenes-data" / "build.json"), nullptr, false);
    ASSERT_TRUE(list.is_object() && list.contains("scenes"));
    for (auto& scene : list["scenes"])
        EXPECT_TRUE(fs::is_regular_file(data() / "scenes-data" / (scene.get<std::string>() + ".json"))) << scene;
    int sounds = 0;
    for (auto& clip : fs::directory_iterator(fs::path(DOLLCAKE_GEN_DIR) / "sounds")) {
        if (clip.path().extension() != ".ogg") continue;
        ++sounds;
        EXPECT_TRUE(fs::is_regular_file(data() / "assets" / "sounds" / clip.path().filename())) << clip.path();
    }
    EXPECT_GT(sounds, 0);
    EXPECT_TRUE(fs::is_directory(data() / "assets" / "sprites"));
    EXPECT_TRUE(fs::is_regular_file(data() / "sessions" / "full-playthrough.session"));
    // The font and the notices travel with the game; the window's icon is drawn from the SVG beside them. A package
    // that links the system's font in instead installs none of its own.
    std::error_code ec;
    const fs::path font = data() / "assets" / "fonts" / "DejaVuSans.ttf";
    if (DOLLCAKE_INSTALL_FONT) EXPECT_GT(fs::file_size(font, ec), 100000u) << font;
    else EXPECT_FALSE(fs::exists(font, ec)) << font;
    EXPECT_NE(readFile(data() / "assets" / "licences.txt").find("DejaVu"), std::string::npos);
    EXPECT_NE(readFile(data() / "icon.svg").find("<svg"), std::string::npos);

    std::string id = DOLLCAKE_APP_ID;
    std::string desktop = readFile(prefix() / "share" / "applications" / (id + ".desktop"));
    EXPECT_NE(desktop.find("[Desktop Entry]"), std::string::npos);
    EXPECT_NE(desktop.find("\nExec=dollcake\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=" + id + "\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nStartupWMClass=" + id + "\n"), std::string::npos) << desktop;
    fs::path icons = prefix() / "share" / "icons" / "hicolor";
    std::string icon = readFile(icons / "scalable" / "apps" / (id + ".svg"));
    EXPECT_NE(icon.find("<svg"), std::string::npos);
    // A PNG of each hicolor size, drawn at that size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string dim = std::to_string(size) + "x" + std::to_string(size);
        std::string png = readFile(icons / dim / "apps" / (id + ".png"));
        ASSERT_GT(png.size(), 24u) << dim;
        EXPECT_EQ(png.substr(1, 3), "PNG") << dim;
        auto be32 = [&](std::size_t at) {
            return (unsigned(std::uint8_t(png[at])) << 24) | (unsigned(std::uint8_t(png[at + 1])) << 16) |
                   (unsigned(std::uint8_t(png[at + 2])) << 8) | unsigned(std::uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), unsigned(size)) << dim << " width";
        EXPECT_EQ(be32(20), unsigned(size)) << dim << " height";
    }
    EXPECT_NE(readFile(prefix() / "share" / "metainfo" / (id + ".metainfo.xml")).find("<id>" + id + "</id>"),
              std::string::npos);
    EXPECT_NE(readFile(prefix() / "share" / "man" / "man6" / "dollcake.6").find("\\-\\-session"), std::string::npos);
}

TEST_F(wholeInstall, TheInstalledBinaryCarriesNoPathOfTheMachineItWasBuiltOn) {
    ASSERT_EQ(installRun_->status, 0) << installRun_->output;
    if (DOLLCAKE_SANITIZED) GTEST_SKIP() << "a sanitizer build names its source files for its reports";
    std::string binary = readFile(prefix() / DOLLCAKE_INSTALL_BINDIR / "dollcake");
    ASSERT_GT(binary.size(), 100000u);
    for (const std::string tree : {DOLLCAKE_SOURCE_DIR, DOLLCAKE_BUILD_DIR})
        EXPECT_EQ(binary.find(tree), std::string::npos) << tree;
}

// A binary copied out of the build tree is no installed game: it must not play from the checkout behind it.
TEST_F(wholeInstall, ACopiedBinaryDoesNotPlayFromTheCheckout) {
    fs::path lone = *root_ / "lone" / "bin" / "dollcake";
    fs::create_directories(lone.parent_path());
    fs::copy_file(fs::path(DOLLCAKE_BUILD_DIR) / "dollcake", lone);
    Outcome r = game("--session " + quoted(fs::path(DOLLCAKE_SOURCE_DIR) / "sessions" / "full-playthrough.session") +
                         " --shots " + quoted(*root_ / "lone-shots"),
                     lone);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find(" passed, 0 failed"), std::string::npos) << r.output;
}

// Packagers stage the install (DESTDIR) under the final prefix; the staged tree plays as it will once unpacked.
TEST_F(wholeInstall, AStagedInstallPlaysFromWhereItWasStaged) {
    fs::path stage = *root_ / "stage";
    Outcome staged = run("DESTDIR=" + quoted(stage) + " cmake --install " + quoted(DOLLCAKE_BUILD_DIR) +
                         " --prefix /usr/local/dollcake-test");
    ASSERT_EQ(staged.status, 0) << staged.output;
    fs::path root = stage / "usr" / "local" / "dollcake-test";
    Outcome r = game("--session " + quoted(root / DOLLCAKE_INSTALL_DATADIR / "sessions" / "full-playthrough.session") +
                         " --shots " + quoted(*root_ / "staged-shots"),
                     root / DOLLCAKE_INSTALL_BINDIR / "dollcake");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" passed, 0 failed"), std::string::npos) << r.output;
}

TEST_F(wholeInstall, InstalledGamePlaysThroughFromAnotherFolder) {
    ASSERT_EQ(installRun_->status, 0) << installRun_->output;
    Outcome r = game("--session " + quoted(data() / "sessions" / "full-playthrough.session") + " --shots " +
                 quoted(*root_ / "shots"));
    EXPECT_EQ(r.status, 0) << r.output;
    // The comma and space before the 0 matter: "10 failed" does not match.
    EXPECT_NE(r.output.find(" passed, 0 failed"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_regular_file(*root_ / "shots" / "pt-02-menu.png"));
}

TEST_F(wholeInstall, InstalledGameReadsItsOwnCopyOfTheData) {
    ASSERT_EQ(installRun_->status, 0) << installRun_->output;
    // A scene that exists only in the installed copy: found only if the game reads its data from the prefix.
    fs::path scenes = data() / "scenes-data";
    auto list = nlohmann::json::parse(readFile(scenes / "build.json"));
    list["scenes"].push_back("InstallProbe");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts. The first test still holds on the changed list, as the next line adds the scene
    // file it would look for.
    std::ofstream(scenes / "build.json") << list.dump();
    std::ofstream(scenes / "InstallProbe.json") << R"({"objects": [{"name": "OnlyInTheInstalledCopy"}]})";
    std::ofstream(elsewhere() / "probe.session") << "start InstallProbe\nexpect exists OnlyInTheInstalledCopy\n";
    // The bare file name resolves because game() changes into elsewhere() first.
    Outcome r = game("--session probe.session");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(wholeInstall, VersionHelpAndBadOptions) {
    ASSERT_EQ(installRun_->status, 0) << installRun_->output;
    Outcome version = game("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("dollcake ") + DOLLCAKE_VERSION + "\n");

    Outcome help = game("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"usage: dollcake", "--demo", "--session FILE", "--shots DIR", "--window", "--fullscreen",
                             "--contact-sheet", "--version"})
        EXPECT_NE(help.output.find(word), std::string::npos) << word << " missing from:\n" << help.output;

    // The man page describes every option the usage names.
    std::string man = readFile(prefix() / "share" / "man" / "man6" / "dollcake.6");
    std::istringstream words(help.output);
    int options = 0;
    for (std::string w; words >> w;) {
        auto at = w.find("--");
        if (at == std::string::npos) continue;
        std::string name = w.substr(at + 2, w.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2) - at - 2);
        std::string roff;
        for (char c : "--" + name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(man.find(roff), std::string::npos) << "--" << name << " is not in the man page";
        ++options;
    }
    EXPECT_GE(options, 8);

    Outcome bad = game("--no-such-option");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("unknown option --no-such-option"), std::string::npos) << bad.output;
}

// The version the game says is the one its package, its changelog and its man page give.
TEST(Release, EveryPlaceThatNamesTheVersionNamesTheSameOne) {
    const std::string v = DOLLCAKE_VERSION;
    const fs::path src = DOLLCAKE_SOURCE_DIR;
    const struct {
        fs::path file;
        std::string expected;
    } places[] = {
        {src / "debian" / "changelog", "dollcake (" + v + ")"},
        {src / "CHANGELOG.md", "\n## " + v + " ("},
        {src / "packaging" / "dollcake.6", "\"dollcake " + v + "\""},
    };
    for (const auto& p : places) {
        std::string text = readFile(p.file);
        ASSERT_FALSE(text.empty()) << p.file;
        std::string first = p.file.filename() == "changelog" ? text.substr(0, text.find('\n')) : text;
        EXPECT_NE(first.find(p.expected), std::string::npos) << p.file << " does not name " << v;
    }
}

}  // namespace
