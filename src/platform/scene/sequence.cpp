// Step sequences: their ownership, a sequence that throws, and the start of a wait.
#include "platform/scene/sequence.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/object.h"
#include "platform/scene/world.h"

namespace eng {

Sequence::promise_type::~promise_type() {
    if (registered && world) world->forgetSequence(this);
    if (owner) {
        auto& list = owner->sequences_;
        auto h = Handle::from_promise(*this);
        list.erase(std::remove(list.begin(), list.end(), h), list.end());
    }
}

void Sequence::promise_type::unhandled_exception() {
    // One broken rule must not end a child's game: the sequence stops here (final suspend follows), the rest
    // runs on.
    std::string reason = "an exception that is no std::exception";
    try {
        throw;
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    std::string whose = "of the engine";
    if (owner) {
        const Object* o = owner->object_;
        whose = "of \"" + (o ? o->name() : std::string("?")) + "\" (" + std::string(owner->typeName()) + ")";
    }
    Log::error("step sequence " + whose + " ended: it threw: " + reason);
}

void WaitAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    // A wait reaches its world through the behaviour that owns the sequence.
    World* found = p.world ? p.world : p.owner ? &p.owner->world() : World::currentOrNull();
    if (!found) {
        Log::error("no engine");
        std::abort();
    }
    World& w = *found;
    p.wait = kind;
    p.startFrame = w.frameCount();
    if (kind == Sequence::WaitKind::gameTime) p.until = w.now() + duration;
    else if (kind == Sequence::WaitKind::realTime) p.until = w.realNow() + duration;
    else p.until = 0;
    if (!p.registered) {
        p.registered = true;
        p.world = &w;
        w.registerSequence(&p);
        if (p.owner) p.owner->sequences_.push_back(h);
    }
}

}  // namespace eng
