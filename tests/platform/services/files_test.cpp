// Files that are not what they seem: a folder, a pipe or a link to an endless device where the game expects a
// file. Every reader refuses them in one line, and none waits for a pipe or reads a device.
#include <gtest/gtest.h>
#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "game/config.h"
#include "platform/services/files.h"
#include "platform/session/session.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/render.h"
#include "platform/sdl/text.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("dollcake-files-" + std::to_string(::getpid()));
    TempDir() { fs::remove_all(dir); fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
};

// What may stand where a file should be.
enum class Thing { folder, pipe, endless };
const char* nameOf(Thing t) { return t == Thing::folder ? "a folder" : t == Thing::pipe ? "a pipe" : "a link to /dev/zero"; }

void plant(Thing t, const fs::path& where) {
    fs::remove_all(where);
    if (t == Thing::folder) fs::create_directory(where);
    if (t == Thing::pipe) ASSERT_EQ(::mkfifo(where.c_str(), 0600), 0);
    if (t == Thing::endless) fs::create_symlink("/dev/zero", where);
}

// Runs `read` and gives up after a while: a reader stuck on a pipe is let go (a writer opens and closes it) and
// reported, instead of hanging the test run.
template <class F> auto withinSeconds(F read, const fs::path& pipe) {
    auto f = std::async(std::launch::async, read);
    if (f.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "still reading " << pipe << " after 5 s";
        for (const char* ext : {"", ".svg", ".png", ".ogg", ".ttf"})
            if (int fd = ::open((pipe.string() + ext).c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    }
    return f.get();
}

}  // namespace

TEST(Files, TheReaderTakesRegularFilesWithinTheirLimitOnly) {
    TempDir d;
    const fs::path good = d.dir / "good.txt", link = d.dir / "link.txt", big = d.dir / "big.txt";
    std::ofstream(good) << "hello";
    fs::create_symlink(good, link);
    { std::ofstream(big) << ""; }
    fs::resize_file(big, 1001);  // sparse: only its size is ever looked at
    struct Case { fs::path file; std::optional<std::string> text; std::string why; };
    const fs::path folder = d.dir / "folder", pipe = d.dir / "pipe", zero = d.dir / "zero";
    plant(Thing::folder, folder);
    plant(Thing::pipe, pipe);
    plant(Thing::endless, zero);
    const std::vector<Case> cases = {
        {good, "hello", ""},
        {link, "hello", ""},  // a link to a regular file reads as that file
        {d.dir / "missing.txt", std::nullopt, "no such file"},
        {folder, std::nullopt, "a folder, not a file"},
        {pipe, std::nullopt, "not a regular file (a pipe)"},
        {zero, std::nullopt, "not a regular file (a device)"},
        {big, std::nullopt, "far beyond any real one"},
    };
    for (const auto& c : cases) {
        auto got = withinSeconds([&] { return eng::readFileSafely(c.file, 1000); }, pipe);
        EXPECT_EQ(got.ok() ? std::optional<std::string>(*got) : std::nullopt, c.text) << c.file;
        if (!c.text) EXPECT_NE(got.error().find(c.why), std::string::npos) << c.file << ": " << got.error();
    }
    // A part of a file, as the headers of a sound or a picture are read.
    auto f = eng::ReadableFile::open(good, 1000);
    ASSERT_TRUE(f);
    char part[3];
    ASSERT_TRUE(f->readAt(1, part, 3));
    EXPECT_EQ(std::string(part, 3), "ell");
    auto past = f->readAt(3, part, 3);
    EXPECT_FALSE(past) << "past the end";
    EXPECT_NE(past.error().find("cut short"), std::string::npos) << past.error();
}

// Each kind of file the game reads, with a folder, a pipe and a link to an endless device in its place: refused
// at once, in one line where the game logs it, and the game goes on.
TEST(Files, EveryReaderRefusesWhatIsNotAFile) {
    ASSERT_EQ(SDL_Init(0), 0);
    TempDir d;
    struct Reader { const char* what; std::function<bool(const fs::path&)> refused; };
    const std::vector<Reader> readers = {
        {"stored preferences", [&](const fs::path& f) {
             eng::Log::clear();
             eng::Prefs p(f, game::kPrefsHeader);
             return p.all().empty() && testsupport::loggedCount("stored preferences unreadable, starting empty: ") == 1;
         }},
        {"art (SVG)", [](const fs::path& f) {
             auto s = eng::sdl::rasteriseSvg(f.string() + ".svg", 64, 64, true);
             if (s) SDL_FreeSurface(*s);
             return !s && !s.error().empty();
         }},
        {"art (PNG)", [](const fs::path& f) {
             auto s = eng::sdl::rasteriseSvg(f.string() + ".png", 64, 64, true);
             if (s) SDL_FreeSurface(*s);
             return !s && !s.error().empty();
         }},
        {"art's size", [](const fs::path& f) { return !eng::readSvgSize(f.string() + ".svg"); }},
        {"sound clip", [](const fs::path& f) {
             auto c = eng::sdl::Clip::decode(f.string() + ".ogg");
             return !c && !c.error().empty();
         }},
        {"music", [](const fs::path& f) {
             auto m = eng::sdl::MusicStream::open(f.string() + ".ogg");
             return !m && !m.error().empty();
         }},
        {"sound's length", [](const fs::path& f) { return !eng::readOggLength(f.string() + ".ogg"); }},
        {"font", [](const fs::path& f) {
             auto font = eng::sdl::Font::open(f.string() + ".ttf");
             return !font && !font.error().empty();
         }},
    };
    for (const auto& r : readers)
        for (Thing t : {Thing::folder, Thing::pipe, Thing::endless}) {
            const fs::path f = d.dir / "thing";
            for (const char* ext : {"", ".svg", ".png", ".ogg", ".ttf"}) plant(t, f.string() + ext);
            EXPECT_TRUE(withinSeconds([&] { return r.refused(f); }, f)) << r.what << ": " << nameOf(t);
        }
}

// The scene folder: build.json, the scenes, and the frames a scene names (read ahead for a window).
TEST(Files, SceneDataThatIsNotAFileIsRefusedInOneLine) {
    for (Thing t : {Thing::folder, Thing::pipe, Thing::endless}) {
        testsupport::SceneFolder dir({{"Main", R"({"objects": [{"name": "A"}]})"}, {"Next", "{}"}});
        plant(t, dir.path() / "Next.json");
        eng::Log::clear();
        auto loaded = withinSeconds([&] {
            testsupport::TestEngine e(dir.path(), 60, false);
            const bool framesEmpty = e->framesNamedBy("Next").empty();
            return std::pair{framesEmpty, e->loadSceneNow("Next")};
        }, dir.path() / "Next.json");
        EXPECT_TRUE(loaded.first) << nameOf(t);
        EXPECT_FALSE(loaded.second) << nameOf(t);
        EXPECT_EQ(testsupport::loggedCount("scene not entered: "), 1) << nameOf(t);

        plant(t, dir.path() / "build.json");
        eng::Log::clear();
        const bool empty = withinSeconds([&] {
            testsupport::TestEngine e(dir.path(), 60, false);
            return e->buildList().empty();
        }, dir.path() / "build.json");
        EXPECT_TRUE(empty) << nameOf(t);
        ASSERT_EQ(eng::Log::errors().size(), 1u) << nameOf(t);
        EXPECT_EQ(eng::Log::errors()[0].rfind("no build list: " + (dir.path() / "build.json").string() + ": ", 0), 0u)
            << eng::Log::errors()[0];
    }
}

TEST(Files, ASessionScriptThatIsAPipeIsNoScript) {
    TempDir d;
    const fs::path pipe = d.dir / "pipe.session";
    plant(Thing::pipe, pipe);
    std::ostringstream out;
    const int status = withinSeconds([&] {
        eng::SessionOptions opt;
        opt.script = pipe;
        return eng::runSession(opt, out);
    }, pipe);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.str().find("cannot read the script: not a regular file (a pipe)"), std::string::npos) << out.str();
}
