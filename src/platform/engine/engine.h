// The engine: owns the objects of the current scene and those kept across loads, runs the frame, loads scenes
// from scene data, and offers the device's services. One engine exists at a time (Engine::current()). It is the
// scene's World (platform/scene/world.h: objects, clock, sequences, tweens, sound switches) and adds the rest.
//
// Frame order (Engine::frame):
//   1. pending scene load   2. clock   3. input callbacks (press / drag / release)
//   4. start() of new behaviours   5. update(): behaviours in scene order, then tweens, animators, audio,
//   particles   6. step sequences whose wait has passed   7. end-of-frame destroys and removals
// Every host (window, session, browser) runs a frame through tick(); rendering is the host's and follows it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/core.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/data_error.h"
#include "platform/scene/object.h"
#include "platform/scene/sequence.h"
#include "platform/scene/world.h"
#include "platform/services/assets.h"
#include "platform/services/audio_backend.h"
#include "platform/services/camera.h"
#include "platform/services/input.h"
#include "platform/services/network.h"
#include "platform/services/overlay.h"
#include "platform/services/photos.h"
#include "platform/services/prefs.h"
#include "platform/services/url_opener.h"

namespace eng {

// What the host tells the engine; the game fills in its own part (game::engineConfig()).
struct EngineConfig {
    std::filesystem::path sceneDir;                 // scene data folder (build.json and the scenes)
    std::vector<std::filesystem::path> assetRoots;  // art and sounds, searched in order
    std::string appId;                              // the app's package identifier (store links)
    std::string prefsHeader = "prefs 1";            // first line of the preference file
    std::optional<std::filesystem::path> prefsFile;  // none: preferences in memory
    std::string photoPrefix = PhotoPlaces::kDefaultPrefix;  // how the host's photo store starts the photos' names
    int screenWidth = 1280, screenHeight = 720;
    float dpi = 160;
    float refreshRate = 60;
    std::uint64_t seed = 12345;
    bool quietLog = false;
    // The player's languages, most wanted first, as the system states them ("de_DE.UTF-8", "pt-BR", "C"); empty:
    // none stated. The game picks its words from these (eng::systemLanguages() reads them).
    std::vector<std::string> languages;
};

// Game-state access for sessions and tests (`game FIELD VALUE`, `expect game FIELD VALUE`); the game sets it.
struct GameStateAccess {
    std::function<std::optional<std::string>(std::string_view field)> get;
    std::function<bool(std::string_view field, std::string_view value)> set;
};

// What sessions ask of the game's objects (`expect draggable`, `expect button`, `expect message`); the game sets
// it, so the engine needs no game class.
struct GameProbes {
    struct Button {
        bool enabled = false;
        std::string releaseMessage;
    };
    std::function<bool(const Object&)> draggable;
    std::function<std::optional<Button>(const Object&)> button;  // none: the object has no button
};

class Engine : public World {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& current();
    static Engine* currentOrNull();

    const EngineConfig& config() const { return config_; }

    // ---- scenes -----------------------------------------------------------------------------------------------
    const std::vector<std::string>& buildList() const { return buildList_; }
    int buildIndexOf(std::string_view name) const;  // letter case ignored; -1 when absent
    // Requests: take effect at the start of the next frame (the last request of a frame wins). A background
    // load takes effect a few frames later (unless a later request replaces it).
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    void loadSceneAsync(std::string_view name);
    // Loads now, outside a frame (start of the game, tests), and runs the new behaviours' start(). Returns false
    // and logs when the scene is bad.
    bool loadSceneNow(std::string_view name);
    // Where a requested load that is refused leads instead (the game's main menu), so that a broken scene file
    // never leaves the player on a loading screen; the refusal stays in the log. When that scene is refused too,
    // the first scene opens; when there is nothing left to open, the game ends with one line.
    void setRefusedLoadScene(std::string name) { refusedLoadScene_ = std::move(name); }
    int currentBuildIndex() const { return currentIndex_; }
    const std::string& currentSceneName() const { return currentName_; }
    std::uint32_t sceneGeneration() const { return sceneGeneration_; }
    Color background() const { return background_; }  // the scene's colour behind everything
    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // The last scene load error (file, path, reason), for tests.
    const std::optional<DataError>& lastLoadError() const { return lastError_; }
    // A hint: this scene is likely to be loaded next (a loading screen knows). A window's renderer gets its art
    // ready in the background. Nothing else changes; a load of another scene simply finds nothing prepared.
    void prepareScene(std::string_view name) { preparing_ = std::string(name); }
    const std::string& sceneToPrepare() const { return preparing_; }
    // The scene a request waits to load; empty when none.
    std::string_view pendingScene() const { return pendingLoad_ ? std::string_view(*pendingLoad_) : std::string_view(); }
    // A host that draws may hold a requested load while that scene's art is still being made, so that the frame
    // the scene is entered in has nothing to wait for: `ready` is asked in each frame the load is due, and the
    // scene before plays on meanwhile, for at most kMaxHeldFrames frames. None (the default): a load is never held.
    static constexpr int kMaxHeldFrames = 90;
    void setLoadGate(std::function<bool(std::string_view scene)> ready) { loadGate_ = std::move(ready); }
    // The sprite frames a scene's file names (sprites, animator clips, particles, templates included), as
    // (collection, frame), without building it, with what its behaviours' start() shows besides (see
    // ShownAtStart: the game's state now decides it); empty when it cannot be read. `placedAt`, when given, learns
    // where in the world a sprite shows a frame, for sprites neither they nor their parents scale or turn.
    using FramePlaces = std::map<std::pair<std::string, std::string>, Vec2>;
    std::vector<std::pair<std::string, std::string>> framesNamedBy(std::string_view scene,
                                                                   FramePlaces* placedAt = nullptr);

    // ---- objects (find, get, create and destroy are the World's) ----------------------------------------------
    // Copies an object (with its children, parts and behaviours as the scene data made them, and its current
    // transform, sprite frame and colour) or a template; the copy is a root unless a parent is given.
    Object* instantiate(const Object& original, Object* parent = nullptr);
    Object* instantiate(const TemplateRef& t, Object* parent = nullptr);
    // Sends a message to the named active object; false when absent or nobody listens.
    bool send(std::string_view objectName, std::string_view method, std::optional<int> arg = std::nullopt);

    // ---- the frame --------------------------------------------------------------------------------------------
    // Runs one frame of dt game time (and realDt real time; in a session both are the simulated clock).
    void frame(Flicks dt, Flicks realDt);
    void frame(Flicks dt) { frame(dt, dt); }
    // One whole frame as every host runs it, once per displayed frame: overlays see the real time pass, then the
    // game runs one frame of the same length unless a full-screen overlay (an ad) stops it. The host measures
    // realSeconds (and caps it if a stall must not skip game steps). While the engine rests it runs nothing.
    void tick(double realSeconds);

    // ---- resting ----------------------------------------------------------------------------------------------
    // A game nobody touches for kRestAfter of its own frames rests: no frame runs (the game's clock stands still,
    // so nothing on screen changes; overlays and frame hooks wait too), and the sound dies away over
    // kRestFadeSeconds. A finger or the back key held down is somebody playing. The first press (pointerDown) or
    // back key (the next tick) wakes it, and that press reaches the game in the next frame as any other would.
    // Time the game gets no frames (a hidden window, a full-screen ad) does not count.
    static constexpr Flicks kRestAfter = 120 * kFlicksPerSecond;
    static constexpr double kRestFadeSeconds = 1.0;
    bool resting() const { return resting_; }
    Flicks untouchedFor() const { return untouched_; }  // the game's own time since the last press or lift

    // ---- input and picking ------------------------------------------------------------------------------------
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    struct Hit { Object* object; float distance; };
    // Colliders under a world point, nearest first (smaller z; ties: higher drawing order, later in scene order);
    // none outside the design area, where nothing may be touched.
    std::vector<Hit> raycast(Vec2 worldPoint) const;
    Object* pick(Vec2 worldPoint) const;  // the nearest, or null
    bool isHeld(const Object* o) const;   // a finger went down on it and is still down
    // Host pointer input in screen pixels. A press goes to the overlays first, the top one first; a press one of
    // them takes, or one made while the game is stopped, never reaches the game, nor do that finger's moves and
    // lift.
    void pointerDown(Vec2 screenPx, bool touch, int finger);
    // Presses fed so far, by fingers (true) and by the mouse: one tap must be one press, never a touch and a mouse
    // press both.
    std::uint64_t presses(bool touch) const { return presses_[touch ? 1 : 0]; }
    void pointerMove(Vec2 screenPx, int finger);
    void pointerUp(int finger);
    bool colliderContains(const Object& o, Vec2 worldPoint) const;

    // ---- services (the sound switches, assets() and audio() are the World's) ----------------------------------
    Prefs& prefs() { return *prefs_; }
    Random& random() { return random_; }
    Network& network() { return network_; }
    UrlOpener& urls() { return urls_; }
    bool artMissing() const { return artMissing_; }  // no sprite collection in any asset folder
    void setAudioBackend(AudioBackend* a);
    // Music and sounds wait while the app is in the background, a full-screen ad is up or the game rests (tick()
    // sees to the last two; a rest fades them out); they go on when no reason is left.
    enum class AudioHold : unsigned { background = 1, fullScreenAd = 2, resting = 4 };
    void holdAudio(AudioHold why, bool on);
    bool audioHeld() const { return audioHold_ != 0; }
    float dpi() const { return config_.dpi; }
    float refreshRate() const { return config_.refreshRate; }
    void setTargetFrameRate(float fps) { targetFps_ = fps; }
    float targetFrameRate() const { return targetFps_; }
    void setNeverSleep(bool on) { neverSleep_ = on; }
    bool neverSleep() const { return neverSleep_; }
    const std::string& appIdentifier() const { return config_.appId; }  // the running app's package identifier

    // Photos: a picture taker and a photo store when the host supplies them (not owned; null: none).
    PictureTaker* pictures() const { return pictures_; }
    void setPictureTaker(PictureTaker* p) { pictures_ = p; }
    PhotoStore* photos() const { return photos_; }
    void setPhotoStore(PhotoStore* s) { photos_ = s; }

    void addOverlay(Overlay* o);
    void removeOverlay(Overlay* o);
    const std::vector<Overlay*>& overlays() const { return overlays_; }
    bool gameBlocked() const;  // an overlay stops game frames

    GameStateAccess& gameState() { return gameState_; }
    // What the game keeps for as long as this engine lives (one of each type; a second replaces the first). It
    // ends with the engine, after the objects.
    template <class T> T& keep(std::unique_ptr<T> thing) {
        T& ref = *thing;
        kept_[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(thing));
        return ref;
    }
    template <class T> T* kept() const {
        auto it = kept_.find(std::type_index(typeid(T)));
        return it == kept_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    GameProbes& probes() { return probes_; }

    // Called once a frame just before step 3 and after step 7, for subsystems that need a tick on the main
    // thread (the ad manager drains its queue here). Returns a key for removal.
    int addFrameHook(std::function<void()> fn);
    void removeFrameHook(int key);

private:
    struct SceneData;
    void unloadScene(const std::vector<Object*>& incoming);
    void destroyNow(Object* o);
    void endOfFrame();
    void runStarts();
    void runUpdates();
    void dispatchPointer();
    void fitAroundOverlays();
    void rest();
    void wake();
    Object* build(const nlohmann::json& node, Object* parent, const std::shared_ptr<SceneData>& scene,
                  const std::string& path, SceneBuild& build);
    void configureBehaviours(Object& o, const nlohmann::json& node, const std::string& path, SceneBuild& build);
    Object* copyTree(const Object& src, Object* parent, SceneBuild& build);
    SceneBuild copyBuild() const;
    Object* finishCopy(Object* copy, Object* parent, SceneBuild& build);
    void resolveRefs(SceneBuild& build);
    void wake(const std::vector<Object*>& built);
    void rollback(const std::vector<Object*>& built);
    bool loadSceneFile(const std::string& name);
    void fallBackFrom(const std::string& refused);

    EngineConfig config_;
    std::vector<std::string> buildList_;
    std::shared_ptr<SceneData> scene_;           // the current scene's file (templates live here)
    std::optional<std::string> pendingLoad_;
    std::optional<std::string> refusedLoadScene_;
    bool artMissing_ = false;
    std::uint64_t presses_[2] = {0, 0};
    int pendingFrames_ = 0;  // a background load waits this many more frames
    int heldFrames_ = 0;     // frames a due load has waited for its art
    std::function<bool(std::string_view)> loadGate_;
    int currentIndex_ = -1;
    std::string currentName_;
    std::string preparing_;
    std::uint32_t sceneGeneration_ = 0;
    bool quit_ = false;
    std::optional<DataError> lastError_;
    Color background_{0.99f, 0.93f, 0.84f, 1};

    Input input_;
    Camera camera_;
    std::vector<std::pair<int, ObjectId>> pressed_;  // finger -> the object it went down on
    std::vector<int> swallowed_;  // fingers whose press an overlay took
    std::vector<int> fingersDown_;  // every finger (and the mouse) down now, whoever took its press
    Flicks untouched_ = 0;          // game frames' time since the last press, or since nothing was held
    bool resting_ = false;
    std::unique_ptr<Prefs> prefs_;
    Random random_;
    Random particleRandom_;
    Network network_;
    UrlOpener urls_;
    unsigned audioHold_ = 0;
    PictureTaker* pictures_ = nullptr;
    PhotoStore* photos_ = nullptr;
    float targetFps_ = 60;
    bool neverSleep_ = false;
    std::vector<Overlay*> overlays_;
    GameStateAccess gameState_;
    GameProbes probes_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> kept_;
    std::vector<std::pair<int, std::function<void()>>> frameHooks_;
    int nextHook_ = 1;
};

// Shorthands for game code.
inline Object* find(std::string_view name) { return Engine::current().find(name); }

}  // namespace eng
