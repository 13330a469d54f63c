// Which scene runs: requests to load one (now, next frame, in the background), reading a scene file in and
// unloading the last, the way back from a refused scene, and the art a scene's file names without building it.
#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/loader_internal.h"
#include "platform/services/files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

using namespace loader;

namespace {
std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}
}  // namespace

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
    World* saved = World::currentOrNull();
    makeCurrent(this);
    bool ok = loadSceneFile(std::string(name));
    // The scene starts at the time it is loaded, as a scene loaded within a frame starts in that frame.
    if (ok) runStarts();
    makeCurrent(saved ? saved : this);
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
                                                                       FramePlaces* placedAt) {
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
    std::map<std::string, std::string> collectionOf;  // a named object's sprite collection, the first of that name
    std::vector<ShownAtStart> starts;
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
                if (auto nm = n.find("name"); nm != n.end() && nm->is_string()) collectionOf.try_emplace(*nm, own);
            }
        if (auto bs = n.find("behaviours"); bs != n.end() && bs->is_array())
            for (const json& b : *bs)
                if (auto t = b.find("type"); b.is_object() && t != b.end() && t->is_string())
                    if (ShownAtStart shown = findShownAtStart(t->get<std::string>())) starts.push_back(shown);
        if (auto f = n.find("frames"); f != n.end() && f->is_array() && here)
            for (const json& v : *f)
                if (v.is_string()) out.emplace_back(*here, v.get<std::string>());
        for (auto& [k, v] : n.items())
            if (k != "frames") self(self, v, here, k == "templates" ? std::nullopt : at);
    };
    walk(walk, doc, nullptr, Vec2{0, 0});
    for (ShownAtStart shown : starts)
        for (auto& [object, frame] : shown(*this))
            if (auto c = collectionOf.find(object); c != collectionOf.end()) out.emplace_back(c->second, frame);
    return out;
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

}  // namespace eng
