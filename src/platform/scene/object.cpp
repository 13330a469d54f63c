// Scene objects: names, activity down the hierarchy, transforms, parts, behaviours added and removed, messages.
#include "platform/scene/object.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The product applies m first and this matrix second, so a parent goes on the left of its
    // child.
    Affine operator*(const Affine& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d,
                a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    Affine inverse() const {
        float det = a * d - b * c;
        // A zero scale on either axis flattens the plane and has no inverse; the identity is
        // returned instead of dividing by zero.
        if (std::fabs(det) < 1e-12f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// Scales first, then rotates, then moves. With scale (2, 1) and 90 degrees, the point (1, 0)
// becomes (2, 0), then (0, 2), and then pos is added.
Affine localMatrix(Vec3 pos, float rotDeg, Vec3 scale) {
    float r = rotDeg * kDegToRad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos.x, pos.y};
}

// Climbs from the object to its root, putting each ancestor on the left, so the object's own
// transform is applied first. A null object gives the identity.
Affine worldMatrix(const Object* o) {
    Affine m;
    for (; o; o = o->parent()) m = localMatrix(o->localPosition(), o->rotation(), o->localScale()) * m;
    return m;
}
}  // namespace

Object::Object(World& w, ObjectId id, std::string name, std::uint64_t serial)
    : world_(&w), id_(id), name_(std::move(name)), serial_(serial) {}

Object::~Object() = default;

void Object::setName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    // The index is keyed by name, so it is told the old one after name_ already holds the new one.
    if (inIndex_) world_->indexName(*this, old, false);
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

// Lists parents before their children and skips any subtree whose own flag is off. It does not
// look at ancestors; the caller has to know their state.
void Object::collectActive(std::vector<Behaviour*>& out, std::vector<AudioSource*>* sounds) {
    if (!active_) return;
    for (auto& b : behaviours_) out.push_back(b.get());
    if (sounds && audio_) sounds->push_back(audio_.get());
    for (auto* c : children_) c->collectActive(out, sounds);
}

// Run after the flag or parent has changed, with the activity from before; nothing happens if the
// effective state is the same. The behaviours are collected before any callback runs, because
// callbacks may change the hierarchy or the behaviour lists.
void Object::propagateActive(bool wasActive) {
    bool isActive = activeInHierarchy();
    if (wasActive == isActive) return;
    std::vector<Behaviour*> list;
    std::vector<AudioSource*> sounds;
    // Walk as the hierarchy is now (becoming active) or was (becoming inactive).
    bool saved = active_;
    // When this object was just switched off its flag is already false, and collectActive() would
    // return an empty list. The flag is raised only for the walk.
    active_ = true;
    collectActive(list, isActive ? nullptr : &sounds);
    active_ = saved;
    // A sound belongs to something in the scene: it ends when its object leaves, and coming back does not
    // start it again.
    for (auto* a : sounds) a->stop();
    for (auto* b : list) {
        // An earlier callback in this loop may have removed this behaviour.
        if (b->removing_) continue;
        if (isActive) {
            if (!b->awoken_) { b->awoken_ = true; b->awake(); }
            // Asked again for each behaviour, since awake() or an earlier callback may have
            // disabled it or deactivated its object.
            if (b->enabled_ && !b->enabledCalled_ && b->object_->activeInHierarchy()) {
                b->enabledCalled_ = true;
                b->onEnable();
                if (!b->started_) world_->noteNewBehaviour(b);
            }
        } else if (b->enabledCalled_) {
            // Cleared before the callback, so a nested change of activity cannot call onDisable()
            // a second time.
            b->enabledCalled_ = false;
            b->onDisable();
        }
    }
}

// Under an inactive parent only the flag changes: the effective state is false before and after,
// so no callbacks run.
void Object::setActive(bool on) {
    if (active_ == on) return;
    bool was = activeInHierarchy();
    active_ = on;
    propagateActive(was);
}

// Marks the whole tree from the root down, not just this branch, so no kept object has a parent or
// child left unmarked.
void Object::keepAcrossLoads() {
    Object* r = root();
    std::vector<Object*> stack{r};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->keep_ = true;
        for (auto* c : o->children_) stack.push_back(c);
    }
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// The parent's matrix handles x and y; z is carried separately. With a root parent at z = 2 and z
// scale 3, a local z of 1 gives 2 + 1 * 3 = 5.
Vec3 Object::position() const {
    if (!parent_) return localPos_;
    Affine m = worldMatrix(parent_);
    Vec2 p = m.apply(localPos_.xy());
    Vec3 ps = parent_->worldScale();
    return {p.x, p.y, parent_->position().z + localPos_.z * ps.z};
}

void Object::setPosition(Vec3 world) {
    if (!parent_) { localPos_ = world; return; }
    localPos_ = parent_->worldToLocal(world);
}

Vec3 Object::worldScale() const {
    Vec3 s = localScale_;
    for (const Object* o = parent_; o; o = o->parent_) {
        s.x *= o->localScale_.x;
        s.y *= o->localScale_.y;
        s.z *= o->localScale_.z;
    }
    return s;
}

// A plain sum, not wrapped to a full turn.
float Object::worldRotation() const {
    float r = localRot_;
    for (const Object* o = parent_; o; o = o->parent_) r += o->localRot_;
    return r;
}

Vec3 Object::localToWorld(Vec3 p) const {
    Affine m = worldMatrix(this);
    Vec2 q = m.apply(p.xy());
    return {q.x, q.y, position().z + p.z * worldScale().z};
}

Vec3 Object::worldToLocal(Vec3 p) const {
    Affine inv = worldMatrix(this).inverse();
    Vec2 q = inv.apply(p.xy());
    float sz = worldScale().z;
    // A zero z scale cannot be undone, so local z becomes 0.
    return {q.x, q.y, sz != 0 ? (p.z - position().z) / sz : 0};
}

void Object::setParent(Object* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Object* o = parent; o; o = o->parent_)
        if (o == this) return;  // would make a cycle
    // The world values must be read before the link changes, as they are computed through the old
    // parent.
    bool wasActive = activeInHierarchy();
    Vec3 wp = position();
    float wr = worldRotation();
    Vec3 ws = worldScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // The keep mark is inherited on joining a kept parent and is not cleared on leaving it.
        if (parent_->keep_) keepAcrossLoads();
    }
    if (keepWorld) {
        setPosition(wp);
        float pr = parent_ ? parent_->worldRotation() : 0;
        // A world rotation of 30 under a parent at 90 is stored as -60.
        localRot_ = wr - pr;
        Vec3 ps = parent_ ? parent_->worldScale() : Vec3{1, 1, 1};
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Comes last, so the callbacks see the new parent and the final transform.
    propagateActive(wasActive);
}

// Calling it again returns the existing part. The owner pointer is how the part reaches its world,
// so it is set as soon as the part exists.
Sprite& Object::addSprite() {
    if (!sprite_) { sprite_ = std::make_unique<Sprite>(); sprite_->owner = this; }
    return *sprite_;
}
Animator& Object::addAnimator() {
    if (!animator_) { animator_ = std::make_unique<Animator>(); animator_->owner = this; }
    return *animator_;
}
BoxCollider& Object::addCollider() {
    if (!collider_) collider_ = std::make_unique<BoxCollider>();
    return *collider_;
}
AudioSource& Object::addAudio() {
    if (!audio_) { audio_ = std::make_unique<AudioSource>(); audio_->owner = this; }
    return *audio_;
}
ParticleSystem& Object::addParticles() {
    if (!particles_) { particles_ = std::make_unique<ParticleSystem>(); particles_->owner = this; }
    return *particles_;
}
Text& Object::addText() {
    if (!text_) text_ = std::make_unique<Text>();
    return *text_;
}
UiParts& Object::addUi() {
    if (!ui_) ui_ = std::make_unique<UiParts>();
    return *ui_;
}

Behaviour* Object::getByType(std::string_view typeName) const {
    for (auto& b : behaviours_)
        if (!b->removing_ && b->typeName() == typeName) return b.get();
    return nullptr;
}

// Without runAwake, or on an inactive object, the behaviour is only stored; propagateActive()
// wakes it when the object next becomes active.
Behaviour& Object::attach(std::unique_ptr<Behaviour> b, bool runAwake) {
    Behaviour* raw = b.get();
    raw->object_ = this;
    // Stored before awake() runs, so awake() can already find it on its object.
    behaviours_.push_back(std::move(b));
    if (runAwake && activeInHierarchy() && !destroyed_) {
        raw->awoken_ = true;
        raw->awake();
        // awake() may have disabled or removed the behaviour.
        if (raw->enabled_ && !raw->removing_) {
            raw->enabledCalled_ = true;
            raw->onEnable();
        }
        world_->noteNewBehaviour(raw);
    }
    return *raw;
}

// Only marks and queues, so loops over behaviours_ stay valid. A behaviour of another object, or
// one already marked, is ignored.
void Object::remove(Behaviour* b) {
    if (!b || b->removing_) return;
    for (auto& p : behaviours_)
        if (p.get() == b) {
            b->removing_ = true;
            world_->queueRemoval(*this, b);
            return;
        }
}

bool Object::send(std::string_view method, std::optional<int> arg) {
    if (destroyed_) return false;
    bool any = false;
    ObjectId self = id_;
    // Handlers may attach behaviours and move the vector's storage, hence an index instead of
    // iterators. The count is fixed up front, so newcomers do not receive this message.
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i].get();
        if (b->removing_) continue;
        for (const auto& m : b->messages()) {
            if (m.name == method) {
                any = true;
                m.invoke(*b, arg);
                break;
            }
        }
        // A handler may have caused this object to go. The lookup uses the copied id, and on a
        // miss the function returns without touching a member.
        if (!world_->get(self)) return any;
    }
    // A misspelt message would otherwise stall the game without a trace.
    if (!any) Log::error("message \"" + std::string(method) + "\" to \"" + name_ + "\": no behaviour lists it");
    return any;
}

}  // namespace eng
