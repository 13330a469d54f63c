// The scene's world: the object registry and name index, the waiting sequences and the sound switches.
#include "platform/scene/world.h"

#include <algorithm>

#include "platform/scene/object.h"
#include "platform/scene/tween.h"
#include "platform/services/assets.h"
#include "platform/services/audio_backend.h"

namespace eng {

// The engine is still under construction when it passes itself in, so its reference is only stored
// here, not used.
World::World(Engine& self) : tweens_(std::make_unique<TweenSystem>()), engine_(&self) {}

// Defined here because the header only names Object, Assets and TweenSystem; the unique_ptrs need
// the complete types to delete them.
World::~World() = default;

// ---- objects -----------------------------------------------------------------------------------------------------

Object* World::get(ObjectId id) const {
    // Slots are reused, so the index alone does not identify an object: the id {3, 0} finds
    // nothing once slot 3 has generation 1.
    if (!id.valid() || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object.get() : nullptr;
}

Object& World::create(std::string name, Object* parent) {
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
        // A child created under a kept parent is kept as well.
        if (parent->keep_) o.keep_ = true;
    }
    o.inIndex_ = true;
    nameIndex_[o.name_].push_back(id);
    order_.push_back(id);
    return o;
}

// Serves both renaming and removal. For a rename, o.name_ must already hold the new name, since
// the id is filed under it at the end.
void World::indexName(Object& o, const std::string& oldName, bool remove) {
    auto it = nameIndex_.find(oldName);
    if (it != nameIndex_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), o.id()), v.end());
        if (v.empty()) nameIndex_.erase(it);
    }
    if (!remove) nameIndex_[o.name_].push_back(o.id());
}

// Of several objects with one name, the first in index order that is live and active wins: if the
// first "bottle" is inactive, the second is returned.
Object* World::find(std::string_view name) const {
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return nullptr;
    for (auto id : it->second) {
        Object* o = get(id);
        if (o && !o->destroyed_ && o->activeInHierarchy()) return o;
    }
    return nullptr;
}

Object* World::findAny(std::string_view name) const {
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return nullptr;
    for (auto id : it->second) {
        Object* o = get(id);
        if (o && !o->destroyed_) return o;
    }
    return nullptr;
}

std::vector<Object*> World::findAll(std::string_view name) const {
    std::vector<Object*> out;
    auto it = nameIndex_.find(std::string(name));
    if (it == nameIndex_.end()) return out;
    for (auto id : it->second)
        if (Object* o = get(id); o && !o->destroyed_) out.push_back(o);
    return out;
}

// The list is a copy, so callers may create or destroy objects while walking it; destroy() only
// marks them.
std::vector<Object*> World::allObjects() const {
    std::vector<Object*> out;
    out.reserve(order_.size());
    for (auto id : order_)
        if (Object* o = get(id); o && !o->destroyed_) out.push_back(o);
    return out;
}

std::size_t World::objectCount() const { return allObjects().size(); }

// Marks the whole subtree at once, so lookups by name skip it from now on, while the objects
// themselves stay allocated. Only the top object is queued. A child destroyed before its parent
// has an entry of its own beside the parent's.
void World::destroy(Object* o) {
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

void World::queueRemoval(Object& o, Behaviour* b) { pendingRemovals_.push_back({o.id(), b}); }

void World::noteNewBehaviour(Behaviour* b) { newBehaviours_.push_back({b->object().id(), b}); }

// ---- step sequences ----------------------------------------------------------------------------------------------

void World::registerSequence(Sequence::promise_type* p) { waiting_.push_back(p); }

// Clears the entry instead of erasing it: resumeSequences() may be walking the list by index, and
// erasing would shift entries under it.
void World::forgetSequence(Sequence::promise_type* p) {
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
        if (*it == p) {
            *it = nullptr;
            return;
        }
}

std::size_t World::waitingSequenceCount() const {
    return std::size_t(std::count_if(waiting_.begin(), waiting_.end(), [](auto* p) { return p != nullptr; }));
}

void World::resumeSequences() {
    // Sequences registered during this pass land at n or beyond and wait for the next one. Entries
    // are read by index because such a push can reallocate the vector.
    std::size_t n = waiting_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Sequence::promise_type* p = waiting_[i];
        if (!p || p->wait == Sequence::WaitKind::none) continue;
        // With startFrame 10 nothing resumes before frame 11, even when the time waited for has
        // already passed.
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
        // Cleared before resuming, because the sequence sets its next wait while it runs; clearing
        // afterwards would wipe that out.
        p->wait = Sequence::WaitKind::none;
        h.resume();
        if (h.done()) h.destroy();
    }
    // Emptied entries are dropped only now that no index into the list is in use.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), nullptr), waiting_.end());
}

// ---- sound switches ----------------------------------------------------------------------------------------------

void World::setMusicOn(bool on) {
    if (on == musicOn_) return;
    // Set before the sources are told, so that one asking musicOn() in response sees the new
    // state.
    musicOn_ = on;
    for (Object* o : allObjects())
        if (auto* a = o->audio(); a && a->music) a->switchChanged(on);
}

void World::setEffectsOn(bool on) {
    if (on == effectsOn_) return;
    effectsOn_ = on;
    for (Object* o : allObjects())
        if (auto* a = o->audio(); a && !a->music) a->switchChanged(on);
}

}  // namespace eng
