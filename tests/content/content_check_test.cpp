// Content check: every scene of the build list loads; every object the code looks up is there with the part it
// needs; every frame, clip and sound a scene names exists; every sprite file rasterises; every button's message
// reaches a method of its target.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "game/config.h"
#include "game/install.h"
#include "platform/engine/engine.h"
#include "platform/sdl/sdl_app.h"
#include "platform/session/session.h"
#include "scenes/Pouring.h"
#include "platform/sdl/render.h"
#include "scenes/SceneSeven.h"
#include "shell/FakeLoadingScript.h"
#include "state/GameManager.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

// Each part is one bit, so needs can be combined with |: sprite | collider is 3. any has no bit
// set, which means the object only has to exist.
enum Need : unsigned { any = 0, sprite = 1, collider = 2, audio = 4, particles = 8, animator = 16, button = 32 };

// One object to look for in a scene; needs holds Need bits joined with |.
struct Expected {
    std::string name;
    unsigned needs;
};

// The names the game's code looks up, scene by scene, with the part it uses on each.
const std::map<std::string, std::vector<Expected>>& lookups() {
    // Built by the lambda on the first call and kept for the whole run, so the returned reference
    // and iterators into the map stay valid.
    static const std::map<std::string, std::vector<Expected>> t = [] {
        std::map<std::string, std::vector<Expected>> m;
        // Appends to the scene's list instead of replacing it, so a scene can be described by
        // several calls, one for each mix of parts.
        auto add = [&](const std::string& scene, std::initializer_list<const char*> names, unsigned needs) {
            for (const char* n : names) m[scene].push_back({n, needs});
        };
        // auto makes this a std::initializer_list<const char*>, the type add takes, so the one
        // list can be passed for each scene that has the pause menu.
        const auto pause = {"P_Bg", "Paused_Menu", "P_Resume_X"};
        add("Splash", {"DP"}, sprite);
        add("Splash", {"Bg_Sound1", "Bg_Sound2"}, audio);
        add("Splash", {"AdManager"}, any);
        add("MainMenu", {"Play", "more"}, button);
        add("MainMenu", {"ExitDialog"}, any);
        add("MainMenu", {"Click_S"}, audio);
        for (const char* s : {"LoadingScreen", "LoadingScreen0"}) add(s, {"hey", "loading_text", "BabyFace"}, sprite);
        add("Loading", {"DP"}, sprite);

        add("Scene1", {"Scene_1"}, any);
        // The ingredients come from the scenes' tables: a new row is checked without a line here.
        auto addRows = [&](const std::string& scene, const scenes::Table& table) {
            // The name is copied into a string of its own, and each row is held to both a sprite
            // and a collider. A pour added to a table without a matching object in its scene
            // therefore fails the load test.
            for (const auto& row : table.rows) m[scene].push_back({std::string(row.name), sprite | collider});
        };
        addRows("Scene1", scenes::sceneOnePours());
        add("Scene1", {"mixer", "Spoon"}, sprite | collider);
        add("Scene1", {"Water_Bottle", "cream_B", "Bowl"}, sprite | animator);
        add("Scene1", {"milk_Cap", "butter3", "butter2", "B_Water", "B_milk", "B_Vanilla", "B_flour", "B_cream",
                       "B_egg1", "B_egg", "B_baking"}, sprite);
        add("Scene1", {"milk_S", "Flour_S", "salt_S", "Egg_S", "Particle_S", "Mixing", "Blender_S", "Click_S"}, audio);
        add("Scene1", {"milk_P", "Vanilla_P", "Flour_P", "cream_P", "Baking_P", "sugar_P", "salt_P", "Particle1",
                       "Particle_Star3", "Particle_Star4", "Bubble_particle", "Particle_Star", "Particle_Star1"},
            particles);
        add("Scene1", {"Next_Btn"}, button);
        add("Scene1", pause, any);

        add("Scene2", {"Scene_2", "mixing", "handle", "indicator", "indicator1", "indicator2"}, any);
        add("Scene2", {"Bowl", "mold"}, collider);
        add("Scene2", {"B_mixing", "After_bake", "oven"}, sprite);
        add("Scene2", {"open_btn", "Next_Btn"}, button);
        add("Scene2", {"mixing_P", "Particle_Star", "Oven_particle", "Particle_Star3", "Particle_Star4"}, particles);
        add("Scene2", {"cream_S", "Particle_Sound", "Click_S", "oven_open", "Timer_S", "welldone_S"}, audio);
        add("Scene2", pause, any);

        add("Scene3", {"Scene_3", "Fruit", "cream"}, any);
        addRows("Scene3", scenes::sceneThreePours());
        add("Scene3", {"mixer"}, sprite | collider);
        add("Scene3", {"Water_Bottle", "Vanilla", "cream_B", "final_layer"}, sprite | animator);
        add("Scene3", {"milk_Cap", "butter3", "butter2", "Bowl", "B_Water", "B_milk", "B_Vanilla", "B_cream", "B_fruit"},
            sprite);
        add("Scene3", {"milk_S", "Flour_S", "salt_S", "Particle_Sound", "Click_S", "Mixing_S", "welldone_S",
                       "Blender_S"}, audio);
        add("Scene3", {"milk_P", "Vanilla_P", "cream_P", "salt_P", "sugar_P", "Particle1", "Particle_Star3",
                       "Particle_Star4", "Particle_Star", "Bubble_particle"}, particles);
        add("Scene3", {"Next_Btn"}, button);
        add("Scene3", pause, any);

        add("Scene4", {"Bowl", "indicator"}, any);
        add("Scene4", {"cream", "color", "cake_color"}, sprite);
        add("Scene4", {"Spoon"}, collider);
        add("Scene4", {"Particle_Star", "Particle_Star3", "Particle_Star4"}, particles);
        add("Scene4", {"Particle_Sound", "Click_S"}, audio);
        add("Scene4", {"Next_Btn"}, button);
        add("Scene4", pause, any);

        for (const char* s : {"Scene5", "Scene6"}) {
            add(s, {"Cake", "Doll"}, sprite);
            add(s, {"Particle_Star"}, particles);
            add(s, {"Particle_Sound", "Click_S"}, audio);
            add(s, {"Next_Btn"}, button);
            add(s, pause, any);
        }
        // Added on top of what the loop above gave Scene6; Scene5 has no such entry.
        add("Scene6", {"Skirt"}, sprite);

        add("Scene7", {"Doll", "Skirt"}, sprite);
        add("Scene7", {"Text", "Eat_Btn", "Home_Btn", "Replay_Btn", "RateUs_Btn"}, button);
        add("Scene7", {"Bg"}, collider);
        add("Scene7", {"DepthMask", "Mask"}, any);
        add("Scene7", {"Particle_Star"}, particles);
        add("Scene7", {"Eatingsound", "Click_S"}, audio);
        return m;
    }();
    return t;
}

// Returns the missing parts as words, each with a leading space, so the text can follow "has no"
// directly. With needs = sprite | collider (3) and an object that has only a sprite, the result is
// " collider"; with nothing missing it is empty.
std::string missingParts(const eng::Object& o, unsigned needs) {
    std::string out;
    if ((needs & sprite) && !o.sprite()) out += " sprite";
    if ((needs & collider) && !o.collider()) out += " collider";
    if ((needs & audio) && !o.audio()) out += " audio source";
    if ((needs & particles) && !o.particles()) out += " particle system";
    if ((needs & animator) && !o.animator()) out += " frame animator";
    if ((needs & button) && !o.getByType("SceneButton")) out += " scene button";
    return out;
}

// One behaviour listing the name is enough. Only the name is compared, so a match says nothing
// about the argument the method takes.
bool listsMethod(const eng::Object& target, const std::string& method) {
    for (auto& b : target.behaviours())
        for (auto& m : b->messages())
            if (m.name == method) return true;
    return false;
}

}  // namespace

TEST(Content, EverySceneLoadsWithWhatItsCodeLooksUp) {
    testsupport::TestEngine t;
    // With an empty build list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(t->buildList().empty());
    for (const auto& scene : t->buildList()) {
        // The log is shared, so it is emptied before each scene; otherwise an error from one scene
        // would be reported again under the next.
        eng::Log::clear();
        ASSERT_TRUE(t.open(scene)) << scene << ": " << (t->lastLoadError() ? t->lastLoadError()->what() : "");
        for (auto& line : eng::Log::errors()) ADD_FAILURE() << scene << " reported while loading: " << line;
        auto it = lookups().find(scene);
        // A scene without an entry in lookups() is still checked for loading without errors, but
        // for no objects.
        if (it == lookups().end()) continue;
        for (const auto& e : it->second) {
            // The lookup also finds inactive objects, which matters for dialogs and overlays that
            // are hidden when their scene opens. No frame has run yet, so the objects must come
            // from opening the scene itself.
            eng::Object* o = t->findAny(e.name);
            // Recorded without leaving the test, so a single run names each missing object in each
            // scene.
            if (!o) {
                ADD_FAILURE() << scene << ": no object \"" << e.name << "\"";
                continue;
            }
            std::string miss = missingParts(*o, e.needs);
            if (!miss.empty()) ADD_FAILURE() << scene << ": \"" << e.name << "\" has no" << miss;
        }
    }
}

// The loading screen's fake-load overlay picks its background as it opens: until then it names none, so a window
// makes no screen-sized picture for an overlay the player does not see.
TEST(Content, TheLoadingScreensHiddenOverlayNamesNoBackgroundUntilItOpens) {
    testsupport::TestEngine t;
    ASSERT_TRUE(t.open("LoadingScreen"));
    eng::Object* bg = t->findAny("FakeLoading_Bg");
    ASSERT_TRUE(bg && bg->sprite());
    // The overlay has to start hidden, or the check on the frame list below would not be about a
    // hidden overlay at all.
    ASSERT_FALSE(bg->activeInHierarchy());
    // Compares collections and not single frames: before the overlay opens, the renderer's list
    // for the scene may hold nothing from the collection its background uses.
    for (const auto& [collection, frame] : eng::sdl::FrameRenderer::sceneFrames(t.e()))
        EXPECT_NE(collection, bg->sprite()->collection) << frame << " made for the hidden overlay";
    shell::FakeLoadingScript::LoadScene("");
    // The result is looked at one frame after the call. The pointer to the background is used
    // again, since the overlay opens within the scene already loaded.
    t.step();
    EXPECT_TRUE(bg->activeInHierarchy());
    EXPECT_TRUE(t->assets().hasFrame(bg->sprite()->collection, bg->sprite()->frame)) << "\"" << bg->sprite()->frame << "\"";
}

TEST(Content, FramesClipsSoundsAndButtonMessagesExist) {
    testsupport::TestEngine t;
    for (const auto& scene : t->buildList()) {
        ASSERT_TRUE(t.open(scene)) << scene;
        for (eng::Object* o : t->allObjects()) {
            const std::string where = scene + ": \"" + o->name() + "\"";
            // An empty frame name is allowed, because some sprites get their frame only at run
            // time, as the loading overlay's background does.
            if (auto* s = o->sprite(); s && !s->frame.empty())
                EXPECT_TRUE(t->assets().hasFrame(s->collection, s->frame)) << where << " frame " << s->frame;
            // Clips hold frame names only; the collection comes from the object's own sprite. That
            // is why an animator needs a sprite, and why the frame check tests for one again: the
            // expectation before it does not stop the test.
            if (auto* a = o->animator()) {
                EXPECT_TRUE(o->sprite()) << where << " animates without a sprite";
                for (auto& [name, clip] : a->clips)
                    for (auto& f : clip.frames)
                        EXPECT_TRUE(o->sprite() && t->assets().hasFrame(o->sprite()->collection, f))
                            << where << " clip " << name << " frame " << f;
            }
            if (auto* au = o->audio(); au && !au->clip.empty())
                EXPECT_TRUE(t->assets().hasSound(au->clip)) << where << " sound " << au->clip;
            // Unlike sprites and sounds, a particle system gets no exception for an empty frame
            // name.
            if (auto* p = o->particles())
                EXPECT_TRUE(t->assets().hasFrame(p->settings.collection, p->settings.frame))
                    << where << " particle frame " << p->settings.frame;
            if (auto* b = o->getByType("SceneButton")) {
                // The button is found by its type name and read through its field list, as text by
                // field name, so the check needs no SceneButton header.
                std::map<std::string, std::string> f;
                for (auto& fe : b->fields()) f[std::string(fe.name)] = fe.get(*b);
                for (const char* key : {"ActionUp", "ActionDown"}) {
                    // A field the button does not list would be added here as empty text and
                    // skipped like an unset message. The reference stays good when
                    // f["targetObject"] is read later, since a std::map does not move its elements
                    // on insertion.
                    const std::string& msg = f[key];
                    if (msg.empty()) continue;
                    eng::Object* target = t->findAny(f["targetObject"]);
                    // Fatal, because the next check dereferences target. The first message without
                    // a target therefore ends the whole test, while a missing method is recorded
                    // and the scan goes on.
                    ASSERT_TRUE(target) << where << " sends " << msg << " to no object (" << f["targetObject"] << ")";
                    EXPECT_TRUE(listsMethod(*target, msg))
                        << where << " sends " << msg << " to \"" << target->name() << "\", which has no such method";
                }
            }
        }
    }
}

TEST(Content, EverySpriteFrameRasterises) {
    // IMG_Init returns a set of flags that may include other formats, so the PNG bit is masked out
    // before it is compared.
    ASSERT_EQ(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, IMG_INIT_PNG);
    testsupport::TestEngine t;
    int count = 0;
    for (const auto& coll : t->assets().collections())
        for (const auto& frame : t->assets().frames(coll)) {
            auto path = t->assets().framePath(coll, frame);
            ASSERT_TRUE(path);
            eng::Vec2 size = t->assets().frameSize(coll, frame);
            EXPECT_GT(size.x, 0) << coll << "/" << frame << " has no width";
            EXPECT_GT(size.y, 0) << coll << "/" << frame << " has no height";
            SDL_RWops* rw = SDL_RWFromFile(path->c_str(), "rb");
            ASSERT_TRUE(rw) << *path;
            SDL_Surface* s = IMG_LoadSVG_RW(rw);
            // IMG_LoadSVG_RW leaves the stream open, so it is closed here whether or not the
            // picture loaded.
            SDL_RWclose(rw);
            EXPECT_TRUE(s) << coll << "/" << frame << ": " << IMG_GetError();
            // The surface belongs to the caller and is freed in each pass, so the pictures do not
            // pile up in memory over the run.
            if (s) SDL_FreeSurface(s);
            ++count;
        }
    // Guards against an empty asset list, with which the loops would pass without rasterising a
    // frame.
    EXPECT_GT(count, 0);
}

// No two controls share a spot: on every screen shape, the parts of the buttons' touch areas that a finger can reach
// (on stage) never overlap, in each scene as it opens, a few seconds on, and (Scene Seven) with the end buttons in.
TEST(Content, NoTwoButtonsShareASpot) {
    struct Rect { float x0, y0, x1, y1; };
    // Gives the part of a button's collider a finger can reach, as an upright box in world units,
    // or nothing when there is no such part: no collider, one switched off, a scale of 0, or a
    // place wholly off stage.
    auto touchArea = [](const eng::Engine& e, const eng::Object& o) -> std::optional<Rect> {
        const eng::BoxCollider* c = o.collider();
        eng::Vec3 ws = o.worldScale();
        if (!c || !c->enabled || ws.x == 0 || ws.y == 0) return std::nullopt;
        // Starts inside out, so the first corner replaces all four values.
        Rect r{1e9f, 1e9f, -1e9f, -1e9f};
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f}) {
                // Each corner goes through localToWorld, so the scale, turn and place of the
                // object and its parents count. For a turned button the result is the upright box
                // around it, which is larger than the button itself.
                eng::Vec3 p = o.localToWorld({c->center.x + sx * c->size.x, c->center.y + sy * c->size.y, 0});
                r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
            }
        // What a finger can reach: the screen, and on it only the design area.
        eng::Vec2 seen = e.camera().visibleSize();
        // The smaller of screen and design area wins on each axis. On a screen that shows more
        // width than the design, the strip beyond kDesignWidth is cut off; on one that shows less,
        // the screen edge is the limit.
        float hw = std::min(seen.x, eng::Camera::kDesignWidth) / 2;
        float hh = std::min(seen.y, eng::Camera::kDesignHeight) / 2;
        r = {std::max(r.x0, -hw), std::max(r.y0, -hh), std::min(r.x1, hw), std::min(r.y1, hh)};
        // Clipping an area that lies wholly outside leaves its edges crossed or equal, so a button
        // waiting off stage cannot clash with one on it.
        if (r.x0 >= r.x1 || r.y0 >= r.y1) return std::nullopt;
        return r;
    };
    auto check = [&](testsupport::TestEngine& t, const std::string& when) {
        std::vector<std::pair<eng::Object*, Rect>> buttons;
        for (eng::Object* o : t->allObjects())
            if (auto* b = o->getByType("SceneButton"); b && b->enabled() && o->activeInHierarchy())
                if (auto r = touchArea(t.e(), *o)) buttons.push_back({o, *r});
        // j starts after i, so each pair is compared once and no button with itself.
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const Rect& a = buttons[i].second;
                const Rect& b = buttons[j].second;
                // The comparisons are strict, so buttons that only touch may stand side by side: x
                // from 0 to 2 and x from 2 to 4 fail at 2 < 2 and do not overlap.
                bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                EXPECT_FALSE(overlap) << when << ": \"" << buttons[i].first->name() << "\" (y " << a.y0 << " to "
                                      << a.y1 << ") and \"" << buttons[j].first->name() << "\" (y " << b.y0 << " to "
                                      << b.y1 << ") share a spot";
            }
    };
    struct Shape { const char* what; int w, h; };
    for (Shape sh : {Shape{"16:9", 1280, 720}, Shape{"20:9", 2400, 1080}, Shape{"21:9", 2520, 1080},
                     Shape{"4:3", 2048, 1536}, Shape{"portrait", 1080, 1920}}) {
        testsupport::TestEngine t;
        // The screen is set before the first scene opens, so each scene is opened and checked in
        // this shape from its first frame. A new engine for each shape keeps the shapes apart.
        t->camera().setScreen(sh.w, sh.h);
        for (const auto& scene : t->buildList()) {
            ASSERT_TRUE(t.open(scene)) << scene;
            const std::string where = std::string(sh.what) + ", " + scene;
            check(t, where + " as it opens");
            t.seconds(5);
            check(t, where + " 5 s on");
            if (scene == "Scene7") {
                // Sets the bite count straight to the number that brings on the ending, instead of
                // playing the bites. The 3 s after it give the end buttons time to come in.
                state::GameManager::of(t.e()).EatCount = scenes::SceneSeven::kBitesForFinale;
                t.seconds(3);
                check(t, where + " with the end buttons in");
            }
        }
    }
}

// Every message sent while the game's own sessions play (buttons, drops, tween completions) reaches a method.
TEST(Content, EveryMessageOfEverySessionReachesAMethod) {
    namespace fs = std::filesystem;
    // Shared by the sessions below. The options take only a raw pointer to it, so it has to live
    // longer than the loop.
    auto pictures = eng::sdl::makePictureTaker();
    testsupport::TempDir shots("content-shots");
    for (const auto& entry : fs::directory_iterator(fs::path(DOLLCAKE_SOURCE_DIR) / "sessions")) {
        if (entry.path().extension() != ".session") continue;
        eng::SessionOptions opt;
        opt.engine = game::engineConfig();
        opt.script = entry.path();
        opt.setupGame = [](eng::Engine& e) { game::install(e); };
        opt.adsControl = [](eng::Engine& e) { return game::adsControl(e); };
        opt.pictures = pictures.get();
        opt.shotsDir = shots.path();
        opt.screenshot = [](eng::Engine& e, const fs::path& png) -> eng::Result<> {
            return eng::sdl::screenshot(e, png);
        };
        std::ostringstream out;
        // Emptied before each session, so the lines read after the run belong to this one and are
        // reported under its file name.
        eng::Log::clear();
        // The session's own output goes to out and is printed only when the run does not return 0.
        EXPECT_EQ(eng::runSession(opt, out), 0) << entry.path() << "\n" << out.str();
        // rfind with position 0 can match only at the start of the line, which makes it a "starts
        // with" test. Only errors that begin with the word message and a quote count here; others
        // are left alone.
        for (const auto& line : eng::Log::errors())
            EXPECT_EQ(line.rfind("message \"", 0), std::string::npos) << entry.path().filename() << ": " << line;
    }
}
