// Install: `cmake --install` into a fresh prefix, then the installed game run from an unrelated folder. The game
// must find everything under the prefix (not in the source tree it was built from), and say its version.
#include <gtest/gtest.h>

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
        // root_ must be set first, because prefix() and elsewhere() dereference it.
        root_ = new fs::path(fs::temp_directory_path() / ("dollcake-install-" + std::to_string(getpid())));
        fs::remove_all(*root_);
        fs::create_directories(elsewhere());
        fs::path build = fs::path(DOLLCAKE_GEN_DIR).parent_path();
        // The status is only stored here; the tests assert on it and print the captured output.
        installRun_ = new Outcome(run("cmake --install " + quoted(build) + " --prefix " + quoted(prefix())));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing.
        fs::remove_all(*root_, ec);
        delete root_;
        delete installRun_;
    }
    static fs::path prefix() { return *root_ / "prefix"; }
    static fs::path elsewhere() { return *root_ / "some" / "other" / "folder"; }
    static fs::path data() { return prefix() / "share" / "dollcake"; }
    // The installed game, started from a folder that has nothing to do with the game, without a data override.
    static Outcome game(const std::string& args) {
        // With && the game starts only if the cd worked. args goes to the shell as it is, so
        // callers quote their own paths.
        return run("cd " + quoted(elsewhere()) + " && env -u DOLLCAKE_DATA " + quoted(prefix() / "bin" / "dollcake") +
                   " " + args);
    }

    static fs::path* root_;
    static Outcome* installRun_;
};
fs::path* wholeInstall::root_ = nullptr;
Outcome* wholeInstall::installRun_ = nullptr;

TEST_F(wholeInstall, PutsGameDataDesktopEntryAndIconInTheStandardPlaces) {
    ASSERT_EQ(installRun_->status, 0) << installRun_->output;
    EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / "dollcake"));

    // Every scene of the build list, and every generated sound clip.
    auto list = nlohmann::json::parse(readFile(data() / "scenes-data" / "build.json"), nullptr, false);
    // The parse above runs with exceptions off: a missing or broken list gives a discarded value,
    // which is not an object and stops the test here.
    ASSERT_TRUE(list.is_object() && list.contains("scenes"));
    for (auto& scene : list["scenes"])
        EXPECT_TRUE(fs::is_regular_file(data() / "scenes-data" / (scene.get<std::string>() + ".json"))) << scene;
    int sounds = 0;
    for (auto& clip : fs::directory_iterator(fs::path(DOLLCAKE_GEN_DIR) / "sounds")) {
        if (clip.path().extension() != ".ogg") continue;
        ++sounds;
        EXPECT_TRUE(fs::is_regular_file(data() / "assets" / "sounds" / clip.path().filename())) << clip.path();
    }
    // Without this count, a folder with no .ogg files would pass the loop unchecked.
    EXPECT_GT(sounds, 0);
    EXPECT_TRUE(fs::is_directory(data() / "assets" / "sprites"));
    EXPECT_TRUE(fs::is_regular_file(data() / "sessions" / "full-playthrough.session"));

    std::string id = DOLLCAKE_APP_ID;
    std::string desktop = readFile(prefix() / "share" / "applications" / (id + ".desktop"));
    EXPECT_NE(desktop.find("[Desktop Entry]"), std::string::npos);
    // The newlines on both sides demand the whole line, so "Exec=dollcake --demo" would not match.
    EXPECT_NE(desktop.find("\nExec=dollcake\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=" + id + "\n"), std::string::npos) << desktop;
    std::string icon = readFile(prefix() / "share" / "icons" / "hicolor" / "scalable" / "apps" / (id + ".svg"));
    EXPECT_NE(icon.find("<svg"), std::string::npos);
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
    // An exact match on folded output: a stray warning on stderr fails it too.
    EXPECT_EQ(version.output, std::string("dollcake ") + DOLLCAKE_VERSION + "\n");

    Outcome help = game("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"usage: dollcake", "--demo", "--session FILE", "--shots DIR", "--window", "--fullscreen",
                             "--contact-sheet", "--version"})
        EXPECT_NE(help.output.find(word), std::string::npos) << word << " missing from:\n" << help.output;

    Outcome bad = game("--no-such-option");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("unknown option --no-such-option"), std::string::npos) << bad.output;
}

}  // namespace
