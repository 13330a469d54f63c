// dollcake: play the game in a window, run a session script headless, or draw the art's contact sheet.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "game/config.h"
#include "platform/services/locale.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_app.h"
#include "platform/session/session.h"
#include "shell/Words.h"

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "usage: dollcake [--fullscreen]                 play in a window\n"
    "       dollcake --demo [--fullscreen]          watch the whole game play itself\n"
    "       dollcake --session FILE [--shots DIR] [--data DIR] [--window]\n"
    "                                               run a session script (headless unless --window)\n"
    "       dollcake --contact-sheet FILE.png       draw every sprite frame in a labelled grid\n"
    "       dollcake --version | --help\n";

// In play the log and the opened addresses keep only their last lines: a day-long session does not grow.
constexpr std::size_t kPlayLogLines = 4000;
constexpr std::size_t kPlayOpenedAddresses = 1000;

struct Args {
    bool fullscreen = false, demo = false, window = false, help = false, version = false;
    std::optional<fs::path> session, shots, data, contactSheet;
    std::string error;
};

Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        auto value = [&](std::optional<fs::path>& out) {
            if (i + 1 >= argc) a.error = s + " needs a value";
            else out = fs::path(argv[++i]);
        };
        if (s == "--fullscreen") a.fullscreen = true;
        else if (s == "--demo") a.demo = true;
        else if (s == "--window") a.window = true;
        else if (s == "--help" || s == "-h") a.help = true;
        else if (s == "--version") a.version = true;
        else if (s == "--session") value(a.session);
        else if (s == "--shots") value(a.shots);
        else if (s == "--data") value(a.data);
        else if (s == "--contact-sheet") value(a.contactSheet);
        else a.error = "unknown option " + s;
    }
    return a;
}

// The desktop knows the window by the desktop entry's name and shows the game's icon for it (the page has its own).
eng::sdl::WindowOptions windowOptions(bool fullscreen, bool openUrls) {
    eng::sdl::WindowOptions o{.fullscreen = fullscreen, .vsync = true, .openUrls = openUrls, .title = game::kAppName};
#ifndef __EMSCRIPTEN__
    o.icon = game::dataRoot() / "icon.svg";
#endif
    return o;
}

const char* kNoDisplay =
    "dollcake: no display found; run it under Xvfb (xvfb-run -s \"-screen 0 1280x720x24\" dollcake) or play a "
    "session script headless (dollcake --session FILE)";

int runSessionCommand(const Args& a, bool window, const fs::path& script, bool shotsHereByDefault) {
    auto pictures = eng::sdl::makePictureTaker();
    eng::SessionOptions opt;
    opt.pictures = pictures.get();
    opt.script = script;
    opt.engine = game::engineConfig();
    opt.playerPhotos = eng::FolderPhotoStore::playerPlaces(game::kAppName, game::kAppFolder, opt.engine.photoPrefix);
    opt.engine.quietLog = std::getenv("DOLLCAKE_VERBOSE") == nullptr;
    if (a.shots) opt.shotsDir = *a.shots;
    else if (!shotsHereByDefault) opt.shotsDir.reset();
    opt.dataDir = a.data;
    opt.window = window;
    opt.setupGame = [](eng::Engine& e) { game::install(e); };
    opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
    opt.screenshot = [](eng::Engine& e, const fs::path& png) -> eng::Result<> {
        return eng::sdl::screenshot(e, png);
    };
    std::unique_ptr<eng::sdl::Window> win;
    std::unique_ptr<eng::AudioBackend> audio;
    if (window) {
        if (!eng::sdl::hasDisplay()) {
            std::cerr << kNoDisplay << "\n";
            return 2;
        }
        opt.setupGame = [&win, &audio, &a](eng::Engine& e) {
            game::install(e);
            audio = eng::sdl::makeAudio(e.assets());
            e.setAudioBackend(audio.get());
            // A session only records the addresses it asks to open, and its script, not the window, touches the
            // game: a game at rest there is woken by no event. Its scenes come when its script's game asks, as
            // without a window, however fast the machine makes their art.
            eng::sdl::WindowOptions o = windowOptions(a.fullscreen, false);
            o.eventsWake = false;
            o.artBeforeScene = false;
            win = std::make_unique<eng::sdl::Window>(e, o);
            if (!win->ok()) throw std::runtime_error(win->error());
        };
        opt.present = [&win](eng::Engine&) { return win && win->ok() && win->pumpAndPresent(); };
        opt.screenshot = [](eng::Engine& e, const fs::path& png) -> eng::Result<> {
            return eng::sdl::screenshot(e, png, false);
        };
    }
#ifdef __EMSCRIPTEN__
    // The browser also draws each picture on the page's canvas, as the player sees the game there, for the page
    // to compare with the one in the file.
    if (!window)
        opt.screenshot = [&win](eng::Engine& e, const fs::path& png) -> eng::Result<> {
            auto shot = eng::sdl::screenshot(e, png);
            if (!win) {
                int w = e.camera().screenWidth(), h = e.camera().screenHeight();
                win = std::make_unique<eng::sdl::Window>(
                    e, eng::sdl::WindowOptions{.fullscreen = false, .vsync = false, .openUrls = false, .artBeforeScene = false});
                e.camera().setScreen(w, h);
            }
            win->keepCanvasPicture(png.filename().string());
            return shot;
        };
#endif
    return eng::runSession(opt, std::cout);
}

// One game being played: the engine, its sound and its window, and the frame every host runs.
struct Player {
    explicit Player(const eng::EngineConfig& cfg) : engine(cfg) {}
    eng::Engine engine;
    std::unique_ptr<eng::PictureTaker> pictures;
    std::unique_ptr<eng::FolderPhotoStore> photos;
    std::unique_ptr<eng::AudioBackend> audio;
    eng::sdl::HeldAudio* held = nullptr;  // the browser: sound waits for the first frame
    std::unique_ptr<eng::sdl::Window> window;
    double last = 0;

    // False once the window was closed or the game asked to quit.
    bool frame() {
        double now = window->realSeconds();
        // A stall (a slow load, a window drag, a hidden tab) must not skip steps of the game: cap each frame's delta.
        constexpr double kMaxDelta = 1.0 / 20.0;
        double dt = std::min(std::max(now - last, 0.0), kMaxDelta);
        last = now;
        engine.tick(dt);
        bool on = !engine.quitRequested() && window->pumpAndPresent();
        if (held && held->held() && window->shown()) held->release();
        return on;
    }
};

int play(const Args& a) {
    if (!eng::sdl::hasDisplay()) {
        std::cerr << kNoDisplay << "\n";
        return 1;
    }
    eng::Log::setLimit(kPlayLogLines);
    eng::EngineConfig cfg = game::engineConfig();
    cfg.prefsFile = eng::Prefs::playerFile(game::kAppFolder);
    if (!cfg.prefsFile)
        std::cerr << "dollcake: no home folder (HOME is not set): settings are kept for this run only\n";
    cfg.seed = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    cfg.languages = eng::systemLanguages();
    auto p = std::make_unique<Player>(cfg);
    if (p->engine.artMissing()) {
        std::cerr << "dollcake: the game's pictures are missing (looked in "
                  << p->engine.assets().roots().front().string() << "); reinstall the game\n";
        return 1;
    }
    p->engine.urls().setLimit(kPlayOpenedAddresses);
    p->pictures = eng::sdl::makePictureTaker();
    if (auto places = eng::FolderPhotoStore::playerPlaces(game::kAppName, game::kAppFolder, cfg.photoPrefix)) {
        p->photos = std::make_unique<eng::FolderPhotoStore>(
            *places, [taker = p->pictures.get()](const fs::path& png) { return taker->thumbnail(png); });
    } else {
        eng::Log::error("photos are not kept: no home folder");
    }
    p->engine.setPictureTaker(p->pictures.get());
    p->engine.setPhotoStore(p->photos.get());
    game::install(p->engine);
#ifdef __EMSCRIPTEN__
    // The splash's jingle would be decoded before its art is even asked of the page, and the page's sound device
    // made before the first frame.
    auto held = std::make_unique<eng::sdl::HeldAudio>([pl = p.get()] { return eng::sdl::makeAudio(pl->engine.assets()); });
    p->held = held.get();
    p->audio = std::move(held);
#else
    p->audio = eng::sdl::makeAudio(p->engine.assets());
#endif
    p->engine.setAudioBackend(p->audio.get());
    // The first scene opens before the window, so its art is rasterised while the window is made.
    if (p->engine.buildList().empty() || !p->engine.loadSceneNow(p->engine.buildList()[0])) {
        std::cerr << "dollcake: the first scene could not be opened\n";
        return 1;
    }
    p->window = std::make_unique<eng::sdl::Window>(p->engine, windowOptions(a.fullscreen, true));
    if (!p->window->ok()) {
        std::cerr << "dollcake: " << p->window->error() << "\n";
        return 1;
    }
    p->last = p->window->realSeconds();
#ifdef __EMSCRIPTEN__
    // The browser drives the frame: once per displayed frame it calls ours. The game lives as long as the page.
    EM_ASM({ Module.player = $0; }, p.get());
    emscripten_set_main_loop_arg(
        [](void* player) {
            if (!static_cast<Player*>(player)->frame()) {
                emscripten_cancel_main_loop();
                // Nothing of the game may be asked from now on (web/pre.js, the tests).
                EM_ASM({
                    Module.player = 0;
                    if (Module.onQuit) Module.onQuit();
                });
            }
        },
        p.release(), 0, true);
#else
    while (p->frame()) {
    }
#endif
    return 0;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page may ask of the game it plays (Module.player): the scene, and where an object is on the canvas in
// drawable pixels (NaN when there is no active object of that name), and the presses it was fed. The browser test
// reads these.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* dollcake_scene(void* player) {
    return static_cast<Player*>(player)->engine.currentSceneName().c_str();
}
// Presses the game was fed: by fingers (touch 1) or the mouse (touch 0).
EMSCRIPTEN_KEEPALIVE double dollcake_presses(void* player, int touch) {
    return double(static_cast<Player*>(player)->engine.presses(touch != 0));
}
// Whether the sound of the object of that name is heard (on a mixer channel, or streaming): 1 or 0; -1 when there
// is no such sound or no mixer.
EMSCRIPTEN_KEEPALIVE int dollcake_sounding(void* player, const char* name) {
    Player& p = *static_cast<Player*>(player);
    eng::Object* o = p.engine.find(name);
    auto* mixer = p.held ? dynamic_cast<eng::sdl::MixerAudio*>(p.held->inner()) : nullptr;
    if (!o || !o->audio() || !mixer) return -1;
    return mixer->channelOf(o->audio()) >= 0 || mixer->streaming(o->audio()) ? 1 : 0;
}
// The language of the grown-ups' words ("en", "de" ...), as the game chose it from the page's languages.
EMSCRIPTEN_KEEPALIVE const char* dollcake_language(void* player) {
    return shell::language(static_cast<Player*>(player)->engine).data();
}
// The page is hidden or seen again (web/pre.js): the game's clock stands still meanwhile.
EMSCRIPTEN_KEEPALIVE void dollcake_hidden(void* player, int hidden) {
    static_cast<Player*>(player)->window->setHidden(hidden != 0);
}
// Game time in seconds, and whether the game holds its sound (in the background, under a full-screen ad).
EMSCRIPTEN_KEEPALIVE double dollcake_time(void* player) { return static_cast<Player*>(player)->engine.time(); }
EMSCRIPTEN_KEEPALIVE int dollcake_quiet(void* player) { return static_cast<Player*>(player)->engine.audioHeld() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double dollcake_object_screen(void* player, const char* name, int axis) {
    eng::Engine& e = static_cast<Player*>(player)->engine;
    eng::Object* o = e.find(name);
    if (!o) return std::nan("");
    eng::Vec2 px = e.camera().worldToScreen(o->position());
    return axis == 0 ? px.x : px.y;
}
}
#endif

int main(int argc, char** argv) {
    eng::sdl::tuneAllocator();
    eng::sdl::setWindowClass(game::kAppId);
    Args a = parse(argc, argv);
    if (!a.error.empty()) {
        std::cerr << "dollcake: " << a.error << "\n" << kUsage;
        return 2;
    }
    if (a.help) {
        std::cout << "Doll Cake " << DOLLCAKE_VERSION << ": make a doll cake step by step.\n" << kUsage;
        return 0;
    }
    if (a.version) {
        std::cout << "dollcake " << DOLLCAKE_VERSION << "\n";
        return 0;
    }
    if (a.contactSheet) {
        if (auto sheet = eng::sdl::contactSheet(game::engineConfig().assetRoots, *a.contactSheet); !sheet) {
            std::cerr << "dollcake: " << sheet.error() << "\n";
            return 1;
        }
        return 0;
    }
    if (a.session) return runSessionCommand(a, a.window, *a.session, true);
    // The demo only shows the game: it takes its session's pictures only into a folder that was asked for.
    if (a.demo) return runSessionCommand(a, true, game::dataRoot() / "sessions" / "full-playthrough.session",
                                         false);
    return play(a);
}
