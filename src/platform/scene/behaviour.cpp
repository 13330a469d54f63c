// Behaviours and what they stand on: object references, the registry of behaviour types by name, their fields
// shown as text, and the Settings that read a behaviour's part of the scene data.
#include "platform/scene/behaviour.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/scene/object.h"
#include "platform/scene/scene_build.h"
#include "platform/scene/world.h"

namespace eng {

// ---- ObjectRef ---------------------------------------------------------------------------------------------------

ObjectRef::ObjectRef(Object* o) : id_(o ? o->id() : ObjectId{}) {}

// The id is looked up afresh on each call instead of caching a pointer, so the result should not
// be held across a point where the object may be destroyed. Without a current world the answer is
// null.
Object* ObjectRef::get() const {
    auto* w = World::currentOrNull();
    return w && id_.valid() ? w->get(id_) : nullptr;
}

// ---- Behaviour ---------------------------------------------------------------------------------------------------

Behaviour::~Behaviour() { stopSequences(); }

void Behaviour::stopSequences() {
    // The handles move to a local list first, so anything that touches sequences_ while a
    // coroutine frame is being destroyed cannot disturb this loop.
    auto list = std::move(sequences_);
    sequences_.clear();
    for (auto h : list) {
        h.promise().owner = nullptr;  // the list is already detached
        h.destroy();
    }
}

// This and world() dereference object_ unchecked, so they may be called only once the behaviour is
// attached to an object, not from a constructor.
Engine& Behaviour::engine() const { return object_->engine(); }

World& Behaviour::world() const { return object_->world(); }

// One shared empty table serves each type that does not override this; being static, it outlives
// the returned reference.
const MessageTable& Behaviour::messages() const {
    static const MessageTable none;
    return none;
}

const FieldTable& Behaviour::fields() const {
    static const FieldTable none;
    return none;
}

// object_ is tested before the calls through it, so a behaviour that is not attached yet simply
// reports false.
bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !removing_ && object_ && !object_->destroyed() && object_->activeInHierarchy();
}

// On an unattached behaviour or an inactive object, switching on only stores the flag.
// enabledCalled_ pairs the callbacks: switching an active, started behaviour off and on runs
// onDisable() and then onEnable(), without a second awake().
void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!object_) return;
    if (on) {
        if (object_->activeInHierarchy() && !enabledCalled_ && !removing_) {
            if (!awoken_) { awoken_ = true; awake(); }
            enabledCalled_ = true;
            onEnable();
            // Only a behaviour whose start() is still due is announced to the world; one
            // re-enabled after starting is not.
            if (!started_) world().noteNewBehaviour(this);
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

Object* Behaviour::find(std::string_view name) const { return world().find(name); }

// ---- registry ------------------------------------------------------------------------------------------------------

namespace {
struct Registered {
    BehaviourFactory make = nullptr;
    ShownAtStart shown = nullptr;
};
// The map is a function-local static because DC_REGISTER_BEHAVIOUR runs during static
// initialisation, whose order between source files is not fixed; the first registration builds it.
// std::less<> allows look-ups by string_view without making a string.
std::map<std::string, Registered, std::less<>>& registry() {
    static std::map<std::string, Registered, std::less<>> r;
    return r;
}
}  // namespace

// The result is constant and exists so that the macro has a value to initialise its static with.
// Registering a name again replaces the earlier entry.
bool registerBehaviour(std::string_view typeName, BehaviourFactory factory, ShownAtStart shown) {
    registry()[std::string(typeName)] = {factory, shown};
    return true;
}

BehaviourFactory findBehaviourFactory(std::string_view typeName) {
    auto it = registry().find(typeName);
    return it == registry().end() ? nullptr : it->second.make;
}

// Null has two meanings here: the type is unknown, or it is registered without such a function.
ShownAtStart findShownAtStart(std::string_view typeName) {
    auto it = registry().find(typeName);
    return it == registry().end() ? nullptr : it->second.shown;
}

// The names come out sorted, since the map is ordered by key, whatever order the registrations ran
// in.
std::vector<std::string> registeredBehaviours() {
    std::vector<std::string> out;
    for (auto& [k, v] : registry()) out.push_back(k);
    return out;
}

// ---- field formatting ----------------------------------------------------------------------------------------------

namespace detail {
std::string fieldToString(int v) { return std::to_string(v); }
std::string fieldToString(bool v) { return v ? "true" : "false"; }
std::string fieldToString(float v) { return formatNumber(v); }
std::string fieldToString(double v) { return formatNumber(v); }
std::string fieldToString(const std::string& v) { return v; }
std::string fieldToString(Vec3 v) {
    return formatNumber(v.x) + "," + formatNumber(v.y) + "," + formatNumber(v.z);
}
// Shows the object's current name, so a renamed object reads differently; an unset or dead
// reference reads "none".
std::string fieldToString(const ObjectRef& v) {
    auto* o = v.get();
    return o ? o->name() : "none";
}
}  // namespace detail

// ---- Settings ------------------------------------------------------------------------------------------------------

Settings::Settings(const nlohmann::json* node, std::string path, SceneBuild* build)
    : node_(node), path_(std::move(path)), build_(build) {}

// Null means no such key, or no object to look in, and the getters turn that into their default. A
// key present with a JSON null is found, so getFloat() rejects it as a wrong type, while ref() and
// templ() take it as unset.
const nlohmann::json* Settings::at(std::string_view key) const {
    if (!node_ || !node_->is_object()) return nullptr;
    auto it = node_->find(std::string(key));
    return it == node_->end() ? nullptr : &*it;
}

bool Settings::has(std::string_view key) const { return at(key) != nullptr; }

// fail() throws, so the dereference is reached only when the conversion gave a value.
float Settings::floatAt(const nlohmann::json& v, std::string_view key) const {
    auto f = dataFloat(v);
    if (!f) fail(key, "number out of range");
    return *f;
}

// The path grows from parent to child: path "a.b[2]" and key "speed" report "a.b[2].speed".
// Without a scene build the file name is left empty.
void Settings::fail(std::string_view key, std::string_view reason) const {
    throw DataError(build_ ? build_->file : std::string(), path_ + "." + std::string(key), std::string(reason));
}

float Settings::getFloat(std::string_view key, float def) const {
    auto* v = at(key);
    if (!v) return def;
    if (!v->is_number()) fail(key, "expected a number");
    return floatAt(*v, key);
}

int Settings::getInt(std::string_view key, int def) const {
    auto* v = at(key);
    if (!v) return def;
    // The JSON library stores 3.0 as a floating-point number, so it is refused here although its
    // value is whole.
    if (!v->is_number_integer()) fail(key, "expected a whole number");
    auto i = dataInt(*v);
    if (!i) fail(key, "whole number out of range");
    return *i;
}

bool Settings::getBool(std::string_view key, bool def) const {
    auto* v = at(key);
    if (!v) return def;
    if (!v->is_boolean()) fail(key, "expected true or false");
    return v->get<bool>();
}

std::string Settings::getString(std::string_view key, const std::string& def) const {
    auto* v = at(key);
    if (!v) return def;
    if (!v->is_string()) fail(key, "expected a string");
    return v->get<std::string>();
}

// With two numbers z comes from the default: [4, 5] with a default of (0, 0, 2) gives (4, 5, 2).
Vec3 Settings::getVec3(std::string_view key, Vec3 def) const {
    auto* v = at(key);
    if (!v) return def;
    if (!v->is_array() || v->size() < 2 || v->size() > 3) fail(key, "expected [x, y] or [x, y, z]");
    for (auto& e : *v) if (!e.is_number()) fail(key, "expected numbers");
    return {floatAt((*v)[0], key), floatAt((*v)[1], key), v->size() == 3 ? floatAt((*v)[2], key) : def.z};
}

// Unlike getVec3(), a missing last number does not fall back to the default: three numbers give
// alpha 1 even if def is translucent.
Color Settings::getColor(std::string_view key, Color def) const {
    auto* v = at(key);
    if (!v) return def;
    if (!v->is_array() || v->size() < 3 || v->size() > 4) fail(key, "expected [r, g, b] or [r, g, b, a]");
    for (auto& e : *v) if (!e.is_number()) fail(key, "expected numbers");
    return {floatAt((*v)[0], key), floatAt((*v)[1], key), floatAt((*v)[2], key),
            v->size() == 4 ? floatAt((*v)[3], key) : 1.f};
}

// A missing key and an empty array both give an empty list; one wrong element throws, so the
// caller gets no partial list.
std::vector<std::string> Settings::getStrings(std::string_view key) const {
    std::vector<std::string> out;
    auto* v = at(key);
    if (!v) return out;
    if (!v->is_array()) fail(key, "expected an array of strings");
    for (auto& e : *v) {
        if (!e.is_string()) fail(key, "expected an array of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::vector<float> Settings::getFloats(std::string_view key) const {
    std::vector<float> out;
    auto* v = at(key);
    if (!v) return out;
    if (!v->is_array()) fail(key, "expected an array of numbers");
    for (auto& e : *v) {
        if (!e.is_number()) fail(key, "expected an array of numbers");
        out.push_back(floatAt(e, key));
    }
    return out;
}

namespace {
// Checks the shape before reading it, so the last line runs only when the entry is a string. The
// kind is "ref" or "template", and it also goes into the error text.
std::string refName(const nlohmann::json& v, const char* kind, const Settings& s, std::string_view key) {
    if (!v.is_object() || !v.contains(kind) || !v[kind].is_string())
        s.fail(key, std::string("expected {\"") + kind + "\": \"Name\"}");
    return v[kind].get<std::string>();
}
}  // namespace

// Only queues the request: out keeps its old value for now, and its address is stored, so the
// field must not move or be destroyed before the queued references are resolved. A missing or null
// key queues nothing.
void Settings::ref(std::string_view key, ObjectRef& out) const {
    auto* v = at(key);
    if (!v || v->is_null()) return;
    std::string name = refName(*v, "ref", *this, key);
    if (!build_) fail(key, "references need a scene");
    build_->refs.push_back({&out, name, path_ + "." + std::string(key)});
}

void Settings::refs(std::string_view key, std::vector<ObjectRef>& out) const {
    auto* v = at(key);
    if (!v) return;
    if (!v->is_array()) fail(key, "expected an array of references");
    if (!build_) fail(key, "references need a scene");
    // The vector gets its full size before any element's address is queued; growing it step by
    // step could reallocate and leave earlier addresses dangling. For the same reason the caller
    // must not resize it before the references are resolved.
    out.assign(v->size(), ObjectRef{});
    for (std::size_t i = 0; i < v->size(); ++i) {
        std::string name = refName((*v)[i], "ref", *this, key);
        build_->refs.push_back({&out[i], name, path_ + "." + std::string(key) + "[" + std::to_string(i) + "]"});
    }
}

// Unlike ref(), this resolves at once, because it searches the scene's template data and not its
// built objects. The copied keep pointer shares ownership of the data that node points into, so
// the template can be used after the build ends.
void Settings::templ(std::string_view key, TemplateRef& out) const {
    auto* v = at(key);
    if (!v || v->is_null()) return;
    std::string name = refName(*v, "template", *this, key);
    if (!build_) fail(key, "templates need a scene");
    auto* t = build_->findTemplate(name);
    if (!t) fail(key, "no template named \"" + name + "\"");
    out = TemplateRef{t, name, build_->keep};
}

// Each entry is complete when added and no address is queued, so this list may grow one by one,
// unlike the one in refs().
void Settings::templs(std::string_view key, std::vector<TemplateRef>& out) const {
    auto* v = at(key);
    if (!v) return;
    if (!v->is_array()) fail(key, "expected an array of templates");
    if (!build_) fail(key, "templates need a scene");
    out.clear();
    for (auto& e : *v) {
        std::string name = refName(e, "template", *this, key);
        auto* t = build_->findTemplate(name);
        if (!t) fail(key, "no template named \"" + name + "\"");
        out.push_back(TemplateRef{t, name, build_->keep});
    }
}

// A missing key gives Settings with a null node, so nested look-ups fall through to their defaults
// while the path still records where they were asked for.
Settings Settings::child(std::string_view key) const {
    auto* v = at(key);
    if (v && !v->is_object()) fail(key, "expected an object");
    return Settings(v, path_ + "." + std::string(key), build_);
}

// Each element points into the parsed JSON without owning it, so the results must not outlive that
// data. The index goes into the path, so an error in the second entry of "steps" reads "steps[1]".
std::vector<Settings> Settings::list(std::string_view key) const {
    std::vector<Settings> out;
    auto* v = at(key);
    if (!v) return out;
    if (!v->is_array()) fail(key, "expected an array");
    for (std::size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_object()) fail(key, "expected an array of objects");
        out.emplace_back(&(*v)[i], path_ + "." + std::string(key) + "[" + std::to_string(i) + "]", build_);
    }
    return out;
}

}  // namespace eng
