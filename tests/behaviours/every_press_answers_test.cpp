// Every control of the game answers a press with a sound: a button of its own, or what its message does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviours/SceneButton.h"
#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace {

// Counts every sound the game starts.
class CountingAudio : public eng::AudioBackend {
public:
    int started = 0;
    void play(const void*, const std::string&, bool, float) override { ++started; }
    void stop(const void*) override {}
    void oneShot(const std::string&, float) override { ++started; }
    void setPaused(bool) override {}
};

std::vector<std::string> buttonsOf(eng::Engine& e) {
    std::vector<std::string> names;
    for (eng::Object* o : e.allObjects())
        if (o->get<behaviours::SceneButton>()) names.push_back(o->name());
    return names;
}

TEST(EveryPressAnswers, EveryButtonOfEveryScenePlaysASound) {
    for (const char* scene : {"MainMenu", "Scene1", "Scene2", "Scene3", "Scene4", "Scene5", "Scene6", "Scene7"}) {
        std::vector<std::string> names;
        {
            testsupport::TestEngine t;
            ASSERT_TRUE(t.open(scene));
            names = buttonsOf(t.e());
        }
        ASSERT_FALSE(names.empty()) << scene;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(scene) + " " + name);
            testsupport::TestEngine t;
            CountingAudio audio;
            t->setAudioBackend(&audio);
            ASSERT_TRUE(t.open(scene));
            t.seconds(6);  // every entrance over
            eng::Object* o = t->findAny(name);
            ASSERT_NE(o, nullptr);
            // Bring it where a finger can reach it, whatever the scene's state: shown, switched on, in front.
            for (eng::Object* p = o; p; p = p->parent()) {
                p->setActive(true);
                p->setLocalScale({1, 1, 1});
            }
            o->setPosition({0, 0, -9});
            o->get<behaviours::SceneButton>()->setEnabled(true);
            t.step();
            audio.started = 0;
            t.press(0, 0);
            t.step(10);
            t.release();
            t.seconds(1.5);
            EXPECT_GT(audio.started, 0) << "a press that nobody hears";
            t->setAudioBackend(nullptr);
        }
    }
}

}  // namespace
