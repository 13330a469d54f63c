// The engine's own part: setting it up from the host's config and the build list, the frame read in one place
// (Engine::frame, its phases numbered as engine.h lists them; the phases follow it, but for input in pointer.cpp
// and the step sequences, which are the World's), and the host's services. Scene
// loading is in scenes.cpp, building objects in scene_loader.cpp, pointer input and picking in pointer.cpp.
#include "platform/engine/engine.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/engine/loader_internal.h"
#include "platform/scene/tween.h"
#include "platform/services/files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

// ---- set-up ------------------------------------------------------------------------------------------------------

Engine::Engine(EngineConfig config) : World(*this), config_(std::move(config)) {
    makeCurrent(this);
    assets_ = std::make_unique<Assets>(config_.assetRoots);
    if (assets_->collections().empty()) {
        // One clear line instead of one per sprite.
        std::string where;
        for (auto& r : config_.assetRoots) where += (where.empty() ? "" : ", ") + (r / "sprites").string();
        Log::error("no art found (looked in " + where + ")");
        artMissing_ = true;
    }
    prefs_ = config_.prefsFile ? std::make_unique<Prefs>(*config_.prefsFile, config_.prefsHeader) : std::make_unique<Prefs>();
    random_.seed(config_.seed);
    particleRandom_.seed(config_.seed ^ 0x9e3779b97f4a7c15ull);
    camera_.setScreen(config_.screenWidth, config_.screenHeight);
    targetFps_ = config_.refreshRate;
    if (config_.quietLog) Log::setQuiet(true);

    fs::path buildFile = config_.sceneDir / "build.json";
    auto text = readFileSafely(buildFile, readLimit::buildList);
    if (!text) {
        Log::error("no build list: " + buildFile.string() + ": " + text.error());
        return;
    }
    // A name is a scene file in this folder: a plain name, so that no entry reads a file from anywhere else.
    json j = json::parse(*text, nullptr, false);
    const json* scenes = j.is_object() && j.contains("scenes") ? &j["scenes"] : nullptr;
    if (!scenes || !scenes->is_array()) {
        Log::error(buildFile.string() + ": " + (j.is_discarded() ? "not valid JSON" : "expected {\"scenes\": [names]}"));
        return;
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const json& s = (*scenes)[i];
        if (!s.is_string() || !isPlainName(s.get<std::string>())) {
            Log::error(buildFile.string() + ": $.scenes[" + std::to_string(i) + "]: " +
                       (s.is_string() ? "\"" + printable(s.get<std::string>()) + "\" is a path, not a plain scene name"
                                      : std::string("expected a scene name")));
            return;
        }
        names.push_back(s.get<std::string>());
    }
    buildList_ = std::move(names);
}

Engine::~Engine() {
    makeCurrent(this);
    tweens_->clear();
    // Objects first (their behaviours own their sequences), then whatever sequences belong to nobody.
    for (auto& slot : slots_) {
        if (!slot.object) continue;
        for (auto& b : slot.object->behaviours_) b->stopSequences();
    }
    auto waiting = waiting_;
    for (auto* p : waiting)
        if (p) Sequence::Handle::from_promise(*p).destroy();
    waiting_.clear();
    for (auto& slot : slots_) slot.object.reset();
    kept_.clear();
    makeCurrent(nullptr);
}

Engine& Engine::current() {
    Engine* e = currentOrNull();
    if (!e) {
        Log::error("no engine");
        std::abort();
    }
    return *e;
}

Engine* Engine::currentOrNull() {
    World* w = World::currentOrNull();
    return w ? &w->engine() : nullptr;
}

// ---- the frame ---------------------------------------------------------------------------------------------------

void Engine::frame(Flicks dt, Flicks realDt) {
    makeCurrent(this);
    ++frame_;
    // 1. pending scene load (held while the host still makes its art, see setLoadGate)
    if (pendingLoad_) {
        if (pendingFrames_ > 0) {
            --pendingFrames_;
        } else if (loadGate_ && heldFrames_ < kMaxHeldFrames && !loadGate_(*pendingLoad_)) {
            ++heldFrames_;
        } else {
            std::string name = *pendingLoad_;
            pendingLoad_.reset();
            heldFrames_ = 0;
            if (!loadSceneFile(name)) fallBackFrom(name);
        }
    }
    // 2. clock
    dt_ = dt;
    realDt_ = realDt;
    now_ += dt;
    realNow_ += realDt;
    for (std::size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i].second();
    if (audio_) audio_->update();
    // 3. input
    input_.beginFrame();
    dispatchPointer();
    // 4. start
    runStarts();
    // 5. update
    runUpdates();
    // 6. step sequences
    resumeSequences();
    // 7. end of frame
    endOfFrame();
}

void Engine::runStarts() {
    auto list = std::move(newBehaviours_);
    newBehaviours_.clear();
    for (auto& [id, b] : list) {
        Object* o = get(id);
        if (!o || o->destroyed_) continue;
        bool present = false;
        for (auto& p : o->behaviours_) present = present || p.get() == b;
        if (!present || b->started_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->start();
    }
}

void Engine::runUpdates() {
    std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Object* o = get(order_[i]);
        if (!o || o->destroyed_ || !o->activeInHierarchy()) continue;
        ObjectId id = o->id();
        std::size_t bn = o->behaviours_.size();
        for (std::size_t j = 0; j < bn && j < o->behaviours_.size(); ++j) {
            Behaviour* b = o->behaviours_[j].get();
            if (b->started_ && b->isActiveAndEnabled()) b->update();
            if (!get(id)) break;
        }
    }
    tweens_->update(*this);
    double dts = toSeconds(dt_);
    n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Object* o = get(order_[i]);
        if (!o || o->destroyed_) continue;
        bool active = o->activeInHierarchy();
        if (o->animator_ && active) o->animator_->advance(dt_);
        if (o->audio_) o->audio_->advance(dt_);
        if (o->particles_ && active) o->particles_->advance(dts, particleRandom_);
    }
}

void Engine::endOfFrame() {
    while (!pendingRemovals_.empty() || !pendingDestroy_.empty()) {
        auto removals = std::move(pendingRemovals_);
        pendingRemovals_.clear();
        for (auto& [id, b] : removals) {
            Object* o = get(id);
            if (!o) continue;
            auto& list = o->behaviours_;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].get() != b) continue;
                if (b->enabledCalled_) {
                    b->enabledCalled_ = false;
                    b->onDisable();
                }
                b->onDestroy();
                b->stopSequences();
                list.erase(list.begin() + long(i));
                break;
            }
        }
        auto destroys = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto id : destroys)
            if (Object* o = get(id)) destroyNow(o);
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !get(id); }), order_.end());
}

void Engine::destroyNow(Object* o) {
    // Children first, so that every behaviour sees its parent still there in onDestroy.
    auto kids = o->children_;
    for (auto* c : kids) destroyNow(c);
    for (auto& b : o->behaviours_) {
        if (b->enabledCalled_) {
            b->enabledCalled_ = false;
            b->onDisable();
        }
        b->onDestroy();
        b->stopSequences();
    }
    if (o->audio_) o->audio_->halt();
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    }
    for (auto* c : o->children_) c->parent_ = nullptr;
    if (o->inIndex_) indexName(*o, o->name_, true);
    std::erase_if(pressed_, [&](auto& f) { return f.second == o->id(); });
    ObjectId id = o->id();
    Slot& s = slots_[id.index];
    s.object.reset();
    ++s.generation;
    freeSlots_.push_back(id.index);
}

void Engine::tick(double realSeconds) {
    // Resting, nothing runs: neither the game nor the overlays (an ad's clock stands still with the game's), so
    // nothing on screen changes and the host may sleep. The back key reaches the engine only through input().
    if (resting_) {
        if (!input_.backKeyDown()) {
            fitAroundOverlays();
            return;
        }
        wake();
    }
    for (auto* o : std::vector<Overlay*>(overlays_)) o->tick(realSeconds);
    fitAroundOverlays();
    holdAudio(AudioHold::fullScreenAd, gameBlocked());
    // The game under a full-screen ad gets no frames, as on a phone.
    if (gameBlocked()) return;
    Flicks dt = toFlicks(realSeconds);
    // A finger resting on the screen is still somebody playing.
    const bool held = !fingersDown_.empty() || input_.backKeyDown();
    untouched_ = held ? 0 : untouched_ + dt;
    frame(dt, dt);
    if (untouched_ >= kRestAfter) rest();
}

// Whatever a banner covers now (shown, hidden, the window resized) the design area keeps clear of.
void Engine::fitAroundOverlays() {
    Insets in;
    for (auto* o : overlays_) {
        Insets c = o->covers(camera_.screenWidth(), camera_.screenHeight(), config_.dpi);
        in = {std::max(in.top, c.top), std::max(in.bottom, c.bottom), std::max(in.left, c.left),
              std::max(in.right, c.right)};
    }
    camera_.setInsets(in);
}

void Engine::rest() {
    if (resting_) return;
    resting_ = true;
    Log::info("resting: untouched for 2 minutes");
    holdAudio(AudioHold::resting, true);
}

void Engine::wake() {
    untouched_ = 0;
    if (!resting_) return;
    resting_ = false;
    Log::info("awake");
    holdAudio(AudioHold::resting, false);
}

// ---- objects -----------------------------------------------------------------------------------------------------

bool Engine::send(std::string_view objectName, std::string_view method, std::optional<int> arg) {
    if (Object* o = find(objectName)) return o->send(method, arg);
    Log::error("message \"" + std::string(method) + "\" to \"" + std::string(objectName) + "\": no such active object");
    return false;
}

// ---- services ----------------------------------------------------------------------------------------------------

void Engine::setAudioBackend(AudioBackend* a) {
    audio_ = a;
    if (audio_) audio_->setPaused(audioHeld());
}

void Engine::holdAudio(AudioHold why, bool on) {
    unsigned before = audioHold_;
    if (on) audioHold_ |= unsigned(why);
    else audioHold_ &= ~unsigned(why);
    if (!audio_ || (before != 0) == (audioHold_ != 0)) return;
    // A rest is no sudden event: the sound dies away rather than stops.
    if (audioHold_ == unsigned(AudioHold::resting)) audio_->fadeOut(kRestFadeSeconds);
    else audio_->setPaused(audioHold_ != 0);
}

void Engine::addOverlay(Overlay* o) {
    if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}

void Engine::removeOverlay(Overlay* o) { overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), o), overlays_.end()); }

bool Engine::gameBlocked() const {
    for (auto* o : overlays_)
        if (o->blocksGame()) return true;
    return false;
}

int Engine::addFrameHook(std::function<void()> fn) {
    int key = nextHook_++;
    frameHooks_.push_back({key, std::move(fn)});
    return key;
}

void Engine::removeFrameHook(int key) {
    frameHooks_.erase(std::remove_if(frameHooks_.begin(), frameHooks_.end(), [key](auto& p) { return p.first == key; }),
                      frameHooks_.end());
}

}  // namespace eng
