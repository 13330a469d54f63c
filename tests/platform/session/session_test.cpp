// The session runner: its parse errors, its output, its timing and its input commands on a small fixture scene.
#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <sstream>

#include "game/config.h"
#include "game/install.h"
#include "platform/session/session.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// A draggable box ("Box", follows the finger), a box covering part of it ("Cover", nearer), and a logger.
const char* kScene = R"({
  "objects": [
    {"name": "Box", "position": [1, 1, 0], "collider": {"size": [2, 2]}, "behaviours": [{"type": "Drag1"}]},
    {"name": "Cover", "position": [1, 1.5, -1], "collider": {"size": [3, 1.2]}},
    {"name": "Free", "position": [-3, -2, 0], "collider": {"size": [1, 1]}, "behaviours": [{"type": "Drag1"}]},
    {"name": "PM", "behaviours": [{"type": "Paused_Menu"}]},
    {"name": "Btn", "position": [4, -2, 0], "collider": {"size": [1, 1]},
     "behaviours": [{"type": "SceneButton", "settings": {"targetObject": {"ref": "PM"}, "ActionUp": "Paused_Fun"}}]},
    {"name": "Hidden", "active": false, "position": [2, 3, 0]}
  ]
})";

struct Result {
    int status;
    std::string out;
};

Result run(const std::string& script, const std::function<void(eng::SessionOptions&)>& more = {}) {
    testsupport::SceneFolder dir({{"Main", kScene}, {"Other", R"({"objects": [{"name": "O"}]})"}});
    fs::path file = dir.path() / "t.session";
    std::ofstream(file) << script;
    eng::SessionOptions opt;
    opt.engine = game::engineConfig();
    opt.script = file;
    opt.dataDir = dir.path();
    opt.setupGame = [](eng::Engine& e) { game::install(e); };
    if (more) more(opt);
    std::ostringstream out;
    int status = eng::runSession(opt, out);
    std::string text = out.str();
    // Paths differ per run: keep the part after the file name.
    std::string name = file.string();
    for (auto p = text.find(name); p != std::string::npos; p = text.find(name)) text.replace(p, name.size(), "t");
    return {status, text};
}

}  // namespace

TEST(SessionScripts, UnreadableScriptsExitWithTwoAndNameTheLine) {
    struct Case { std::string script; std::string message; };
    for (const Case& c : std::vector<Case>{
             {"wait 1\nfrobnicate\n", "t:2: unknown command \"frobnicate\""},
             {"wait abc\n", "t:1: bad number \"abc\""},
             {"press 1\n", "t:1: wrong number of words for \"press\""},
             {"expect playing Box maybe\n", "t:1: expected true or false"},
             {"wait 1\nfps 30\n", "t:2: \"fps\" must come before the first frame"},
             {"expect log \"unclosed\n", "t:1: unclosed quote"},
             {"expect order Box 77777777777777777777777777777\n", "t:1: bad whole number"},
             {"finger 0 press 1 1\n", "t:1: expected finger 1 to 9"},
             {"finger 10 release\n", "t:1: expected finger 1 to 9"},
             {"finger 2 press 1\n", "t:1: expected finger N press X Y"},
             {"finger 2 wave\n", "t:1: expected finger N press, move or release"},
             {"pref ads 3000000000\n", "t:1: bad whole number"},
             // set-up commands shape the game before it starts: after the first frame they are refused
             {"start Main\nwait 1\npref ads 1\n", "t:3: \"pref\" must come before the first frame"},
             {"start Main\ntap Btn\ngame LevelValue 2\n", "t:3: \"game\" must come before the first frame"},
             {"start Main\nexpect exists Box\npref ads 1\n", "t:3: \"pref\" must come before the first frame"},
             // Durations are bounded like wait, points and screens so the runner can always do what is asked.
             {"hold 100000000\n", "t:1: bad number \"100000000\""},
             {"move 0 0 1" + std::string(300, '0') + "\n", "t:1: bad number"},
             {"drag Box 0 0 2000000\n", "t:1: bad number \"2000000\""},
             {"press 1" + std::string(300, '0') + " 0\n", "t:1: bad number"},
             {"expect rotation Box 1e300\n", "t:1: bad number"},
             {"screen 20000 20000\n", "t:1: bad screen size \"20000\""},
             {"screen 0.5 720\n", "t:1: bad screen size \"0.5\""},
             {"screen 1280 720 99999\n", "t:1: bad density"},
             // Pictures only into the shots folder.
             {"screenshot /tmp/prefs.txt\n", "t:1: expected a plain file name, got \"/tmp/prefs.txt\""},
             {"screenshot ../up.png\n", "t:1: expected a plain file name"},
             {"screenshot a/b.png\n", "t:1: expected a plain file name"},
             {"screenshot ..\n", "t:1: expected a plain file name"},
             // Junk is shown escaped, never as raw bytes on the terminal.
             {"\x1b[2J\x01\xff\n", "t:1: unknown command \"\\x1b[2J\\x01\\xff\""},
             {"photos broken\n", "t:1: expected full, read-only or writable"},
             {"start Main\nwait 1\nphotos player\n", "t:3: \"photos player\" must come before the first frame"},
             {"expect photos -1\n", "t:1: bad whole number"},
             // expectations: their words are read by kind, each refusal its own line
             {"expect\n", "t:1: expectation missing\n"},
             {"until within 2\n", "t:1: expectation missing\n"},
             {"expect wobble Box\n", "t:1: unknown expectation \"wobble\"\n"},
             {"expect quit now\n", "t:1: wrong number of words for \"quit\"\n"},
             {"expect scale Box 1 1 1 0.1 2\n", "t:1: wrong number of words for \"scale\"\n"},
             {"expect position Box 1\n", "t:1: wrong number of words for \"position\"\n"},
             {"until position Box 1 y within 2\n", "t:1: bad number \"y\"\n"},
             {"until scene Main within soon\n", "t:1: bad number \"soon\"\n"},
             {"expect alpha Box 0.5 2000000\n", "t:1: bad number \"2000000\"\n"},
             {"expect button Btn on\n", "t:1: expected enabled or disabled\n"},
             {"expect ad banner\n", "t:1: expected interstitial, rewarded or none\n"},
             {"expect banner Small up\n", "t:1: expected shown or hidden\n"},
             {"restart Main Other\n", "t:1: wrong number of words for \"restart\""},
             // a language is a name as a system states one, never a path
             {"language ../../de\n", "t:1: bad language \"../../de\""},
             {"language de fr\n", "t:1: wrong number of words for \"language\""},
             {"start Main\nwait 1\nlanguage de\n", "t:3: \"language\" must come before the first frame"},
             // A game value no field can hold is a bad number, not an expectation that failed.
             {"game LevelValue 1e30\n", "t:1: bad number \"1e30\""},
             {"game LevelValue 3000000000\n", "t:1: bad number \"3000000000\""},
             {"game Position 1,2,1e30\n", "t:1: bad number \"1,2,1e30\""},
             {"game Position 1,2,9" + std::string(40, '0') + ".5\n", "t:1: bad number"},
         }) {
        Result r = run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    }
}

TEST(SessionScripts, AFolderOrAHugeFileIsNoScript) {
    testsupport::SceneFolder dir({{"Main", kScene}});
    fs::path folder = dir.path() / "folder.session", huge = dir.path() / "huge.session";
    fs::create_directory(folder);
    std::ofstream(huge) << std::string(17u << 20, '#');
    for (const auto& [path, why] : {std::pair{folder, "a folder"}, std::pair{huge, "far beyond"}}) {
        eng::SessionOptions opt;
        opt.script = path;
        opt.dataDir = dir.path();
        std::ostringstream out;
        EXPECT_EQ(eng::runSession(opt, out), 2) << path;
        EXPECT_NE(out.str().find(":0: cannot read the script: "), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(why), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("passed"), std::string::npos) << "nothing ran: " << out.str();
    }
}

TEST(SessionScripts, ScreenshotsGoIntoTheShotsFolderOrNowhere) {
    testsupport::SceneFolder dir({{"Main", kScene}});
    fs::path file = dir.path() / "t.session";
    std::ofstream(file) << "start Main\nscreenshot one.png\n";
    for (bool folder : {true, false}) {
        std::vector<fs::path> taken;
        eng::SessionOptions opt;
        opt.script = file;
        opt.dataDir = dir.path();
        if (folder) opt.shotsDir = dir.path() / "shots";
        else opt.shotsDir.reset();
        opt.screenshot = [&taken](eng::Engine&, const fs::path& p) {
            taken.push_back(p);
            return eng::ok();
        };
        std::ostringstream out;
        EXPECT_EQ(eng::runSession(opt, out), 0) << out.str();
        if (folder) EXPECT_EQ(taken, std::vector<fs::path>{dir.path() / "shots" / "one.png"});
        else EXPECT_TRUE(taken.empty()) << "no folder asked for: no picture anywhere";
    }
}

// A window that does not open (the video driver failing to start) once ended as "0 passed, 0 failed", exit 0.
TEST(SessionScripts, ASessionThatCannotStartIsAnErrorNotAPass) {
    testsupport::SceneFolder dir({{"Main", kScene}});
    fs::path file = dir.path() / "t.session";
    std::ofstream(file) << "start Main\nexpect exists Box\n";
    eng::SessionOptions opt;
    opt.script = file;
    opt.dataDir = dir.path();
    opt.window = true;
    opt.setupGame = [](eng::Engine&) { throw std::runtime_error("no display: x11,kmsdrm not available"); };
    bool presented = false;
    opt.present = [&](eng::Engine&) { return presented = true; };
    std::ostringstream out;
    EXPECT_EQ(eng::runSession(opt, out), 2);
    EXPECT_NE(out.str().find(":0: the session cannot start: no display: x11,kmsdrm not available"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("passed"), std::string::npos) << out.str();
    EXPECT_FALSE(presented);
}

TEST(SessionScripts, FailuresAreReportedAndCountedWithoutStoppingTheRun) {
    Result r = run("start Main\n"
                   "expect exists Box   # a comment\n"
                   "expect position Box 5 5\n"
                   "expect missing Nobody\n"
                   "expect scene Main\n"
                   "expect scene main\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("t:3: expected position Box 5 5, got 1 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("t:6: expected scene main, got scene Main\n"), std::string::npos)
        << "scene names compare exactly: " << r.out;
    EXPECT_NE(r.out.find("3 passed, 2 failed\n"), std::string::npos) << r.out;
    EXPECT_EQ(run("start Main\nexpect exists Box\n").status, 0);
}

TEST(SessionScripts, WaitUntilAndFpsCountFramesExactly) {
    // wait rounds the product to 9 decimals before ceil: 0.1 s at 30 fps is 3 frames, not 4.
    Result r = run("fps 30\nstart Main\nwait 0.1\nexpect game LevelValue 0\n");
    EXPECT_EQ(r.status, 0) << r.out;
    Result u = run("start Main\ngame LevelValue 3\nuntil scene Other within 0.5\n");
    EXPECT_EQ(u.status, 1);
    EXPECT_NE(u.out.find("within 0.5 s, got scene Main"), std::string::npos) << u.out;
}

TEST(SessionScripts, DragFollowsTheGrabOffsetAndPressesAvoidCoveredParts) {
    // Box's centre is under Cover: the drag presses at the first uncovered point of its 5 x 5 grid (bottom row),
    // and the box, keeping its offset, ends where the script says.
    Result r = run("start Main\n"
                   "drag Box -2 0 0.25\n"
                   "expect position Box -2 0\n"
                   "drag Free 4 2\n"
                   "expect position Free 4 2\n"
                   "press 6 3\nmove 0 0 0.1\nrelease\n"
                   "expect position Free 4 2\n");
    EXPECT_EQ(r.status, 0) << r.out;
    Result none = run("start Main\ntap Cover\n");
    EXPECT_EQ(none.status, 0) << "Cover has a collider and is uncovered: it can be tapped";
    Result bad = run("start Main\ntap Nobody\n");
    EXPECT_NE(bad.out.find("expected an active object \"Nobody\", got none"), std::string::npos) << bad.out;
}

// Fingers: each is a touch of its own; a second finger neither steals nor ends the first one's drag, and a finger
// resting elsewhere does not stop a tap.
TEST(SessionScripts, FingersAreTouchesOfTheirOwn) {
    Result r = run("start Main\n"
                   "finger 1 press -5 3\n"             // a palm on nothing
                   "drag Free 4 2\n"                   // finger 0 still drags
                   "expect position Free 4 2\n"
                   "press 4 2\n"                       // finger 0 holds Free
                   "finger 2 press 4.2 2.2\n"          // a second finger on it is ignored
                   "finger 2 move 0 0 0.2\n"
                   "finger 2 release\n"
                   "expect position Free 4 2\n"
                   "move 3 1 0.1\n"                    // finger 0 still has it
                   "expect position Free 3 1\n"
                   "release\n"
                   "finger 3 press 4 -2\n"             // a tap on the button by another finger, palm still down
                   "finger 3 release\n"
                   "wait 0.1\n"
                   "expect log \"Paused Fun Activate\"\n"
                   "finger 1 release\n");
    EXPECT_EQ(r.status, 0) << r.out;
}

// A player cannot touch what is off the screen: the line fails and nothing is pressed.
TEST(SessionScripts, PressesOffTheScreenFailTheirLine) {
    Result r = run("screen 960 720\n"
                   "start Main\n"
                   "tap 7 0\n"
                   "press 0 4\n"
                   "release\n"
                   "finger 4 press -6.5 0\n"
                   "expect position Free -3 -2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "t:3: expected a point on the screen, got screen point 1005 360 (world 7 0)\n"
                     "t:6: expected a point on the screen, got screen point -7.5 360 (world -6.5 0)\n"
                     "1 passed, 2 failed\n")
        << "4:3 shows 12.8 x 9.6: y 4 is on it, x 7 and -6.5 are not";
}

TEST(SessionScripts, LogExpectationsReadSinceThePreviousLogExpectation) {
    // The pause component logs a fixed line when its button is released.
    Result r = run("start Main\n"
                   "expect no-log \"Paused Fun Activate\"\n"
                   "tap Btn\n"
                   "wait 0.2\n"
                   "expect log \"Paused Fun Activate\"\n"
                   "expect log \"Paused Fun Activate\"\n"
                   "expect log-count \"Paused Fun\" 1\n"
                   "expect log-starts \"Paused\"\n"
                   "expect opened-count 0\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("t:6: expected log \"Paused Fun Activate\", got no such line"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("t:8: expected a log line starting \"Paused\""), std::string::npos)
        << "log-starts also reads only since the previous expect log: " << r.out;
    EXPECT_NE(r.out.find("4 passed, 2 failed"), std::string::npos) << r.out;
}

TEST(SessionScripts, ObjectExpectationsReadActiveObjectsOnly) {
    // Only `active` (and `missing`) see an inactive object; the rest read active objects, as a player sees them.
    Result r = run("start Main\n"
                   "expect active Hidden false\n"
                   "expect missing Hidden\n"
                   "expect position Hidden 2 3\n"
                   "expect rotation Hidden 0\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("t:4: expected an active object \"Hidden\", got none"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("t:5: expected an active object \"Hidden\", got none"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 passed, 2 failed"), std::string::npos) << r.out;
}

TEST(SessionScripts, DeviceSetUpAndExpectationsMayStandBeforeStart) {
    // Before `start`: the state before the first scene (no objects yet, preferences as set); after it, the scene.
    Result r = run("network off\n"
                   "pref ads 1\n"
                   "expect missing Box\n"
                   "expect pref ads 1\n"
                   "start Main\n"
                   "expect exists Box\n"
                   "expect scene Main\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("4 passed, 0 failed"), std::string::npos) << r.out;
}

TEST(SessionScripts, RestartKeepsStoredPreferencesAndNothingElse) {
    Result r = run("start Main\n"
                   "pref ads 7\n"
                   "drag Free 0 0\n"
                   "expect position Free 0 0\n"
                   "restart Other\n"
                   "expect scene Other\n"
                   "expect pref ads 7\n"
                   "expect photos 0\n"
                   "restart\n"
                   "expect scene Main\n"
                   "expect position Free -3 -2\n"
                   "expect pref ads 7\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("7 passed, 0 failed"), std::string::npos) << r.out;
}

TEST(SessionScripts, PhotosPlayerKeepsTheSessionsPhotosWithThePlayersAndLeavesThemThere) {
    std::string pattern = (fs::temp_directory_path() / "dollcake-player-XXXXXX").string();
    fs::path home = ::mkdtemp(pattern.data());
    eng::PhotoPlaces player{home / "Bilder" / "Doll Cake", home / ".cache" / "dollcake" / "thumbnails",
                            "doll-cake-"};
    // Two photos the player kept before (only their headers matter to the count).
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x05\0\0\0\x02\xd0\x08\x02\0\0\0\0\0\0\0", 33);
    fs::create_directories(player.folder);
    for (const char* name : {"doll-cake-2026-12-24-101503.png", "doll-cake-2026-12-25-101503-n1.png"})
        std::ofstream(player.folder / name, std::ios::binary) << header;
    auto withPlayer = [&](eng::SessionOptions& o) { o.playerPhotos = player; };
    // With the line the session sees them, also after a restart; without it, a folder of its own.
    Result r = run("photos player\nstart Main\nexpect photos 2\nrestart\nexpect photos 2\n", withPlayer);
    EXPECT_EQ(r.status, 0) << r.out;
    r = run("start Main\nexpect photos 0\n", withPlayer);
    EXPECT_EQ(r.status, 0) << r.out;
    // Either way the player's photos are still there when the session ends.
    EXPECT_EQ(std::distance(fs::directory_iterator(player.folder), fs::directory_iterator()), 2);
    // No player's folder to be had (no home): the line fails, and says why.
    r = run("photos player\nstart Main\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("t:1: expected the player's photo folder, got none (no home folder)"), std::string::npos) << r.out;
    fs::remove_all(home);
}
