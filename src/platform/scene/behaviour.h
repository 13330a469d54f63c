// Behaviours: the game's classes attached to scene objects.
//
// Lifecycle (all on the main thread):
//   awake()      once, when the object is created (after the whole scene is built and references are resolved);
//                for an object created inactive, when it first becomes active
//   onEnable()   after awake and whenever the behaviour/object becomes active and enabled
//   start()      once, before the behaviour's first update (in the frame after it was created, at the latest)
//   update()     every frame while active and enabled
//   onDisable()  whenever it stops being active and enabled (also just before destruction)
//   onDestroy()  when the object is destroyed or the behaviour removed (end of frame)
//   onPress() / onDrag() / onRelease()
//                pointer callbacks on the object whose collider is the nearest under the finger: press in the
//                frame the finger goes down, drag in every later frame it stays down (moving or not),
//                release in the frame it lifts.
//
// Messages: a behaviour lists the methods reachable by name in `messages()`:
//
//   const eng::MessageTable& Kitchen::messages() const {
//       static const eng::MessageTable table{
//           eng::method<&Kitchen::Next>("Next"),
//           eng::method<&Kitchen::Pick>("Pick"),   // void Pick(int n)
//       };
//       return table;
//   }
//
// A method returning eng::Sequence is started by the message; each message is a new, independent run. A method
// taking one int receives the message's argument (0 when the message carries none); a method taking none
// ignores an argument. `fields()` lists fields that tests and session scripts may read by name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/core.h"
#include "platform/scene/sequence.h"

namespace eng {

class Object;
class Engine;
class World;
struct SceneBuild;

// A handle to an object that may be destroyed: generation-checked.
struct ObjectId {
    std::uint32_t index = 0xffffffffu;
    std::uint32_t generation = 0;
    bool valid() const { return index != 0xffffffffu; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

// A reference to another object, set from scene data ({"ref": "Name"}) or in code.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* o);  // NOLINT: implicit on purpose
    Object* get() const;   // null when unset or destroyed
    Object* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

// A template of the scene ({"template": "Name"}), copied with Engine::instantiate.
struct TemplateRef {
    const nlohmann::json* node = nullptr;
    std::string name;
    std::shared_ptr<const void> keep;  // the scene file it lives in
    explicit operator bool() const { return node != nullptr; }
};

class Behaviour;

struct MethodEntry {
    std::string_view name;
    bool takesInt = false;
    bool isSequence = false;
    // A function for a listed method; a closure for a message made from a table row.
    std::function<void(Behaviour&, std::optional<int>)> invoke;
};
using MessageTable = std::vector<MethodEntry>;

struct FieldEntry {
    std::string_view name;
    std::string (*get)(const Behaviour&) = nullptr;
};
using FieldTable = std::vector<FieldEntry>;

// Settings of a behaviour from scene data. Every getter reports a wrong type as a DataError naming the JSON
// path; a missing key gives the default.
class Settings {
public:
    Settings(const nlohmann::json* node, std::string path, SceneBuild* build);
    bool has(std::string_view key) const;
    float getFloat(std::string_view key, float def) const;
    int getInt(std::string_view key, int def) const;
    bool getBool(std::string_view key, bool def) const;
    std::string getString(std::string_view key, const std::string& def) const;
    Vec3 getVec3(std::string_view key, Vec3 def) const;
    Color getColor(std::string_view key, Color def) const;
    std::vector<std::string> getStrings(std::string_view key) const;
    std::vector<float> getFloats(std::string_view key) const;
    // {"ref": "Name"}: resolved once the whole scene is built; a name that is no object of the scene is an error.
    void ref(std::string_view key, ObjectRef& out) const;
    void refs(std::string_view key, std::vector<ObjectRef>& out) const;
    // {"template": "Name"}: an entry of the scene's templates.
    void templ(std::string_view key, TemplateRef& out) const;
    void templs(std::string_view key, std::vector<TemplateRef>& out) const;
    Settings child(std::string_view key) const;   // a nested object (empty settings when absent)
    std::vector<Settings> list(std::string_view key) const;  // an array of objects
    const nlohmann::json* raw() const { return node_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

private:
    const nlohmann::json* at(std::string_view key) const;
    float floatAt(const nlohmann::json& v, std::string_view key) const;
    const nlohmann::json* node_;
    std::string path_;
    SceneBuild* build_;
};

class Behaviour {
public:
    virtual ~Behaviour();
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    virtual std::string_view typeName() const = 0;
    virtual void configure(const Settings&) {}
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onPress() {}
    virtual void onDrag() {}
    virtual void onRelease() {}
    // An object held by one finger ignores the others (a drag is the first finger's), unless one of its
    // behaviours takes every finger on its own (each press a bite).
    virtual bool takesEveryFinger() const { return false; }
    virtual const MessageTable& messages() const;
    virtual const FieldTable& fields() const;

    Object& object() const { return *object_; }
    Engine& engine() const;
    World& world() const;  // what the scene's own code reaches: objects, clock, sound switches
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool removing() const { return removing_; }

    // Shorthands for the game's most common look-ups.
    Object* find(std::string_view name) const;

    // Stops every step sequence this behaviour owns.
    void stopSequences();

protected:
    Behaviour() = default;

private:
    friend class Object;
    friend class Engine;
    friend struct Sequence::promise_type;
    friend struct WaitAwaiter;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool removing_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
    std::vector<Sequence::Handle> sequences_;
};

// Declares the type name a behaviour has in scene data and in the registry.
#define DC_BEHAVIOUR(Name)                                      \
public:                                                         \
    static constexpr std::string_view kTypeName = #Name;        \
    std::string_view typeName() const override { return kTypeName; }

using BehaviourFactory = std::unique_ptr<Behaviour> (*)();
// What a behaviour's start() shows that its scene's file does not name (a frame picked from the player's earlier
// choices), as (object name, frame): read before the scene is built, so that a window makes that art ahead too.
// A behaviour type offers it as `static ShownFrames shownAtStart(Engine&)`.
using ShownFrames = std::vector<std::pair<std::string, std::string>>;
using ShownAtStart = ShownFrames (*)(Engine&);
bool registerBehaviour(std::string_view typeName, BehaviourFactory factory, ShownAtStart shown = nullptr);
BehaviourFactory findBehaviourFactory(std::string_view typeName);
ShownAtStart findShownAtStart(std::string_view typeName);
template <class T> constexpr ShownAtStart shownAtStartOf() {
    if constexpr (requires(Engine& e) { T::shownAtStart(e); })
        return &T::shownAtStart;
    else
        return nullptr;
}
std::vector<std::string> registeredBehaviours();

#define DC_CAT2(a, b) a##b
#define DC_CAT(a, b) DC_CAT2(a, b)
// In the behaviour's .cpp: DC_REGISTER_BEHAVIOUR(Kitchen);  (namespaced types: DC_REGISTER_BEHAVIOUR(ns::Type))
#define DC_REGISTER_BEHAVIOUR(T)                                                              \
    static const bool DC_CAT(dc_registered_, __COUNTER__) = ::eng::registerBehaviour(         \
        T::kTypeName, []() -> std::unique_ptr<::eng::Behaviour> { return std::make_unique<T>(); }, \
        ::eng::shownAtStartOf<T>())

// ---- message and field table builders ----------------------------------------------------------------------

namespace detail {
template <class T> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> {
    using Class = C;
    using Ret = R;
    static constexpr std::size_t arity = sizeof...(A);
};
template <class T> struct MemberField;
template <class C, class F> struct MemberField<F C::*> {
    using Class = C;
    using Type = F;
};
std::string fieldToString(int v);
std::string fieldToString(bool v);
std::string fieldToString(float v);
std::string fieldToString(double v);
std::string fieldToString(const std::string& v);
std::string fieldToString(Vec3 v);
std::string fieldToString(const ObjectRef& v);
}  // namespace detail

template <auto M>
MethodEntry method(std::string_view name) {
    using Tr = detail::MemberFn<decltype(M)>;
    using C = typename Tr::Class;
    static_assert(Tr::arity <= 1, "message methods take no argument or one int");
    MethodEntry e;
    e.name = name;
    e.takesInt = Tr::arity == 1;
    e.isSequence = std::is_same_v<typename Tr::Ret, Sequence>;
    e.invoke = [](Behaviour& b, std::optional<int> arg) {
        C& self = static_cast<C&>(b);
        if constexpr (Tr::arity == 0) {
            (void)arg;
            (void)(self.*M)();
        } else {
            (void)(self.*M)(arg.value_or(0));
        }
    };
    return e;
}

template <auto F>
FieldEntry field(std::string_view name) {
    using Tr = detail::MemberField<decltype(F)>;
    using C = typename Tr::Class;
    FieldEntry e;
    e.name = name;
    e.get = [](const Behaviour& b) { return detail::fieldToString(static_cast<const C&>(b).*F); };
    return e;
}

// A field computed by a function (for class-wide state): eng::computedField<&Kitchen::ovenText>("oven")
template <std::string (*G)(const Behaviour&)>
FieldEntry computedField(std::string_view name) {
    return FieldEntry{name, G};
}

}  // namespace eng
