// Step sequences: C++20 coroutines that read like the game's rules.
//
//   eng::Sequence Kitchen::Pour() {
//       co_await eng::seconds(0.5);
//       ...
//   }
//
// Ownership: a coroutine whose first parameter is a Behaviour (every member function of a behaviour, or a free
// function taking `Behaviour&` first) belongs to that behaviour. It starts eagerly: its first step runs inside
// the call. If it waits, the engine keeps it and resumes it on the first frame at which the wait has fully
// passed; it ends when it returns, or silently when its behaviour is destroyed (its object destroyed, its scene
// unloaded, the behaviour removed). Calling the method is starting it: there is nothing to keep or to start.
// A coroutine without a behaviour as first parameter belongs to the engine and runs until it returns.
// A sequence that throws ends there, with one error line naming its owner and the reason; its behaviour, the
// scene and the game go on.
#pragma once

#include <concepts>
#include <type_traits>

#include "platform/base/core.h"
#include "platform/base/coroutine.h"

namespace eng {

class Behaviour;
class World;

class Sequence {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    enum class WaitKind { none, gameTime, realTime, nextFrame };

    struct promise_type {
        Behaviour* owner = nullptr;
        World* world = nullptr;  // set when it first waits
        bool registered = false;
        WaitKind wait = WaitKind::none;
        Flicks until = 0;             // game or real time at which the wait has passed
        std::uint64_t startFrame = 0;  // a wait always lasts at least until the next frame

        promise_type() = default;
        template <class Self, class... Rest>
            requires std::derived_from<std::remove_cvref_t<Self>, Behaviour>
        explicit promise_type(Self& self, Rest&&...) : owner(&self) {}
        ~promise_type();

        Sequence get_return_object() { return {}; }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            // A sequence that never waited destroys itself; a waiting one is destroyed by the engine.
            bool await_suspend(Handle h) noexcept { return h.promise().registered; }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();  // logs and lets the sequence end
    };
};

// Awaitables. Waits are measured from the time of the frame in which the wait begins.
struct WaitAwaiter {
    Sequence::WaitKind kind;
    Flicks duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Waits `s` seconds of game time (at least until the next frame, also for 0 or less).
inline WaitAwaiter seconds(double s) { return {Sequence::WaitKind::gameTime, toFlicks(s)}; }
// Waits `s` seconds of real time (the simulated clock in a session).
inline WaitAwaiter realSeconds(double s) { return {Sequence::WaitKind::realTime, toFlicks(s)}; }
// Resumes in the next frame.
inline WaitAwaiter nextFrame() { return {Sequence::WaitKind::nextFrame, 0}; }

}  // namespace eng
