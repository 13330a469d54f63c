/*
 * Runs the game: it holds the objects, builds them from scene JSON and steps them frame by frame.
 * tick() advances the overlays and, unless one blocks the game, calls frame(), which goes through
 * pending load, clock, input, starts, updates, sequences and removals in that order. A new scene
 * is built and its references resolved while the old one still stands; only then is the old one
 * unloaded and the new one woken. Objects live in reusable slots and are named by index and
 * generation. destroy() marks and queues, and endOfFrame() frees.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/loader_internal.h"
#include "platform/tween.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

namespace {
// The engine that Engine::current() answers with. The constructor, the destructor, frame() and
// loadSceneNow() set it, so with several engines it is the one entered last.
Engine* g_current = nullptr;

// std::tolower takes unsigned char values; a negative char passed straight in would be undefined
// behaviour.
std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}
}  // namespace

// Objects point straight into doc through source_ and share ownership through sourceKeep_. The
// document therefore outlives its scene while a kept object still needs it, and its nodes must not
// be moved or edited after a build.
struct Engine::SceneData {
    std::string name;
    std::string file;
    json doc;
};

// The base class is initialised before the members, so the message is put together from f, p and r
// before they are moved away.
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
    // Particles draw from a stream of their own, so the number of particles on screen does not
    // shift the draws the game makes from random_ with the same seed.
    particleRandom_.seed(config_.seed ^ 0x9e3779b97f4a7c15ull);
    camera_.setScreen(config_.screenWidth, config_.screenHeight);
    targetFps_ = config_.refreshRate;
    // The log belongs to the whole process, so a config that does not ask for quiet leaves the
    // present setting alone.
    if (config_.quietLog) Log::setQuiet(true);

    fs::path buildFile = config_.sceneDir / "build.json";
    std::ifstream in(buildFile);
    // Without the list the engine still comes up, but buildIndexOf() finds nothing and every load
    // by name is refused with a log line.
    if (!in) {
        Log::error("no build list: " + buildFile.string());
        return;
    }
    try {
        json j = json::parse(in);
        // Names are added as they are read, so a bad entry ends the list there but keeps the names
        // before it. A missing "scenes" throws as well and leaves the list empty.
        for (auto& s : j.at("scenes")) buildList_.push_back(s.get<std::string>());
    } catch (const std::exception& e) {
        Log::error(buildFile.string() + ": " + e.what());
    }
}

Engine::~Engine() {
    // Destructors and sequence clean-up that run below may ask for Engine::current(), which has to
    // be this engine even if another one was entered last.
    g_current = this;
    tweens_->clear();
    // Objects first (their behaviours own their sequences), then whatever sequences belong to nobody.
    for (auto& slot : slots_) {
        if (!slot.object) continue;
        // Sequences are stopped while every object still exists, since their locals may refer to
        // other objects. The engine itself calls neither onDisable() nor onDestroy() when it ends.
        for (auto& b : slot.object->behaviours_) b->stopSequences();
    }
    // Works on a copy, because destroying a suspended sequence runs the destructors of its locals,
    // and these can reach back into waiting_. Null entries are sequences already forgotten.
    auto waiting = waiting_;
    for (auto* p : waiting)
        if (p) Sequence::Handle::from_promise(*p).destroy();
    waiting_.clear();
    for (auto& slot : slots_) slot.object.reset();
    kept_.clear();
    g_current = nullptr;
}

// Never returns without an engine: it logs and aborts. Code that can do without one asks
// currentOrNull().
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
    // The generation tells a slot's present object from earlier ones. Once the object {4, 2} is
    // freed, slot 4 has generation 3 and the old id gives null, even with a new object in the
    // slot. An object marked destroyed but not yet freed is still returned, so callers test
    // destroyed_ themselves.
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
    // The reference is taken only after emplace_back(), which may move all slots. The objects
    // themselves are on the heap, so pointers to them stay valid when slots_ grows.
    Slot& s = slots_[index];
    ObjectId id{index, s.generation};
    s.object.reset(new Object(*this, id, std::move(name), nextSerial()));
    Object& o = *s.object;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        // A child made under a kept object is kept too, so the next load does not split the tree.
        if (parent->keep_) o.keep_ = true;
    }
    o.inIndex_ = true;
    nameIndex_[o.name_].push_back(id);
    // order_ holds ids in order of creation, and updates, hit tests and allObjects() follow it.
    order_.push_back(id);
    return o;
}

// Takes the object out of the list for oldName and, unless remove is set, files it under its
// present name. A rename therefore has to change name_ first and pass the old name here. Empty
// lists are erased so the index does not fill up with dead names.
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
        // The first active object filed under the name wins. A renamed object is filed at the end
        // of its new name's list, so it comes after those already there.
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

// Walks every object on each call, and leaves out those marked destroyed but not yet freed.
std::size_t Engine::objectCount() const { return allObjects().size(); }

bool Engine::send(std::string_view objectName, std::string_view method, std::optional<int> arg) {
    // Only active objects are reached, as find() skips the rest; a missing receiver is logged and
    // answered with false.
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
        // The whole subtree is marked at once, so searches and updates skip it from now on while
        // pointers to it stay valid until it is freed. A second destroy() on any part of it does
        // nothing.
        x->destroyed_ = true;
        for (auto* c : x->children_) stack.push_back(c);
    }
    // Only the root is queued, since destroyNow() goes down to the children itself.
    pendingDestroy_.push_back(o->id());
}

void Engine::destroyNow(Object* o) {
    // Children first, so that every behaviour sees its parent still there in onDestroy.
    auto kids = o->children_;
    for (auto* c : kids) destroyNow(c);
    for (auto& b : o->behaviours_) {
        // onDisable() answers an earlier onEnable() only. The flag is cleared before the call, so
        // the pair cannot be closed twice if the callback leads back here.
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
    // The children from before are gone by now; what is left was added by the callbacks above. It
    // is cut loose so that it does not point to a freed parent.
    for (auto* c : o->children_) c->parent_ = nullptr;
    if (o->inIndex_) indexName(*o, o->name_, true);
    // Fingers holding this object let go of it without an onRelease().
    std::erase_if(pressed_, [&](auto& f) { return f.second == o->id(); });
    ObjectId id = o->id();
    Slot& s = slots_[id.index];
    s.object.reset();
    // Must happen before the slot is handed out again, or ids to the dead object would reach the
    // next one. order_ still holds the id; the callers sweep it out.
    ++s.generation;
    freeSlots_.push_back(id.index);
}

// The owner's id travels with the pointer: if the object is freed first, get() fails and the
// pointer is not touched.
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
    // The assignment also copies owner, which would leave the new sprite pointing at the original
    // object.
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
    // doc is not const here, so [] on a missing key would insert it; contains() has to be asked
    // first.
    sb.templates = scene_ && scene_->doc.contains("templates") ? &scene_->doc["templates"] : nullptr;
    return sb;
}

// Last step of both ways to copy: references first, then the parent, then waking, so that no
// awake() sees an unresolved reference. On a bad reference the whole copy is freed and null
// returned.
Object* Engine::finishCopy(Object* copy, Object* parent, SceneBuild& sb) {
    try {
        resolveRefs(sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    // Parented before wake(), which skips objects that are not active in the hierarchy; under an
    // inactive parent the copy therefore stays asleep.
    if (parent) copy->setParent(parent, true);
    wake(sb.built);
    return copy;
}

Object* Engine::instantiate(const Object& original, Object* parent) {
    SceneBuild sb = copyBuild();
    Object* copy = nullptr;
    try {
        // Copied without a parent at first. Were the copy put under the original straight away,
        // copyTree() would find it among the children it is still walking.
        copy = copyTree(original, nullptr, sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    // The copy has no parent yet, so its local values are its world values. An original at x = 1
    // under a plain parent at x = 10 gives a copy at x = 11.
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
        // The reference holds the scene document its node lives in, so a template can still be
        // built after that scene has been replaced. The cast back holds only if keep was made from
        // a SceneData; without one, the running scene is used.
        auto keep = std::static_pointer_cast<SceneData>(std::const_pointer_cast<void>(t.keep));
        copy = build(*t.node, nullptr, keep ? keep : scene_, "$.templates(" + t.name + ")", sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    return finishCopy(copy, parent, sb);
}

// ---- scene data --------------------------------------------------------------------------------------------------

namespace {
// Throws, so the readers below can go on as if their checks had passed. The DataError carries file
// and JSON path up to whoever started the build, and that caller rolls back.
[[noreturn]] void bad(const SceneBuild& b, const std::string& path, const std::string& why) {
    throw DataError(b.file, path, why);
}

// Expects v to be a number already; callers check that first, so the only refusal left here is the
// range.
float fnum(const json& v, const SceneBuild& b, const std::string& path) {
    auto f = dataFloat(v);
    if (!f) bad(b, path, "number out of range");
    return *f;
}

// Only z of def is used, when two numbers are given: a scale of [2, 3] with default {1, 1, 1}
// becomes {2, 3, 1}.
Vec3 vec3(const json& v, const SceneBuild& b, const std::string& path, Vec3 def) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) bad(b, path, "expected [x, y] or [x, y, z]");
    for (auto& e : v)
        if (!e.is_number()) bad(b, path, "expected numbers");
    return {fnum(v[0], b, path), fnum(v[1], b, path), v.size() == 3 ? fnum(v[2], b, path) : def.z};
}

Vec2 vec2(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) bad(b, path, "expected [x, y]");
    return {fnum(v[0], b, path), fnum(v[1], b, path)};
}

Color color(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_array() || v.size() < 3 || v.size() > 4) bad(b, path, "expected [r, g, b] or [r, g, b, a]");
    for (auto& e : v)
        if (!e.is_number()) bad(b, path, "expected numbers");
    // Without a fourth number the colour is opaque.
    return {fnum(v[0], b, path), fnum(v[1], b, path), fnum(v[2], b, path), v.size() == 4 ? fnum(v[3], b, path) : 1.f};
}

float num(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_number()) bad(b, path, "expected a number");
    return fnum(v, b, path);
}

int integer(const json& v, const SceneBuild& b, const std::string& path) {
    // Judged by how the number is written: 3 passes, while 3.0 is read as a floating-point number
    // and refused.
    if (!v.is_number_integer()) bad(b, path, "expected a whole number");
    auto i = dataInt(v);
    if (!i) bad(b, path, "whole number out of range");
    return *i;
}

std::string str(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_string()) bad(b, path, "expected a string");
    return v.get<std::string>();
}

// Collections and sounds are looked up under the asset folders: a name is a plain name, never a way out.
std::string plainName(const json& v, const SceneBuild& b, const std::string& path) {
    std::string s = str(v, b, path);
    if (!isPlainName(s)) bad(b, path, "expected a plain name, not a path");
    return s;
}

bool boolean(const json& v, const SceneBuild& b, const std::string& path) {
    if (!v.is_boolean()) bad(b, path, "expected true or false");
    return v.get<bool>();
}


// Refuses a misspelt key instead of ignoring it. It also makes sure that node is an object, which
// the callers rely on when they use contains() and [] afterwards.
void onlyKeys(const json& node, std::initializer_list<const char*> keys, const SceneBuild& b, const std::string& path) {
    if (!node.is_object()) bad(b, path, "expected an object");
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool ok = false;
        for (const char* k : keys) ok = ok || it.key() == k;
        if (!ok) bad(b, path + "." + it.key(), "unknown key");
    }
}

std::pair<float, float> range(const json& v, const SceneBuild& b, const std::string& path) {
    // A single number fills both ends: 2 gives {2, 2}, and [1, 3] gives {1, 3}.
    if (v.is_number()) return {fnum(v, b, path), fnum(v, b, path)};
    Vec2 r = vec2(v, b, path);
    return {r.x, r.y};
}
}  // namespace

// Creates, attaches and configures the behaviours of one node in array order, which is also the
// order they are woken and updated in. Used for scene nodes and for copies; a node without the key
// has none.
void Engine::configureBehaviours(Object& o, const json& node, const std::string& path, SceneBuild& b) {
    auto it = node.find("behaviours");
    if (it == node.end()) return;
    if (!it->is_array()) bad(b, path + ".behaviours", "expected an array");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& bn = (*it)[i];
        std::string bp = path + ".behaviours[" + std::to_string(i) + "]";
        onlyKeys(bn, {"type", "settings", "enabled"}, b, bp);
        if (!bn.contains("type")) bad(b, bp, "missing \"type\"");
        std::string type = str(bn["type"], b, bp + ".type");
        BehaviourFactory f = findBehaviourFactory(type);
        if (!f) bad(b, bp + ".type", "unknown behaviour type \"" + type + "\"");
        std::unique_ptr<Behaviour> beh = f();
        Behaviour& ref = o.attach(std::move(beh), false);
        // Sets the field directly, so no callback runs during a build; wake() looks at it later to
        // decide on onEnable().
        if (bn.contains("enabled")) ref.enabled_ = boolean(bn["enabled"], b, bp + ".enabled");
        const json* settings = bn.contains("settings") ? &bn["settings"] : nullptr;
        if (settings && !settings->is_object()) bad(b, bp + ".settings", "expected an object");
        // configure() runs even when the node has no settings, with a null pointer for them, so
        // every behaviour passes through it before it wakes.
        Settings s(settings, bp + ".settings", &b);
        ref.configure(s);
    }
}

// Builds one node and everything under it, depth first, without running awake() or start(). Any
// bad value throws, and b.built then tells the caller what to roll back.
Object* Engine::build(const json& node, Object* parent, const std::shared_ptr<SceneData>& scene,
                      const std::string& path, SceneBuild& b) {
    // Real scenes nest a handful of levels; a limit far above that keeps a hostile file off the stack.
    if (++b.depth > kMaxSceneDepth) bad(b, path, "nested deeper than " + std::to_string(kMaxSceneDepth) + " levels");
    // Takes the level back on return and on a throw alike, so depth counts nesting only: a hundred
    // siblings under one parent are all at the same level.
    struct Leave { int& d; ~Leave() { --d; } } leave{b.depth};
    onlyKeys(node, {"name", "tag", "active", "position", "scale", "rotation", "keep", "sprite", "animator",
                    "collider", "audio", "particles", "text", "ui", "behaviours", "children", "comment"},
             b, path);
    if (!node.contains("name")) bad(b, path, "missing \"name\"");
    // The name is read before create() runs, so a node with a bad name leaves no object behind.
    Object& o = create(str(node["name"], b, path + ".name"), parent);
    // Recorded at once: anything below may throw, and rollback() frees only what is listed here.
    b.built.push_back(&o);
    // A plain pointer into the document, which later copies read their behaviours from. The shared
    // pointer on the next line keeps that document alive.
    o.source_ = &node;
    o.sourceKeep_ = scene;
    if (node.contains("tag")) o.tag = str(node["tag"], b, path + ".tag");
    if (node.contains("active")) o.active_ = boolean(node["active"], b, path + ".active");
    if (node.contains("position")) o.localPos_ = vec3(node["position"], b, path + ".position", {0, 0, 0});
    if (node.contains("scale")) o.localScale_ = vec3(node["scale"], b, path + ".scale", {1, 1, 1});
    if (node.contains("rotation")) o.localRot_ = num(node["rotation"], b, path + ".rotation");

    if (node.contains("sprite")) {
        const json& s = node["sprite"];
        std::string sp = path + ".sprite";
        onlyKeys(s, {"collection", "frame", "order", "color", "group", "mask"}, b, sp);
        Sprite& spr = o.addSprite();
        if (!s.contains("collection")) bad(b, sp, "missing \"collection\"");
        spr.collection = plainName(s["collection"], b, sp + ".collection");
        if (s.contains("frame")) {
            spr.frame = str(s["frame"], b, sp + ".frame");
            // A missing frame is logged but does not refuse the scene. With no art at all the
            // check is skipped, as one line has already said so.
            if (!artMissing_ && !assets_->hasFrame(spr.collection, spr.frame))
                Log::error(b.file + ": " + sp + ".frame: no frame \"" + spr.frame + "\" in collection \"" +
                           spr.collection + "\"");
        }
        if (s.contains("order")) spr.order = integer(s["order"], b, sp + ".order");
        if (s.contains("color")) spr.color = color(s["color"], b, sp + ".color");
        if (s.contains("group")) spr.group = str(s["group"], b, sp + ".group");
        if (s.contains("mask")) spr.mask = str(s["mask"], b, sp + ".mask");
    }
    if (node.contains("animator")) {
        const json& a = node["animator"];
        std::string ap = path + ".animator";
        onlyKeys(a, {"default", "clips", "playOnStart"}, b, ap);
        Animator& an = o.addAnimator();
        if (a.contains("clips")) {
            const json& clips = a["clips"];
            if (!clips.is_object()) bad(b, ap + ".clips", "expected an object of clips");
            for (auto it = clips.begin(); it != clips.end(); ++it) {
                std::string cp = ap + ".clips." + it.key();
                onlyKeys(*it, {"frames", "fps", "wrap"}, b, cp);
                AnimationClip c;
                c.name = it.key();
                if (!it->contains("frames") || !(*it)["frames"].is_array()) bad(b, cp + ".frames", "expected an array of frame names");
                for (auto& f : (*it)["frames"]) c.frames.push_back(str(f, b, cp + ".frames"));
                if (it->contains("fps")) c.fps = num((*it)["fps"], b, cp + ".fps");
                if (it->contains("wrap")) {
                    std::string w = str((*it)["wrap"], b, cp + ".wrap");
                    if (w == "loop") c.loop = true;
                    else if (w != "once") bad(b, cp + ".wrap", "expected \"once\" or \"loop\"");
                }
                an.clips[c.name] = std::move(c);
            }
        }
        if (a.contains("default")) {
            an.defaultClip = str(a["default"], b, ap + ".default");
            // Checked once all clips are in, so a default may name any of them. An animator with
            // clips but no default falls back to the first entry of an.clips.
            if (!an.clips.count(an.defaultClip)) bad(b, ap + ".default", "no clip named \"" + an.defaultClip + "\"");
        } else if (!an.clips.empty()) {
            an.defaultClip = an.clips.begin()->first;
        }
    }
    if (node.contains("collider")) {
        const json& c = node["collider"];
        std::string cp = path + ".collider";
        BoxCollider& col = o.addCollider();
        if (c.is_string()) {
            if (c.get<std::string>() != "auto") bad(b, cp, "expected \"auto\" or {\"size\": [w, h]}");
            // "auto" takes its size from the sprite frame, so the sprite block has to be handled
            // before this one, whatever the order of the keys in the file.
            if (!o.sprite_) bad(b, cp, "\"auto\" needs a sprite");
            col.size = assets_->frameSize(o.sprite_->collection, o.sprite_->frame);
        } else {
            onlyKeys(c, {"size", "center", "depth", "enabled"}, b, cp);
            if (c.contains("size")) col.size = vec2(c["size"], b, cp + ".size");
            if (c.contains("center")) col.center = vec2(c["center"], b, cp + ".center");
            if (c.contains("depth")) col.depth = num(c["depth"], b, cp + ".depth");
            if (c.contains("enabled")) col.enabled = boolean(c["enabled"], b, cp + ".enabled");
        }
    }
    if (node.contains("audio")) {
        const json& a = node["audio"];
        std::string ap = path + ".audio";
        onlyKeys(a, {"clip", "loop", "volume", "playOnStart", "music"}, b, ap);
        AudioSource& au = o.addAudio();
        if (a.contains("clip")) au.clip = plainName(a["clip"], b, ap + ".clip");
        if (a.contains("loop")) au.loop = boolean(a["loop"], b, ap + ".loop");
        if (a.contains("volume")) au.volume = num(a["volume"], b, ap + ".volume");
        if (a.contains("playOnStart")) au.playOnStart = boolean(a["playOnStart"], b, ap + ".playOnStart");
        if (a.contains("music")) au.music = boolean(a["music"], b, ap + ".music");
    }
    if (node.contains("particles")) {
        const json& p = node["particles"];
        std::string pp = path + ".particles";
        onlyKeys(p, {"collection", "frame", "duration", "loop", "burst", "rate", "lifetime", "speed", "angle",
                     "spread", "gravity", "size", "spin", "color", "fade", "order", "playOnStart"},
                 b, pp);
        // Settings the node does not name keep the defaults of ParticleSettings.
        ParticleSettings& s = o.addParticles().settings;
        if (p.contains("collection")) s.collection = plainName(p["collection"], b, pp + ".collection");
        if (p.contains("frame")) s.frame = str(p["frame"], b, pp + ".frame");
        if (p.contains("duration")) s.duration = num(p["duration"], b, pp + ".duration");
        if (p.contains("loop")) s.loop = boolean(p["loop"], b, pp + ".loop");
        if (p.contains("burst")) s.burst = integer(p["burst"], b, pp + ".burst");
        if (p.contains("rate")) s.rate = num(p["rate"], b, pp + ".rate");
        if (p.contains("lifetime")) std::tie(s.lifetimeMin, s.lifetimeMax) = range(p["lifetime"], b, pp + ".lifetime");
        if (p.contains("speed")) std::tie(s.speedMin, s.speedMax) = range(p["speed"], b, pp + ".speed");
        if (p.contains("angle")) std::tie(s.angleMin, s.angleMax) = range(p["angle"], b, pp + ".angle");
        if (p.contains("spread")) s.spread = vec2(p["spread"], b, pp + ".spread");
        if (p.contains("gravity")) s.gravity = num(p["gravity"], b, pp + ".gravity");
        // Unlike the pairs around it, this one is a start and an end: [1, 0] sets sizeStart to 1
        // and sizeEnd to 0.
        if (p.contains("size")) std::tie(s.sizeStart, s.sizeEnd) = range(p["size"], b, pp + ".size");
        if (p.contains("spin")) std::tie(s.spinMin, s.spinMax) = range(p["spin"], b, pp + ".spin");
        if (p.contains("color")) s.color = color(p["color"], b, pp + ".color");
        if (p.contains("fade")) s.fade = boolean(p["fade"], b, pp + ".fade");
        if (p.contains("order")) s.order = integer(p["order"], b, pp + ".order");
        if (p.contains("playOnStart")) s.playOnStart = boolean(p["playOnStart"], b, pp + ".playOnStart");
    }
    if (node.contains("text")) {
        const json& t = node["text"];
        std::string tp = path + ".text";
        onlyKeys(t, {"text", "size", "color", "order", "align"}, b, tp);
        Text& tx = o.addText();
        if (t.contains("text")) tx.text = str(t["text"], b, tp + ".text");
        if (t.contains("align")) {
            std::string a = str(t["align"], b, tp + ".align");
            if (a != "left" && a != "center") bad(b, tp + ".align", "expected \"left\" or \"center\"");
            tx.alignLeft = a == "left";
        }
        if (t.contains("size")) tx.size = num(t["size"], b, tp + ".size");
        if (t.contains("color")) tx.color = color(t["color"], b, tp + ".color");
        if (t.contains("order")) tx.order = integer(t["order"], b, tp + ".order");
    }
    if (node.contains("ui")) {
        const json& u = node["ui"];
        std::string up = path + ".ui";
        onlyKeys(u, {"rect", "image", "slider", "canvasScaler"}, b, up);
        UiParts& ui = o.addUi();
        if (u.contains("rect")) ui.rect = vec2(u["rect"], b, up + ".rect");
        if (u.contains("image")) ui.image = color(u["image"], b, up + ".image");
        if (u.contains("slider")) ui.slider = num(u["slider"], b, up + ".slider");
        if (u.contains("canvasScaler")) ui.canvasScaler = boolean(u["canvasScaler"], b, up + ".canvasScaler");
    }
    // Behaviours are configured when the node's own components exist but its children do not, so
    // configure() can look at the former only.
    configureBehaviours(o, node, path, b);
    if (node.contains("children")) {
        const json& ch = node["children"];
        if (!ch.is_array()) bad(b, path + ".children", "expected an array");
        // Children are built in array order, which makes that their order of creation and so their
        // order of update.
        for (std::size_t i = 0; i < ch.size(); ++i)
            build(ch[i], &o, scene, path + ".children[" + std::to_string(i) + "]", b);
    }
    // "keep" is checked for its type on every node but takes effect on root objects only.
    if (node.contains("keep") && boolean(node["keep"], b, path + ".keep") && !parent) o.keepAcrossLoads();
    return &o;
}

// Turns the names collected during a build into object references, once all objects exist, so that
// a node can refer to one further down the file. Of several objects with the same name, the first
// one built is taken.
void Engine::resolveRefs(SceneBuild& b) {
    for (auto& r : b.refs) {
        Object* target = nullptr;
        for (Object* o : b.built)
            if (o->name() == r.name) { target = o; break; }
        // While a scene loads, the old one is still alive. Only kept objects may be matched then,
        // or a reference would lead to an object about to be unloaded; copies set anyLiveObject
        // and may match any.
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

// Needs built in the order build() and copyTree() fill it, parents first, as it runs backwards
// over it. The pointers in it are dead afterwards.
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
        // Raised as in destroyNow(), so that ids handed out during the refused build find nothing.
        ++slots_[id.index].generation;
        freeSlots_.push_back(id.index);
    }
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !get(id); }), order_.end());
}

// Wakes freshly built objects in two rounds: awake() and onEnable() for all of them first, then
// sounds, particles and animators set to play on start. Inactive objects are passed over in both.
void Engine::wake(const std::vector<Object*>& built) {
    // Ids rather than pointers are kept across the callbacks, since an awake() may destroy objects
    // in the list.
    std::vector<ObjectId> ids;
    for (Object* o : built) ids.push_back(o->id());
    for (ObjectId id : ids) {
        Object* o = get(id);
        if (!o || o->destroyed_ || !o->activeInHierarchy()) continue;
        // The index and the size are read afresh each time because awake() may attach behaviours,
        // which can move the list. New ones are reached too, and awoken_ keeps a behaviour from
        // waking twice.
        for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (b->removing_ || b->awoken_) continue;
            // A behaviour that switches its object off in awake() leaves the ones after it asleep.
            if (!o->activeInHierarchy()) break;
            b->awoken_ = true;
            b->awake();
            // Everything is asked again, as awake() may have disabled or removed the behaviour or
            // switched the object off. Only an enabled one is queued for start().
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
            // The animator's playOnStart is not stored in the component by build(), so it is read
            // from the node here; a node that does not give it means false.
            const json& n = *static_cast<const json*>(o->source_);
            if (n.contains("animator") && n["animator"].value("playOnStart", false)) o->animator_->play();
        }
    }
}

// Compares without regard to case, so "menu" finds "Menu"; gives -1 when nothing matches.
int Engine::buildIndexOf(std::string_view name) const {
    std::string l = lower(name);
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (lower(buildList_[i]) == l) return int(i);
    return -1;
}

// Only notes the wish; frame() carries it out at the start of a frame. A second call before then
// replaces the first.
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
    // Three frames count this down from 3 to 0 and the fourth loads the scene.
    pendingFrames_ = 3;
}

bool Engine::loadSceneNow(std::string_view name) {
    // The engine that was current is put back afterwards, so a load in one engine does not
    // redirect calls meant for another.
    Engine* saved = g_current;
    g_current = this;
    bool ok = loadSceneFile(std::string(name));
    // The scene starts at the time it is loaded, as a scene loaded within a frame starts in that frame.
    if (ok) runStarts();
    g_current = saved ? saved : this;
    return ok;
}

// Frees the old scene, with callbacks, and spares the kept objects and the incoming ones, which
// are already in order_. The sweeps after it drop queued work whose object has gone, while entries
// for the survivors stay.
void Engine::unloadScene(const std::vector<Object*>& incoming) {
    std::set<const Object*> fresh(incoming.begin(), incoming.end());
    // Roots are gathered before anything is freed, because the callbacks in destroyNow() may
    // create objects and so change order_.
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

// Loads a scene from the build list. Everything that can refuse it happens inside the try; on
// refusal the partial build is freed, lastError_ is set and the running scene carries on.
bool Engine::loadSceneFile(const std::string& name) {
    int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("no scene named \"" + name + "\" in the build list");
        return false;
    }
    auto scene = std::make_shared<SceneData>();
    // Takes the spelling from the build list, not the caller's, so the file is found on a disk
    // that tells upper from lower case.
    scene->name = buildList_[std::size_t(index)];
    fs::path file = config_.sceneDir / (scene->name + ".json");
    scene->file = file.string();
    SceneBuild b;
    b.file = scene->file;
    b.keep = scene;
    try {
        std::string why;
        auto text = readDataFile(file, kMaxSceneBytes, why);
        if (!text) throw DataError(scene->file, "$", why);
        try {
            scene->doc = json::parse(*text);
        } catch (const json::exception& e) {  // also a number too large for a double (1e400)
            throw DataError(scene->file, "$", std::string("not valid JSON: ") + e.what());
        }
        // The text is no longer needed once parsed, so it is freed before the objects are built.
        text.reset();
        onlyKeys(scene->doc, {"background", "objects", "templates", "comment"}, b, "$");
        if (scene->doc.contains("templates")) {
            if (!scene->doc["templates"].is_array()) bad(b, "$.templates", "expected an array");
            b.templates = &scene->doc["templates"];
        }
        // Held aside until the build has passed, so a refused scene does not change the background
        // of the running one.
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
    // From here on the load is not refused. The old scene goes before wake() runs, so an awake()
    // in the new scene does not find old objects by name.
    unloadScene(b.built);
    if (audio_) audio_->sceneEnded();
    preparing_.clear();  // a hint for one load
    scene_ = scene;
    currentIndex_ = index;
    currentName_ = scene->name;
    ++sceneGeneration_;
    // Also lets go of kept objects, so a drag does not carry over into the new scene.
    pressed_.clear();
    input_.rearmBackKey();
    wake(b.built);
    return true;
}

// Lists collection and frame pairs from a scene file without building or checking it. An unknown
// name or text that is not JSON gives an empty list, and repeated pairs stay in.
std::vector<std::pair<std::string, std::string>> Engine::framesNamedBy(std::string_view name) const {
    std::vector<std::pair<std::string, std::string>> out;
    int index = buildIndexOf(name);
    if (index < 0) return out;
    std::ifstream in(config_.sceneDir / (buildList_[std::size_t(index)] + ".json"));
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) return out;
    // Any node with a "collection" names art: its "frame", and the frames of an animator beside it.
    auto walk = [&](auto& self, const json& n, const std::string* collection) -> void {
        if (n.is_array()) {
            for (const json& v : n) self(self, v, collection);
            return;
        }
        if (!n.is_object()) return;
        // The collection in force is handed down the tree. own belongs to this call, so the
        // pointer to it lasts through the recursion below.
        const std::string* here = collection;
        std::string own;
        if (auto c = n.find("collection"); c != n.end() && c->is_string()) {
            own = c->get<std::string>();
            here = &own;
            if (auto f = n.find("frame"); f != n.end() && f->is_string()) out.emplace_back(own, f->get<std::string>());
        }
        // A sprite's collection also counts for the animator beside it: sprite {collection "a",
        // frame "b"} with a clip of frames ["c"] gives the pairs (a, c) and (a, b).
        if (auto sp = n.find("sprite"); sp != n.end() && sp->is_object())
            if (auto c = sp->find("collection"); c != sp->end() && c->is_string()) {
                own = c->get<std::string>();
                here = &own;
            }
        if (auto f = n.find("frames"); f != n.end() && f->is_array() && here)
            for (const json& v : *f)
                if (v.is_string()) out.emplace_back(*here, v.get<std::string>());
        for (auto& [k, v] : n.items())
            if (k != "frames") self(self, v, here);
    };
    walk(walk, doc, nullptr);
    return out;
}

// ---- the frame ---------------------------------------------------------------------------------------------------

void Engine::frame(Flicks dt, Flicks realDt) {
    // Set on every frame, so with several engines the callbacks below find the one that is
    // stepping.
    g_current = this;
    inFrame_ = true;
    ++frame_;
    // 1. pending scene load
    if (pendingLoad_) {
        if (pendingFrames_ > 0) {
            --pendingFrames_;
        } else {
            // The wish is copied and cleared before loading, so a loadScene() made in the new
            // scene's awake() is kept for the next frame.
            std::string name = *pendingLoad_;
            pendingLoad_.reset();
            // A refused scene falls back to refusedLoadScene_, unless that was the very scene
            // refused, which would only fail again.
            if (!loadSceneFile(name) && refusedLoadScene_ && lower(name) != lower(*refusedLoadScene_))
                loadSceneFile(*refusedLoadScene_);
        }
    }
    // 2. clock
    dt_ = dt;
    realDt_ = realDt;
    // Game time and real time advance separately, so a caller can step them by different amounts;
    // sequences can wait on either.
    now_ += dt;
    realNow_ += realDt;
    for (std::size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i].second();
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

void Engine::tick(double realSeconds) {
    // Walks a copy, because an overlay's tick may add or remove overlays.
    for (auto* o : std::vector<Overlay*>(overlays_)) o->tick(realSeconds);
    // Whatever a banner covers now (shown, hidden, the window resized) the design area keeps clear of.
    Insets in;
    for (auto* o : overlays_) {
        // The largest value on each side counts, not the sum: covers of 50 and 90 at the bottom
        // give 90.
        Insets c = o->covers(camera_.screenWidth(), camera_.screenHeight(), config_.dpi);
        in = {std::max(in.top, c.top), std::max(in.bottom, c.bottom), std::max(in.left, c.left),
              std::max(in.right, c.right)};
    }
    camera_.setInsets(in);
    // Comes before the early return, so sound is held on the same tick that the game stops getting
    // frames, and let go once nothing blocks it.
    holdAudio(AudioHold::fullScreenAd, gameBlocked());
    // The game under a full-screen ad gets no frames, as on a phone.
    if (gameBlocked()) return;
    // Both clocks get the same step here: 1/60 s is 11760000 flicks.
    Flicks dt = toFlicks(realSeconds);
    frame(dt, dt);
}

void Engine::setAudioBackend(AudioBackend* a) {
    audio_ = a;
    // A new backend knows nothing of holds already in force, so it is told at once.
    if (audio_) audio_->setPaused(audioHeld());
}

// Each reason has its own bit. The backend is called only when the first hold comes or the last
// one goes, so ending one of two holds leaves the sound paused.
void Engine::holdAudio(AudioHold why, bool on) {
    unsigned before = audioHold_;
    if (on) audioHold_ |= unsigned(why);
    else audioHold_ &= ~unsigned(why);
    if (audio_ && (before != 0) != (audioHold_ != 0)) audio_->setPaused(audioHold_ != 0);
}

void Engine::pointerDown(Vec2 px, bool touch, int finger) {
    bool taken = false;
    auto ovs = overlays_;
    // The overlay added last is on top and is asked first; the first to take the press ends the
    // search.
    for (auto it = ovs.rbegin(); it != ovs.rend() && !taken; ++it) taken = (*it)->press(px);
    if (taken || gameBlocked()) {
        // The finger is remembered until it lifts, so the game sees neither the moves nor the
        // release of a press it never got.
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
        // The record ends with the release, so this finger's next press is judged anew.
        swallowed_.erase(it);
        return;
    }
    input_.pointerUp(finger);
}

void Engine::dispatchPointer() {
    auto deliver = [](Object* o, void (Behaviour::*fn)()) {
        // The count is fixed beforehand, so a behaviour attached by a handler does not get the
        // event that led to it. The second bound covers a list that shrinks.
        std::size_t n = o->behaviours_.size();
        ObjectId id = o->id();
        for (std::size_t i = 0; i < n && i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (b->isActiveAndEnabled()) (b->*fn)();
            // A handler can cause the object to be freed, after which o must not be touched.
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
        // Handlers that read the pointer see this finger. The focus is cleared after the loop, so
        // later code sees no finger singled out.
        input_.setFocus(t.finger);
        auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](auto& f) { return f.first == t.finger; });
        if (t.began) {
            Object* o = pick(camera_.screenToWorld(t.screen).xy());
            // Only the front object is asked: if another finger holds it already, the press is
            // dropped and not passed to what lies behind.
            if (o && !held(*o)) {
                pressed_.push_back({t.finger, o->id()});
                deliver(o, &Behaviour::onPress);
            }
        } else if (it != pressed_.end() && !t.ended) {
            if (Object* o = get(it->second); o && !o->destroyed_) deliver(o, &Behaviour::onDrag);
        }
        if (t.ended && it != pressed_.end()) {
            ObjectId id = it->second;
            // Removed before the handlers run, so isHeld() no longer counts this finger during
            // onRelease().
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
    // Compared in the object's own space, so its scale and rotation count. With size 2 around
    // centre 0, a local x of 1 is still inside, as edges belong to the box.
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
    // Nearest first, then the higher sprite order, then the newer object. At equal depth, order 3
    // comes before order 1, and an object without a sprite counts as order 0.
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
    // The list is taken away first, so behaviours queued by a start() wait for the next call and
    // do not lengthen this one.
    auto list = std::move(newBehaviours_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    newBehaviours_.clear();
    for (auto& [id, b] : list) {
        Object* o = get(id);
        if (!o || o->destroyed_) continue;
        bool present = false;
        // b may have been freed since it was queued, so its address is looked up among the
        // object's behaviours before it is used.
        for (auto& p : o->behaviours_) present = present || p.get() == b;
        // An entry that cannot start now is dropped and not put back; it takes another
        // noteNewBehaviour() to queue it again.
        if (!present || b->started_ || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->start();
    }
}

void Engine::runUpdates() {
    // The count is fixed first, so objects created during this pass are not updated until the next
    // frame.
    std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Object* o = get(order_[i]);
        if (!o || o->destroyed_ || !o->activeInHierarchy()) continue;
        ObjectId id = o->id();
        std::size_t bn = o->behaviours_.size();
        for (std::size_t j = 0; j < bn && j < o->behaviours_.size(); ++j) {
            Behaviour* b = o->behaviours_[j].get();
            // started_ keeps update() from running before start(), for instance on a behaviour
            // enabled earlier in this same pass.
            if (b->started_ && b->isActiveAndEnabled()) b->update();
            if (!get(id)) break;
        }
    }
    // Tweens come after the behaviours, so where both set the same value in a frame, the tween's
    // stays.
    tweens_->update(*this);
    double dts = toSeconds(dt_);
    // Counted again, so the components of objects created by the updates do advance in this frame.
    n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Object* o = get(order_[i]);
        if (!o || o->destroyed_) continue;
        bool active = o->activeInHierarchy();
        if (o->animator_ && active) o->animator_->advance(dt_);
        // Sound goes on advancing on inactive objects, while animators and particles stand still.
        if (o->audio_) o->audio_->advance(dt_);
        if (o->particles_ && active) o->particles_->advance(dts, particleRandom_);
    }
}

void Engine::registerSequence(Sequence::promise_type* p) { waiting_.push_back(p); }

// Blanks the entry instead of erasing it, because resumeSequences() may be walking the list by
// index; that function sweeps out the blanks at its end.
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
    // Sequences registered while others resume lie beyond n and get their first look next frame.
    std::size_t n = waiting_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Sequence::promise_type* p = waiting_[i];
        if (!p || p->wait == Sequence::WaitKind::none) continue;
        // A wait begun in frame 10 is not looked at before frame 11, even if its time is already
        // up.
        if (frame_ <= p->startFrame) continue;
        bool ready = false;
        switch (p->wait) {
            // A wait of 0.5 s is 352800000 flicks, reached after exactly 30 steps of 11760000.
            case Sequence::WaitKind::gameTime: ready = now_ >= p->until; break;
            case Sequence::WaitKind::realTime: ready = realNow_ >= p->until; break;
            case Sequence::WaitKind::nextFrame: ready = true; break;
            case Sequence::WaitKind::none: break;
        }
        if (!ready) continue;
        auto h = Sequence::Handle::from_promise(*p);
        // Cleared before resuming, since the sequence sets its next wait while it runs; clearing
        // it afterwards would wipe that out.
        p->wait = Sequence::WaitKind::none;
        h.resume();
        // A sequence that has reached its end is freed here. done() can be asked only because the
        // coroutine is suspended, so it has to stay suspended at its end.
        if (h.done()) h.destroy();
    }
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), nullptr), waiting_.end());
}

void Engine::endOfFrame() {
    // Callbacks may queue more removals or destroy more objects, so this repeats until both queues
    // are empty.
    while (!pendingRemovals_.empty() || !pendingDestroy_.empty()) {
        // Removals go first: a behaviour taken off an object that is also being destroyed gets its
        // callbacks here and is gone before destroyNow() visits the rest.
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
    // destroyNow() leaves stale ids in order_; one sweep per frame clears them all.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !get(id); }), order_.end());
}

// ---- services ----------------------------------------------------------------------------------------------------

void Engine::setMusicOn(bool on) {
    if (on == musicOn_) return;
    // Changed before the sources are told, so they find the new setting if they ask the engine.
    // Only sources marked as music are told, inactive objects included.
    musicOn_ = on;
    for (Object* o : allObjects())
        if (auto* a = o->audio(); a && a->music) a->switchChanged(on);
}

void Engine::setEffectsOn(bool on) {
    if (on == effectsOn_) return;
    effectsOn_ = on;
    // not used
    for (Object* o : allObjects())
        if (auto* a = o->audio(); a && !a->music) a->switchChanged(on);
}

void Engine::addOverlay(Overlay* o) {
    // Adding twice has no effect. The list holds plain pointers and does not own them, so an
    // overlay has to be removed before it dies.
    if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}

void Engine::removeOverlay(Overlay* o) { overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), o), overlays_.end()); }

bool Engine::gameBlocked() const {
    for (auto* o : overlays_)
        if (o->blocksGame()) return true;
    return false;
}

int Engine::addFrameHook(std::function<void()> fn) {
    // Keys are not given out again, so removing an old key cannot hit a newer hook.
    int key = nextHook_++;
    frameHooks_.push_back({key, std::move(fn)});
    return key;
}

void Engine::removeFrameHook(int key) {
    frameHooks_.erase(std::remove_if(frameHooks_.begin(), frameHooks_.end(), [key](auto& p) { return p.first == key; }),
                      frameHooks_.end());
}

}  // namespace eng
