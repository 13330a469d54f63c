// The music and sound switches: music off keeps every music source silent and not playing, and a track asked
// for meanwhile starts when music is on again; effects off silences the speaker while the game's own idea of a
// playing sound (its length, its end) runs on unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace {

struct RecordingAudio : eng::AudioBackend {
    std::vector<std::string> calls;
    void play(const void*, const std::string& clip, bool, float) override { calls.push_back("play " + clip); }
    void stop(const void*) override { calls.push_back("stop"); }
    void oneShot(const std::string& clip, float) override { calls.push_back("shot " + clip); }
    void setPaused(bool) override {}
};

const char* kScene = R"({"objects": [
  {"name": "Music", "audio": {"clip": "Bg_Sound1", "loop": true, "music": true}},
  {"name": "Click", "audio": {"clip": "Click_S"}}
]})";

}  // namespace

TEST(SoundSwitches, MusicOffStopsAndHoldsBackMusicUntilItIsOnAgain) {
    testsupport::SceneFolder dir({{"Main", kScene}});
    testsupport::TestEngine t(dir.path(), 60, false);
    RecordingAudio audio;
    t->setAudioBackend(&audio);
    ASSERT_TRUE(t.open("Main"));
    auto* music = t->find("Music")->audio();
    music->play();
    EXPECT_TRUE(music->isPlaying());
    t->setMusicOn(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(music->audible());
    audio.calls.clear();
    music->play();  // a scene asks for its track while music is off
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(audio.calls.empty());
    t->setMusicOn(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(audio.calls, std::vector<std::string>{"play Bg_Sound1"});
    // a track stopped while music was off stays stopped
    t->setMusicOn(false);
    music->stop();
    t->setMusicOn(true);
    EXPECT_FALSE(music->isPlaying());
}

TEST(SoundSwitches, EffectsOffAreSilentButKeepTheirTime) {
    testsupport::SceneFolder dir({{"Main", kScene}});
    testsupport::TestEngine t(dir.path(), 60, false);
    RecordingAudio audio;
    t->setAudioBackend(&audio);
    ASSERT_TRUE(t.open("Main"));
    auto* click = t->find("Click")->audio();
    t->setEffectsOn(false);
    click->play();
    click->playOneShot("Click_S");
    EXPECT_TRUE(click->isPlaying());
    EXPECT_FALSE(click->audible());
    EXPECT_TRUE(audio.calls.empty());
    t.seconds(1);
    EXPECT_FALSE(click->isPlaying());  // it ended when it would have
    // music is not an effect
    t->find("Music")->audio()->play();
    EXPECT_EQ(audio.calls, std::vector<std::string>{"play Bg_Sound1"});
    t->setEffectsOn(true);
    click->play();
    EXPECT_TRUE(click->audible());
    EXPECT_EQ(audio.calls.back(), "play Click_S");
}
