// What the tween tests share: a bare engine stepped at 60 frames a second, and behaviours that record when
// their messages come and make requests from their update, as game code does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/scene/object.h"
#include "platform/scene/tween.h"

namespace {

using eng::Axes;
using eng::Ease;
using eng::Loop;
using eng::Object;
using eng::TweenKind;
using eng::TweenOptions;
using eng::Vec3;

const eng::Flicks kFrame = eng::kFlicksPerSecond / 60;

// Records when its messages arrive; optionally does something then.
class Listener : public eng::Behaviour {
    DC_BEHAVIOUR(TweenTestListener)
public:
    std::vector<std::uint64_t> done, other;
    std::function<void()> onDone;
    void Done() {
        done.push_back(engine().frameCount());
        if (onDone) onDone();
    }
    void Other() { other.push_back(engine().frameCount()); }
    const eng::MessageTable& messages() const override {
        static const eng::MessageTable t{eng::method<&Listener::Done>("Done"),
                                         eng::method<&Listener::Other>("Other")};
        return t;
    }
};

// Runs one action from its update, as game code does.
class Requester : public eng::Behaviour {
    DC_BEHAVIOUR(TweenTestRequester)
public:
    std::function<void()> action;
    void update() override {
        if (action) std::exchange(action, nullptr)();
    }
};

class Tweens : public ::testing::Test {
protected:
    static eng::EngineConfig config() {
        eng::EngineConfig c;
        c.quietLog = true;
        c.sceneDir = std::filesystem::temp_directory_path() / "dollcake-tween-tests-no-scenes";
        return c;
    }
    eng::Engine engine{config()};

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.frame(kFrame);
    }
    Object& make(const char* name, Vec3 at = {}) {
        Object& o = engine.create(name);
        o.setLocalPosition(at);
        return o;
    }
    static TweenOptions linear(double time, Loop loop = Loop::none) {
        TweenOptions t;
        t.time = time;
        t.ease = Ease::linear;
        t.loop = loop;
        return t;
    }
};

}  // namespace
