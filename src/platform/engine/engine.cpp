#include "platform/engine/engine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/services/files.h"
#include "platform/engine/loader_internal.h"
#include "platform/scene/tween.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

using namespace loader;

namespace {
Engine* g_current = nullptr;

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}
}  // namespace

struct Engine::SceneData {
    std::string name;
    std::string file;
    json doc;
};

DataError::DataError(std::string f, std::string p, std::string r)
    : std::runtime_error(f + ": " + p + ": " + r), file(std::move(f)), path(std::move(p)), reason(std::move(r)) {}

// ---- set-up ------------------------------------------------------------------------------------------------------

Engine::Engine(EngineConfig config) : config_(std::move(config)), tweens_(std::make_unique<TweenSystem>()) {
    g_current = this;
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
    g_current = this;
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
    g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) {
        Log::error("no engine");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::currentOrNull() { return g_current; }

// ---- objects -----------------------------------------------------------------------------------------------------

Object* Engine::get(ObjectId id) const {
    if (!id.valid() || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object.get() : nullptr;
}

Object& Engine::create(std::string name, Object* parent) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = std::uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    ObjectId id{index, s.generation};
    s.object.reset(new Object(*this, id, std::move(name), nextSerial()));
    Object& o = *s.object;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        if (parent->keep_) o.keep_ = true;
    }
    o.inIndex_ = true;
    nameIndex_[o.name_].push_back(id);
    order_.push_back(id);
    return o;
}

void Engine::indexName(Object& o, const std::string& oldName, bool remove) {
    auto it = nameIndex_.find(oldName);
    if (it != nameIndex_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), o.id()), v.end());
        if (v.empty()) nameIndex_.erase(it);
    }
    if (!remove) nameIndex_[o.name_].push_back(o.id());
}

Object* Engine::find(std::string_view name) const {
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return nullptr;
    for (auto id : it->second) {
        Object* o = get(id);
        if (o && !o->destroyed_ && o->activeInHierarchy()) return o;
    }
    return nullptr;
}

Object* Engine::findAny(std::string_view name) const {
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return nullptr;
    for (auto id : it->second) {
        Object* o = get(id);
        if (o && !o->destroyed_) return o;
    }
    return nullptr;
}

std::vector<Object*> Engine::findAll(std::string_view name) const {
    std::vector<Object*> out;
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return out;
    for (auto id : it->second)
        if (Object* o = get(id); o && !o->destroyed_) out.push_back(o);
    return out;
}

std::vector<Object*> Engine::allObjects() const {
    std::vector<Object*> out;
    out.reserve(order_.size());
    for (auto id : order_)
        if (Object* o = get(id); o && !o->destroyed_) out.push_back(o);
    return out;
}

std::size_t Engine::objectCount() const { return allObjects().size(); }

bool Engine::send(std::string_view objectName, std::string_view method, std::optional<int> arg) {
    if (Object* o = find(objectName)) return o->send(method, arg);
    Log::error("message \"" + std::string(method) + "\" to \"" + std::string(objectName) + "\": no such active object");
    return false;
}

void Engine::destroy(Object* o) {
    if (!o || o->destroyed_) return;
    std::vector<Object*> stack{o};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->destroyed_ = true;
        for (auto* c : x->children_) stack.push_back(c);
    }
    pendingDestroy_.push_back(o->id());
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

void Engine::queueRemoval(Object& o, Behaviour* b) { pendingRemovals_.push_back({o.id(), b}); }

void Engine::noteNewBehaviour(Behaviour* b) { newBehaviours_.push_back({b->object().id(), b}); }

// ---- copies ------------------------------------------------------------------------------------------------------

Object* Engine::copyTree(const Object& src, Object* parent, SceneBuild& build) {
    Object& o = create(src.name_, parent);
    build.built.push_back(&o);
    o.tag = src.tag;
    o.active_ = src.active_;
    o.localPos_ = src.localPos_;
    o.localScale_ = src.localScale_;
    o.localRot_ = src.localRot_;
    o.source_ = src.source_;
    o.sourceKeep_ = src.sourceKeep_;
    if (src.sprite_) { o.addSprite() = *src.sprite_; o.sprite_->owner = &o; }
    if (src.animator_) {
        auto& a = o.addAnimator();
        a.clips = src.animator_->clips;
        a.defaultClip = src.animator_->defaultClip;
    }
    if (src.collider_) o.addCollider() = *src.collider_;
    if (src.audio_) {
        auto& a = o.addAudio();
        a.clip = src.audio_->clip;
        a.loop = src.audio_->loop;
        a.volume = src.audio_->volume;
        a.playOnStart = src.audio_->playOnStart;
    }
    if (src.particles_) o.addParticles().settings = src.particles_->settings;
    if (src.text_) o.addText() = *src.text_;
    if (src.ui_) o.addUi() = *src.ui_;
    if (src.source_) {
        const json& node = *static_cast<const json*>(src.source_);
        configureBehaviours(o, node, "$(copy of " + src.name_ + ")", build);
    }
    for (auto* c : src.children_) copyTree(*c, &o, build);
    return &o;
}

SceneBuild Engine::copyBuild() const {
    // Copies are built against the running scene: its templates, and references to any of its objects.
    SceneBuild sb;
    sb.anyLiveObject = true;
    sb.file = scene_ ? scene_->file : std::string();
    sb.keep = scene_;
    sb.templates = scene_ && scene_->doc.contains("templates") ? &scene_->doc["templates"] : nullptr;
    return sb;
}

Object* Engine::finishCopy(Object* copy, Object* parent, SceneBuild& sb) {
    try {
        resolveRefs(sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    if (parent) copy->setParent(parent, true);
    wake(sb.built);
    return copy;
}

Object* Engine::instantiate(const Object& original, Object* parent) {
    SceneBuild sb = copyBuild();
    Object* copy = nullptr;
    try {
        copy = copyTree(original, nullptr, sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    copy->localPos_ = original.position();
    copy->localRot_ = original.worldRotation();
    copy->localScale_ = original.worldScale();
    return finishCopy(copy, parent, sb);
}

Object* Engine::instantiate(const TemplateRef& t, Object* parent) {
    if (!t.node) return nullptr;
    SceneBuild sb = copyBuild();
    Object* copy = nullptr;
    try {
        auto keep = std::static_pointer_cast<SceneData>(std::const_pointer_cast<void>(t.keep));
        copy = build(*t.node, nullptr, keep ? keep : scene_, "$.templates(" + t.name + ")", sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    return finishCopy(copy, parent, sb);
}

void Engine::resolveRefs(SceneBuild& b) {
    for (auto& r : b.refs) {
        Object* target = nullptr;
        for (Object* o : b.built)
            if (o->name() == r.name) { target = o; break; }
        if (!target) {
            // Objects kept from earlier scenes can be referred to as well.
            for (Object* o : findAll(r.name))
                if (o->keep_ || b.anyLiveObject) { target = o; break; }
        }
        if (!target) bad(b, r.path, "no object named \"" + r.name + "\"");
        *r.out = ObjectRef(target);
    }
    b.refs.clear();
}

void Engine::rollback(const std::vector<Object*>& built) {
    // Nothing of a refused build has run: free it without callbacks, children before parents.
    for (auto it = built.rbegin(); it != built.rend(); ++it) {
        Object* o = *it;
        o->behaviours_.clear();
        if (o->parent_) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        }
        o->children_.clear();
        if (o->inIndex_) indexName(*o, o->name_, true);
        ObjectId id = o->id();
        slots_[id.index].object.reset();
        ++slots_[id.index].generation;
        freeSlots_.push_back(id.index);
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !get(id); }), order_.end());
}

void Engine::wake(const std::vector<Object*>& built) {
    std::vector<ObjectId> ids;
    for (Object* o : built) ids.push_back(o->id());
    for (ObjectId id : ids) {
        Object* o = get(id);
        if (!o || o->destroyed_ || !o->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (b->removing_ || b->awoken_) continue;
            if (!o->activeInHierarchy()) break;
            b->awoken_ = true;
            b->awake();
            if (b->enabled_ && !b->removing_ && o->activeInHierarchy() && !b->enabledCalled_) {
                b->enabledCalled_ = true;
                b->onEnable();
                noteNewBehaviour(b);
            }
        }
    }
    for (ObjectId id : ids) {
        Object* o = get(id);
        if (!o || o->destroyed_ || !o->activeInHierarchy()) continue;
        if (o->audio_ && o->audio_->playOnStart) o->audio_->play();
        if (o->particles_ && o->particles_->settings.playOnStart) o->particles_->play();
        if (o->animator_ && o->source_) {
            const json& n = *static_cast<const json*>(o->source_);
            if (n.contains("animator") && n["animator"].value("playOnStart", false)) o->animator_->play();
        }
    }
}

int Engine::buildIndexOf(std::string_view name) const {
    std::string l = lower(name);
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (lower(buildList_[i]) == l) return int(i);
    return -1;
}

void Engine::loadScene(std::string_view name) {
    pendingLoad_ = std::string(name);
    pendingFrames_ = 0;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log::error("no scene at build position " + std::to_string(buildIndex));
        return;
    }
    loadScene(buildList_[std::size_t(buildIndex)]);
}

void Engine::loadSceneAsync(std::string_view name) {
    pendingLoad_ = std::string(name);
    pendingFrames_ = 3;
}

bool Engine::loadSceneNow(std::string_view name) {
    Engine* saved = g_current;
    g_current = this;
    bool ok = loadSceneFile(std::string(name));
    // The scene starts at the time it is loaded, as a scene loaded within a frame starts in that frame.
    if (ok) runStarts();
    g_current = saved ? saved : this;
    return ok;
}

void Engine::unloadScene(const std::vector<Object*>& incoming) {
    std::set<const Object*> fresh(incoming.begin(), incoming.end());
    std::vector<Object*> roots;
    for (auto id : order_)
        if (Object* o = get(id); o && !o->parent_ && !o->keep_ && !fresh.count(o)) roots.push_back(o);
    for (Object* o : roots) destroyNow(o);
    pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                         [this](ObjectId id) { return !get(id); }),
                          pendingDestroy_.end());
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !get(id); }), order_.end());
    newBehaviours_.erase(std::remove_if(newBehaviours_.begin(), newBehaviours_.end(),
                                        [this](auto& p) { return !get(p.first); }),
                         newBehaviours_.end());
    pendingRemovals_.erase(std::remove_if(pendingRemovals_.begin(), pendingRemovals_.end(),
                                          [this](auto& p) { return !get(p.first); }),
                           pendingRemovals_.end());
}

bool Engine::loadSceneFile(const std::string& name) {
    int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("no scene named \"" + name + "\" in the build list");
        return false;
    }
    auto scene = std::make_shared<SceneData>();
    scene->name = buildList_[std::size_t(index)];
    fs::path file = config_.sceneDir / (scene->name + ".json");
    scene->file = file.string();
    SceneBuild b;
    b.file = scene->file;
    b.keep = scene;
    try {
        auto text = readFileSafely(file, kMaxSceneBytes);
        if (!text) throw DataError(scene->file, "$", text.error());
        try {
            scene->doc = json::parse(*text);
        } catch (const json::exception& e) {  // also a number too large for a double (1e400)
            // The library's words (where and what), without its own exception id in front.
            std::string what = e.what();
            if (what.starts_with("[json.exception.")) what.erase(0, what.find("] ") + 2);
            throw DataError(scene->file, "$", "not valid JSON: " + what);
        }
        std::string().swap(*text);  // the parsed document is all that is kept
        onlyKeys(scene->doc, {"background", "objects", "templates", "comment"}, b, "$");
        if (scene->doc.contains("templates")) {
            if (!scene->doc["templates"].is_array()) bad(b, "$.templates", "expected an array");
            b.templates = &scene->doc["templates"];
        }
        Color bg = background_;
        if (scene->doc.contains("background")) bg = color(scene->doc["background"], b, "$.background");
        if (scene->doc.contains("objects")) {
            const json& objs = scene->doc["objects"];
            if (!objs.is_array()) bad(b, "$.objects", "expected an array");
            for (std::size_t i = 0; i < objs.size(); ++i)
                build(objs[i], nullptr, scene, "$.objects[" + std::to_string(i) + "]", b);
        }
        resolveRefs(b);
        background_ = bg;
    } catch (const DataError& e) {
        rollback(b.built);
        lastError_ = e;
        Log::error(std::string("scene not entered: ") + e.what());
        return false;
    } catch (const std::exception& e) {
        // Anything else a reading can throw is still the data's fault: the same refusal, never a crash.
        rollback(b.built);
        lastError_ = DataError(scene->file, "$", e.what());
        Log::error(std::string("scene not entered: ") + lastError_->what());
        return false;
    }
    unloadScene(b.built);
    if (audio_) audio_->sceneEnded();
    preparing_.clear();  // a hint for one load
    scene_ = scene;
    currentIndex_ = index;
    currentName_ = scene->name;
    ++sceneGeneration_;
    pressed_.clear();
    input_.rearmBackKey();
    wake(b.built);
    return true;
}

std::vector<std::pair<std::string, std::string>> Engine::framesNamedBy(std::string_view name,
                                                                       FramePlaces* placedAt) const {
    std::vector<std::pair<std::string, std::string>> out;
    int index = buildIndexOf(name);
    if (index < 0) return out;
    json doc = [&] {
        auto text = readFileSafely(config_.sceneDir / (buildList_[std::size_t(index)] + ".json"), kMaxSceneBytes);
        return text ? json::parse(*text, nullptr, false) : json(json::value_t::discarded);
    }();
    if (doc.is_discarded()) return out;
    // An object's place under its parent's, while nothing on the way scales or turns it.
    auto placeOf = [](const json& n, std::optional<Vec2> at) -> std::optional<Vec2> {
        auto numbers = [](const json& v, std::size_t least) {
            if (!v.is_array() || v.size() < least) return false;
            return std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
        };
        if (!at) return at;
        if (auto p = n.find("position"); p != n.end()) {
            if (!numbers(*p, 2)) return std::nullopt;
            at->x += (*p)[0].get<float>();
            at->y += (*p)[1].get<float>();
        }
        if (auto s = n.find("scale"); s != n.end() && (!numbers(*s, 2) || (*s)[0] != 1 || (*s)[1] != 1))
            return std::nullopt;
        if (auto r = n.find("rotation"); r != n.end() && !(r->is_number() && r->get<float>() == 0)) return std::nullopt;
        return at;
    };
    // Any node with a "collection" names art: its "frame", and the frames of an animator beside it.
    auto walk = [&](auto& self, const json& n, const std::string* collection, std::optional<Vec2> at) -> void {
        if (n.is_array()) {
            for (const json& v : n) self(self, v, collection, at);
            return;
        }
        if (!n.is_object()) return;
        if (n.contains("name")) at = placeOf(n, at);
        const std::string* here = collection;
        std::string own;
        if (auto c = n.find("collection"); c != n.end() && c->is_string()) {
            own = c->get<std::string>();
            here = &own;
            if (auto f = n.find("frame"); f != n.end() && f->is_string()) out.emplace_back(own, f->get<std::string>());
        }
        if (auto sp = n.find("sprite"); sp != n.end() && sp->is_object())
            if (auto c = sp->find("collection"); c != sp->end() && c->is_string()) {
                own = c->get<std::string>();
                here = &own;
                if (auto f = sp->find("frame"); placedAt && at && f != sp->end() && f->is_string())
                    placedAt->try_emplace({own, f->get<std::string>()}, *at);
            }
        if (auto f = n.find("frames"); f != n.end() && f->is_array() && here)
            for (const json& v : *f)
                if (v.is_string()) out.emplace_back(*here, v.get<std::string>());
        for (auto& [k, v] : n.items())
            if (k != "frames") self(self, v, here, k == "templates" ? std::nullopt : at);
    };
    walk(walk, doc, nullptr, Vec2{0, 0});
    return out;
}

// ---- the frame ---------------------------------------------------------------------------------------------------

void Engine::frame(Flicks dt, Flicks realDt) {
    g_current = this;
    inFrame_ = true;
    ++frame_;
    // 1. pending scene load
    if (pendingLoad_) {
        if (pendingFrames_ > 0) {
            --pendingFrames_;
        } else {
            std::string name = *pendingLoad_;
            pendingLoad_.reset();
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
    inFrame_ = false;
}

void Engine::fallBackFrom(const std::string& refused) {
    if (!refusedLoadScene_) return;
    const std::string& fallback = *refusedLoadScene_;
    if (lower(refused) != lower(fallback) && loadSceneFile(fallback)) return;
    // The way back is broken too: the first scene (the splash) is a live screen, but no scene to stand on would
    // leave a loading screen up for ever. From the first scene itself, or when it is broken too, the game ends.
    const std::string first = buildList_.empty() ? std::string() : buildList_.front();
    if (!first.empty() && currentIndex_ != 0 && lower(refused) != lower(first) && loadSceneFile(first)) return;
    Log::error("the game cannot go on: neither \"" + refused + "\" nor \"" + fallback + "\" can be entered");
    quit();
}

void Engine::tick(double realSeconds) {
    for (auto* o : std::vector<Overlay*>(overlays_)) o->tick(realSeconds);
    // Whatever a banner covers now (shown, hidden, the window resized) the design area keeps clear of.
    Insets in;
    for (auto* o : overlays_) {
        Insets c = o->covers(camera_.screenWidth(), camera_.screenHeight(), config_.dpi);
        in = {std::max(in.top, c.top), std::max(in.bottom, c.bottom), std::max(in.left, c.left),
              std::max(in.right, c.right)};
    }
    camera_.setInsets(in);
    holdAudio(AudioHold::fullScreenAd, gameBlocked());
    // The game under a full-screen ad gets no frames, as on a phone.
    if (gameBlocked()) return;
    Flicks dt = toFlicks(realSeconds);
    frame(dt, dt);
}

void Engine::setAudioBackend(AudioBackend* a) {
    audio_ = a;
    if (audio_) audio_->setPaused(audioHeld());
}

void Engine::holdAudio(AudioHold why, bool on) {
    unsigned before = audioHold_;
    if (on) audioHold_ |= unsigned(why);
    else audioHold_ &= ~unsigned(why);
    if (audio_ && (before != 0) != (audioHold_ != 0)) audio_->setPaused(audioHold_ != 0);
}

void Engine::pointerDown(Vec2 px, bool touch, int finger) {
    ++presses_[touch ? 1 : 0];
    bool taken = false;
    auto ovs = overlays_;
    for (auto it = ovs.rbegin(); it != ovs.rend() && !taken; ++it) taken = (*it)->press(px);
    if (taken || gameBlocked()) {
        if (std::find(swallowed_.begin(), swallowed_.end(), finger) == swallowed_.end()) swallowed_.push_back(finger);
        return;
    }
    input_.pointerDown(px, touch, finger);
}

void Engine::pointerMove(Vec2 px, int finger) {
    if (std::find(swallowed_.begin(), swallowed_.end(), finger) != swallowed_.end()) return;
    input_.pointerMove(px, finger);
}

void Engine::pointerUp(int finger) {
    auto it = std::find(swallowed_.begin(), swallowed_.end(), finger);
    if (it != swallowed_.end()) {
        swallowed_.erase(it);
        return;
    }
    input_.pointerUp(finger);
}

void Engine::dispatchPointer() {
    auto deliver = [](Object* o, void (Behaviour::*fn)()) {
        std::size_t n = o->behaviours_.size();
        ObjectId id = o->id();
        for (std::size_t i = 0; i < n && i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (b->isActiveAndEnabled()) (b->*fn)();
            if (!o->engine_->get(id)) return;
        }
    };
    // Every touch is delivered on its own, with the pointer focused on it. An object already held by one finger
    // ignores a second one, so a second finger can neither steal nor end the first one's drag.
    auto held = [&](const Object& o) {
        for (auto& b : o.behaviours_)
            if (b->takesEveryFinger()) return false;
        return std::any_of(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.second == o.id(); });
    };
    const std::vector<Touch> touches = input_.touches();
    for (const Touch& t : touches) {
        input_.setFocus(t.finger);
        auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.first == t.finger; });
        if (t.began) {
            Object* o = pick(camera_.screenToWorld(t.screen).xy());
            if (o && !held(*o)) {
                pressed_.push_back({t.finger, o->id()});
                deliver(o, &Behaviour::onPress);
            }
        } else if (it != pressed_.end() && !t.ended) {
            if (Object* o = get(it->second); o && !o->destroyed_) deliver(o, &Behaviour::onDrag);
        }
        if (t.ended && it != pressed_.end()) {
            ObjectId id = it->second;
            pressed_.erase(it);
            if (Object* o = get(id); o && !o->destroyed_) deliver(o, &Behaviour::onRelease);
        }
    }
    input_.setFocus(std::nullopt);
}

bool Engine::colliderContains(const Object& o, Vec2 p) const {
    const BoxCollider* c = o.collider();
    if (!c || !c->enabled) return false;
    // An object scaled to nothing (a button hidden at zero scale) covers no point.
    Vec3 ws = o.worldScale();
    if (ws.x == 0 || ws.y == 0) return false;
    Vec3 l = o.worldToLocal({p.x, p.y, 0});
    return std::fabs(l.x - c->center.x) <= c->size.x / 2 && std::fabs(l.y - c->center.y) <= c->size.y / 2;
}

std::vector<Engine::Hit> Engine::raycast(Vec2 p) const {
    std::vector<Hit> hits;
    if (!Camera::inDesignArea(p)) return hits;  // off stage: nothing to touch
    for (auto id : order_) {
        Object* o = get(id);
        if (!o || o->destroyed_ || !o->collider_ || !o->activeInHierarchy()) continue;
        if (colliderContains(*o, p)) hits.push_back({o, o->position().z - Camera::kZ});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        int oa = a.object->sprite() ? a.object->sprite()->order : 0;
        int ob = b.object->sprite() ? b.object->sprite()->order : 0;
        if (oa != ob) return oa > ob;
        return a.object->serial() > b.object->serial();
    });
    return hits;
}

bool Engine::isHeld(const Object* o) const {
    return o && std::any_of(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.second == o->id(); });
}

Object* Engine::pick(Vec2 p) const {
    auto hits = raycast(p);
    return hits.empty() ? nullptr : hits.front().object;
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

void Engine::registerSequence(Sequence::promise_type* p) { waiting_.push_back(p); }

void Engine::forgetSequence(Sequence::promise_type* p) {
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (*it == p) {
            *it = nullptr;
            return;
        }
}

std::size_t Engine::waitingSequenceCount() const {
    return std::size_t(std::count_if(waiting_.begin(), waiting_.end(), [](auto* p) { return p != nullptr; }));
}

void Engine::resumeSequences() {
    std::size_t n = waiting_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Sequence::promise_type* p = waiting_[i];
        if (!p || p->wait == Sequence::WaitKind::none) continue;
        if (frame_ <= p->startFrame) continue;
        bool ready = false;
        switch (p->wait) {
            case Sequence::WaitKind::gameTime: ready = now_ >= p->until; break;
            case Sequence::WaitKind::realTime: ready = realNow_ >= p->until; break;
            case Sequence::WaitKind::nextFrame: ready = true; break;
            case Sequence::WaitKind::none: break;
        }
        if (!ready) continue;
        auto h = Sequence::Handle::from_promise(*p);
        p->wait = Sequence::WaitKind::none;
        h.resume();
        if (h.done()) h.destroy();
    }
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), nullptr), waiting_.end());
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

// ---- services ----------------------------------------------------------------------------------------------------

void Engine::setMusicOn(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    for (Object* o : allObjects())
        if (auto* a = o->audio(); a && a->music) a->switchChanged(on);
}

void Engine::setEffectsOn(bool on) {
    if (on == effectsOn_) return;
    effectsOn_ = on;
    for (Object* o : allObjects())
        if (auto* a = o->audio(); a && !a->music) a->switchChanged(on);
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
