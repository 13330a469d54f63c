#include "platform/scene/sequence.h"

#include <algorithm>
#include <exception>

#include "platform/scene/behaviour.h"
#include "platform/engine/engine.h"

namespace eng {

Sequence::promise_type::~promise_type() {
    if (registered && engine) engine->forgetSequence(this);
    if (owner) {
        auto& list = owner->sequences_;
        auto h = Handle::from_promise(*this);
        list.erase(std::remove(list.begin(), list.end(), h), list.end());
    }
}

void Sequence::promise_type::unhandled_exception() {
    Log::error("a step sequence threw an exception");
    std::terminate();
}

void WaitAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    // A wait reaches its engine through the behaviour that owns the sequence.
    Engine& e = p.engine ? *p.engine : p.owner ? p.owner->engine() : Engine::current();
    p.wait = kind;
    p.startFrame = e.frameCount();
    if (kind == Sequence::WaitKind::gameTime) p.until = e.now() + duration;
    else if (kind == Sequence::WaitKind::realTime) p.until = e.realNow() + duration;
    else p.until = 0;
    if (!p.registered) {
        p.registered = true;
        p.engine = &e;
        e.registerSequence(&p);
        if (p.owner) p.owner->sequences_.push_back(h);
    }
}

}  // namespace eng
