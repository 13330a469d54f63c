// The scene loader: reads an object of scene data into the engine's objects. Each part an object may carry has
// one reader in the table below; the engine calls them in the table's order (a collider sized "auto" reads the
// sprite before it). Copies of objects and templates are built here too, and every build ends here: references
// resolved, the new objects woken, or a refused build rolled back.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/loader_internal.h"

using nlohmann::json;

namespace eng {

using namespace loader;

namespace {

// ---- the part readers --------------------------------------------------------------------------------------------

void readSprite(Engine& e, Object& o, const json& s, const std::string& sp, SceneBuild& b) {
    // A key outside this list refuses the build at its own path, so a misspelt "colour" is
    // reported as an unknown key instead of being silently ignored.
    onlyKeys(s, {"collection", "frame", "order", "color", "group", "mask"}, b, sp);
    Sprite& spr = o.addSprite();
    // The collection is the one required key. For the others a missing key leaves the value that
    // addSprite() gave.
    if (!s.contains("collection")) bad(b, sp, "missing \"collection\"");
    spr.collection = plainName(s["collection"], b, sp + ".collection");
    if (s.contains("frame")) spr.frame = str(s["frame"], b, sp + ".frame");
    if (s.contains("order")) spr.order = integer(s["order"], b, sp + ".order");
    if (s.contains("color")) spr.color = color(s["color"], b, sp + ".color");
    if (s.contains("group")) spr.group = str(s["group"], b, sp + ".group");
    if (s.contains("mask")) spr.mask = str(s["mask"], b, sp + ".mask");
    // A scene whose pictures are missing (a frame, or a whole art folder) is refused like a broken one: opened,
    // it would show its table without the bowl on it.
    if (e.artMissing()) return;
    if (e.assets().frames(spr.collection).empty())
        bad(b, sp + ".collection", "no art for collection \"" + spr.collection + "\" (its folder is missing or empty)");
    // Only a frame named in the data is checked by name. Without one, it is enough that the
    // collection has some art.
    if (s.contains("frame") && !e.assets().hasFrame(spr.collection, spr.frame))
        bad(b, sp + ".frame", "no frame \"" + spr.frame + "\" in collection \"" + spr.collection + "\"");
}

void readAnimator(Engine&, Object& o, const json& a, const std::string& ap, SceneBuild& b) {
    // "playOnStart" is accepted here but not stored: wake() reads it later from the object's
    // source node.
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
            // Frame names are checked to be strings, not looked up in the art. A bad entry is
            // reported at the path of the whole list, without its index.
            for (auto& f : (*it)["frames"]) c.frames.push_back(str(f, b, cp + ".frames"));
            if (it->contains("fps")) c.fps = num((*it)["fps"], b, cp + ".fps");
            if (it->contains("wrap")) {
                std::string w = str((*it)["wrap"], b, cp + ".wrap");
                if (w == "loop") c.loop = true;
                else if (w != "once") bad(b, cp + ".wrap", "expected \"once\" or \"loop\"");
            }
            // std::move is only a cast, so c.name is still whole when it is used as the key. The
            // clip's contents leave c in the assignment that follows.
            an.clips[c.name] = std::move(c);
        }
    }
    if (a.contains("default")) {
        an.defaultClip = str(a["default"], b, ap + ".default");
        // The name is looked up among the clips read above, so "clips" has to be read first, and a
        // "default" without any clips is refused.
        if (!an.clips.count(an.defaultClip)) bad(b, ap + ".default", "no clip named \"" + an.defaultClip + "\"");
    } else if (!an.clips.empty()) {
        // With no default named, the container's first clip is taken. That need not be the first
        // one written in the file, because a json object keeps its keys sorted.
        an.defaultClip = an.clips.begin()->first;
    }
}

// Takes two forms: the string "auto", which copies the size of the sprite's frame, or an object
// whose missing keys leave the collider's starting values alone.
void readCollider(Engine& e, Object& o, const json& c, const std::string& cp, SceneBuild& b) {
    BoxCollider& col = o.addCollider();
    if (c.is_string()) {
        if (c.get<std::string>() != "auto") bad(b, cp, "expected \"auto\" or {\"size\": [w, h]}");
        if (!o.sprite()) bad(b, cp, "\"auto\" needs a sprite");
        col.size = e.assets().frameSize(o.sprite()->collection, o.sprite()->frame);
    } else {
        onlyKeys(c, {"size", "center", "depth", "enabled"}, b, cp);
        if (c.contains("size")) col.size = vec2(c["size"], b, cp + ".size");
        if (c.contains("center")) col.center = vec2(c["center"], b, cp + ".center");
        if (c.contains("depth")) col.depth = num(c["depth"], b, cp + ".depth");
        if (c.contains("enabled")) col.enabled = boolean(c["enabled"], b, cp + ".enabled");
    }
}

// Only fills in the settings. Playing begins in wake(), after the whole build has been accepted,
// so a refused scene starts no sound.
void readAudio(Engine&, Object& o, const json& a, const std::string& ap, SceneBuild& b) {
    onlyKeys(a, {"clip", "loop", "volume", "playOnStart", "music"}, b, ap);
    AudioSource& au = o.addAudio();
    if (a.contains("clip")) au.clip = plainName(a["clip"], b, ap + ".clip");
    if (a.contains("loop")) au.loop = boolean(a["loop"], b, ap + ".loop");
    if (a.contains("volume")) au.volume = num(a["volume"], b, ap + ".volume");
    if (a.contains("playOnStart")) au.playOnStart = boolean(a["playOnStart"], b, ap + ".playOnStart");
    if (a.contains("music")) au.music = boolean(a["music"], b, ap + ".music");
}

void readParticles(Engine& e, Object& o, const json& p, const std::string& pp, SceneBuild& b) {
    onlyKeys(p, {"collection", "frame", "duration", "loop", "burst", "rate", "lifetime", "speed", "angle",
                 "spread", "gravity", "size", "spin", "color", "fade", "order", "playOnStart"},
             b, pp);
    ParticleSettings& s = o.addParticles().settings;
    if (p.contains("collection")) s.collection = plainName(p["collection"], b, pp + ".collection");
    if (p.contains("frame")) s.frame = str(p["frame"], b, pp + ".frame");
    if (p.contains("duration")) s.duration = num(p["duration"], b, pp + ".duration");
    if (p.contains("loop")) s.loop = boolean(p["loop"], b, pp + ".loop");
    if (p.contains("burst")) s.burst = integer(p["burst"], b, pp + ".burst");
    if (p.contains("rate")) s.rate = num(p["rate"], b, pp + ".rate");
    // range() takes a number or a pair: 2 gives 2 for both ends, and [1, 3] gives 1 and 3. The
    // pair is stored as written, so [3, 1] is not put in order.
    if (p.contains("lifetime")) std::tie(s.lifetimeMin, s.lifetimeMax) = range(p["lifetime"], b, pp + ".lifetime");
    if (p.contains("speed")) std::tie(s.speedMin, s.speedMax) = range(p["speed"], b, pp + ".speed");
    if (p.contains("angle")) std::tie(s.angleMin, s.angleMax) = range(p["angle"], b, pp + ".angle");
    if (p.contains("spread")) s.spread = vec2(p["spread"], b, pp + ".spread");
    if (p.contains("gravity")) s.gravity = num(p["gravity"], b, pp + ".gravity");
    // Here the pair means start and end, not least and most: [1, 0.2] sets sizeStart to 1 and
    // sizeEnd to 0.2.
    if (p.contains("size")) std::tie(s.sizeStart, s.sizeEnd) = range(p["size"], b, pp + ".size");
    if (p.contains("spin")) std::tie(s.spinMin, s.spinMax) = range(p["spin"], b, pp + ".spin");
    if (p.contains("color")) s.color = color(p["color"], b, pp + ".color");
    if (p.contains("fade")) s.fade = boolean(p["fade"], b, pp + ".fade");
    if (p.contains("order")) s.order = integer(p["order"], b, pp + ".order");
    if (p.contains("playOnStart")) s.playOnStart = boolean(p["playOnStart"], b, pp + ".playOnStart");
    // Particles are decoration: without their picture the scene still plays, and the log says so once.
    if (!e.artMissing() && !s.collection.empty() && !e.assets().hasFrame(s.collection, s.frame))
        Log::error(b.file + ": " + pp + ".frame: no frame \"" + s.frame + "\" in collection \"" + s.collection +
                   "\"; its particles are not drawn");
}

void readText(Engine&, Object& o, const json& t, const std::string& tp, SceneBuild& b) {
    onlyKeys(t, {"text", "size", "color", "order", "align", "maxWidth"}, b, tp);
    Text& tx = o.addText();
    if (t.contains("text")) tx.text = str(t["text"], b, tp + ".text");
    if (t.contains("align")) {
        std::string a = str(t["align"], b, tp + ".align");
        if (a != "left" && a != "center") bad(b, tp + ".align", "expected \"left\" or \"center\"");
        // Reached only with one of the two accepted words, so anything but "left" means "center".
        // Without the key the text keeps its starting alignment.
        tx.alignLeft = a == "left";
    }
    if (t.contains("size")) tx.size = num(t["size"], b, tp + ".size");
    if (t.contains("color")) tx.color = color(t["color"], b, tp + ".color");
    if (t.contains("order")) tx.order = integer(t["order"], b, tp + ".order");
    if (t.contains("maxWidth")) tx.maxWidth = num(t["maxWidth"], b, tp + ".maxWidth");
}

void readUi(Engine&, Object& o, const json& u, const std::string& up, SceneBuild& b) {
    onlyKeys(u, {"rect", "image", "slider", "canvasScaler"}, b, up);
    UiParts& ui = o.addUi();
    if (u.contains("rect")) ui.rect = vec2(u["rect"], b, up + ".rect");
    if (u.contains("image")) ui.image = color(u["image"], b, up + ".image");
    if (u.contains("slider")) ui.slider = num(u["slider"], b, up + ".slider");
    if (u.contains("canvasScaler")) ui.canvasScaler = boolean(u["canvasScaler"], b, up + ".canvasScaler");
}

// Ties a key of the object's node to its reader. All readers share one signature so that they fit
// the table; those with no use for the engine leave that parameter unnamed.
struct PartReader {
    const char* key;
    void (*read)(Engine& e, Object& o, const json& node, const std::string& path, SceneBuild& b);
};
// A key added here must also be added to the list of allowed keys in build(), or objects that
// carry it are refused before the table is reached.
constexpr PartReader kPartReaders[] = {
    {"sprite", readSprite},
    {"animator", readAnimator},
    {"collider", readCollider},
    {"audio", readAudio},
    {"particles", readParticles},
    {"text", readText},
    {"ui", readUi},
};
}  // namespace

// Makes new behaviours from the node's data, for build() and copyTree() alike. It throws DataError
// on wrong data and leaves the cleaning up to whoever started the build.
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
        // The object owns the behaviour from here on, so if a later step throws, rollback() frees
        // it along with the object.
        Behaviour& ref = o.attach(std::move(beh), false);
        // Written straight to the field, so no callback runs. wake() looks at it later to decide
        // whether onEnable() is due.
        if (bn.contains("enabled")) ref.enabled_ = boolean(bn["enabled"], b, bp + ".enabled");
        // A null pointer stands for missing settings. configure() is still called then, so a
        // behaviour can rely on that call whether or not the data has settings.
        const json* settings = bn.contains("settings") ? &bn["settings"] : nullptr;
        if (settings && !settings->is_object()) bad(b, bp + ".settings", "expected an object");
        Settings s(settings, bp + ".settings", &b);
        ref.configure(s);
    }
}

// Builds the node and, by recursion, its children. A DataError can leave a half-built tree behind,
// so the caller must catch it and pass b.built to rollback().
Object* Engine::build(const json& node, Object* parent, const std::shared_ptr<SceneData>& scene,
                      const std::string& path, SceneBuild& b) {
    // Real scenes nest a handful of levels; a limit far above that keeps a hostile file off the stack.
    if (++b.depth > kMaxSceneDepth) bad(b, path, "nested deeper than " + std::to_string(kMaxSceneDepth) + " levels");
    // Lowers the depth on every way out, a thrown error included, so it counts nesting and not
    // objects: ten children of one root are each built at depth 2.
    struct Leave { int& d; ~Leave() { --d; } } leave{b.depth};
    onlyKeys(node, {"name", "tag", "active", "position", "scale", "rotation", "keep", "sprite", "animator",
                    "collider", "audio", "particles", "text", "ui", "behaviours", "children", "comment"},
             b, path);
    if (!node.contains("name")) bad(b, path, "missing \"name\"");
    Object& o = create(str(node["name"], b, path + ".name"), parent);
    // Listed right after creation, before anything else can throw, so rollback() finds the object.
    // Parents therefore always stand before their children in the list.
    b.built.push_back(&o);
    // A bare pointer into the scene document, used again by copyTree() and wake(). The share of
    // the document stored next to it keeps the node alive after another scene has taken over.
    o.source_ = &node;
    o.sourceKeep_ = scene;
    if (node.contains("tag")) o.tag = str(node["tag"], b, path + ".tag");
    if (node.contains("active")) o.active_ = boolean(node["active"], b, path + ".active");
    // The last argument supplies a missing z: [3, 4] becomes (3, 4, 0). For the scale below it is
    // 1, so [2, 2] becomes (2, 2, 1).
    if (node.contains("position")) o.localPos_ = vec3(node["position"], b, path + ".position", {0, 0, 0});
    if (node.contains("scale")) o.localScale_ = vec3(node["scale"], b, path + ".scale", {1, 1, 1});
    if (node.contains("rotation")) o.localRot_ = num(node["rotation"], b, path + ".rotation");

    for (const PartReader& r : kPartReaders)
        if (auto it = node.find(r.key); it != node.end()) r.read(*this, o, *it, path + "." + r.key, b);
    // Comes after the parts and before the children, so configure() can find the object's sprite
    // or collider but none of its children yet.
    configureBehaviours(o, node, path, b);
    if (node.contains("children")) {
        const json& ch = node["children"];
        if (!ch.is_array()) bad(b, path + ".children", "expected an array");
        for (std::size_t i = 0; i < ch.size(); ++i)
            build(ch[i], &o, scene, path + ".children[" + std::to_string(i) + "]", b);
    }
    // The value is checked on any object but takes effect on a root only, because the test for a
    // parent comes last.
    if (node.contains("keep") && boolean(node["keep"], b, path + ".keep") && !parent) o.keepAcrossLoads();
    return &o;
}


// ---- copies, and the end of every build --------------------------------------------------------------------------

Object* Engine::copyTree(const Object& src, Object* parent, SceneBuild& build) {
    Object& o = create(src.name_, parent);
    build.built.push_back(&o);
    o.tag = src.tag;
    o.active_ = src.active_;
    o.localPos_ = src.localPos_;
    o.localScale_ = src.localScale_;
    o.localRot_ = src.localRot_;
    // The copy points at the same node and shares its document, so it can itself be copied later,
    // behaviours included.
    o.source_ = src.source_;
    o.sourceKeep_ = src.sourceKeep_;
    // The assignment also copies the owner pointer, which would leave the new sprite pointing at
    // the original object, so it is set again.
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
    // Only the settings are taken over. Particles already in flight stay with the original.
    if (src.particles_) o.addParticles().settings = src.particles_->settings;
    if (src.text_) o.addText() = *src.text_;
    if (src.ui_) o.addUi() = *src.ui_;
    // Behaviours are made anew from the original's node, not cloned, so values they changed while
    // running do not carry over. An original without a node gives a copy without behaviours.
    if (src.source_) {
        const json& node = *static_cast<const json*>(src.source_);
        configureBehaviours(o, node, "$(copy of " + src.name_ + ")", build);
    }
    // Follows the children the original has now, not those listed in its node, so children added
    // or removed since it was built are reflected in the copy.
    for (auto* c : src.children_) copyTree(*c, &o, build);
    return &o;
}

SceneBuild Engine::copyBuild() const {
    // Copies are built against the running scene: its templates, and references to any of its objects.
    SceneBuild sb;
    // Lets resolveRefs() accept any object it finds by name. A scene being loaded may reach
    // outside its own objects only to kept ones.
    sb.anyLiveObject = true;
    // Before the first scene is entered scene_ is null: the file name is then empty and there are
    // no templates.
    sb.file = scene_ ? scene_->file : std::string();
    sb.keep = scene_;
    sb.templates = scene_ && scene_->doc.contains("templates") ? &scene_->doc["templates"] : nullptr;
    return sb;
}

Object* Engine::finishCopy(Object* copy, Object* parent, SceneBuild& sb) {
    try {
        // References must be filled in before wake(), since awake() may use them. If one fails, no
        // callback has run yet and rollback() can still free everything.
        resolveRefs(sb);
    } catch (const DataError& e) {
        Log::error(e.what());
        rollback(sb.built);
        return nullptr;
    }
    // The parent is set before waking, so awake() sees the final place in the tree, and a copy
    // under an inactive parent is not woken.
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
    // The copy is still a root, so its local values are its world values. An original at (2, 0)
    // under a plain parent at (10, 0) gives a copy at (12, 0).
    copy->localPos_ = original.position();
    copy->localRot_ = original.worldRotation();
    copy->localScale_ = original.worldScale();
    return finishCopy(copy, parent, sb);
}

Object* Engine::instantiate(const TemplateRef& t, Object* parent) {
    // An empty reference is not an error: it gives null without a log line. A failed build gives
    // null too, so callers must check the result.
    if (!t.node) return nullptr;
    SceneBuild sb = copyBuild();
    Object* copy = nullptr;
    try {
        // Restores the type of the document that the reference holds, so a template from an
        // earlier scene is built with its own document. Without one, the running scene's is used.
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
        // The build's own objects come first, and the earliest built wins. A copy's reference to
        // "Lid" thus finds the copy's own "Lid", not the original's.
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

// Frees the objects of a build that was never woken. The list must hold the whole build, because
// each object's child list is simply cleared.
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
        // The id is copied out first, because the next step frees the object it belongs to.
        ObjectId id = o->id();
        slots_[id.index].object.reset();
        // Raising the generation makes old ids stale before the slot is reused: an id taken at
        // generation 4 no longer matches a slot at 5.
        ++slots_[id.index].generation;
        freeSlots_.push_back(id.index);
    }
    // Done once after the loop: get() now finds nothing for the freed ids, so a single pass drops
    // them all.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ObjectId id) { return !get(id); }), order_.end());
}

void Engine::wake(const std::vector<Object*>& built) {
    std::vector<ObjectId> ids;
    // Ids are kept instead of pointers because a callback may destroy any object of the build.
    // get() then returns null and the object is skipped.
    for (Object* o : built) ids.push_back(o->id());
    for (ObjectId id : ids) {
        Object* o = get(id);
        if (!o || o->destroyed_ || !o->activeInHierarchy()) continue;
        // The size is read again on each turn, so a behaviour that awake() adds to this object is
        // reached as well.
        for (std::size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i].get();
            if (b->removing_ || b->awoken_) continue;
            // An earlier awake() may have switched the object off. The remaining behaviours then
            // stay unwoken.
            if (!o->activeInHierarchy()) break;
            // Set before the call, so a nested wake() that comes from inside awake() does not wake
            // the same behaviour twice.
            b->awoken_ = true;
            b->awake();
            // Everything is tested again after awake(), which may have disabled or removed the
            // behaviour, or turned its object off.
            if (b->enabled_ && !b->removing_ && o->activeInHierarchy() && !b->enabledCalled_) {
                b->enabledCalled_ = true;
                b->onEnable();
                noteNewBehaviour(b);
            }
        }
    }
    // A second pass, so sounds, particles and animations start only after the first has been
    // through the whole build, and a change made in awake() to playOnStart still counts.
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

}  // namespace eng
