// Sound: the engine-side state with the silent backend, the game's mixer as a device hears it, and the mixer on
// SDL's dummy audio driver.
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/scene/object.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/sdl_app.h"
#include "support/engine_fixture.h"

namespace {

const char* kScene = R"({"objects": [
    {"name": "Click", "audio": {"clip": "Click_S"}},
    {"name": "Music", "audio": {"clip": "Bg_Sound1", "loop": true}},
    {"name": "Nothing", "audio": {"clip": "no-such-clip"}},
    {"name": "Tick", "audio": {"clip": "Timer_S", "loop": true}}
]})";

TEST(SilentAudio, KeepsTheSameStateAsSound) {
    testsupport::SceneFolder dir({{std::string("Main"), std::string(kScene)}});
    testsupport::TestEngine t(dir.path(), 60, false);
    eng::sdl::SilentAudio audio;
    t->setAudioBackend(&audio);
    ASSERT_TRUE(t.open("Main"));
    eng::AudioSource* click = t->findAny("Click")->audio();
    eng::AudioSource* music = t->findAny("Music")->audio();
    double len = t->assets().soundLength("Click_S");
    ASSERT_GT(len, 0) << "the synthesised clips are built before the tests";

    click->play();
    music->play();
    EXPECT_TRUE(click->isPlaying());
    EXPECT_TRUE(audio.sounding(click));
    EXPECT_EQ(audio.clipOf(music), "Bg_Sound1");
    t.seconds(len + 0.05);
    EXPECT_FALSE(click->isPlaying()) << "a clip that has ended is not playing";
    EXPECT_TRUE(music->isPlaying()) << "a loop plays on";
    t.seconds(10);
    EXPECT_TRUE(music->isPlaying());
    music->stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(audio.sounding(music));

    click->playOneShot("Egg_S");
    ASSERT_EQ(audio.oneShots().size(), 1u);
    EXPECT_EQ(audio.oneShots()[0], "Egg_S");

    music->play();
    t->destroy(t->findAny("Music"));
    t.step();
    EXPECT_FALSE(audio.sounding(music)) << "a source going away falls silent";
    t->setAudioBackend(nullptr);
}

// The browser holds the sound until the first frame is on screen: nothing is decoded or sounds before then, and
// then what is still asked for sounds (a source stopped meanwhile stays silent), in the order asked.
TEST(HeldAudio, PassesOnWhatIsStillAskedWhenReleased) {
    testsupport::SceneFolder dir({{std::string("Main"), std::string(kScene)}});
    testsupport::TestEngine t(dir.path(), 60, false);
    auto silent = std::make_unique<eng::sdl::SilentAudio>();
    eng::sdl::SilentAudio& inner = *silent;
    eng::sdl::HeldAudio audio(std::move(silent));
    t->setAudioBackend(&audio);
    ASSERT_TRUE(t.open("Main"));
    eng::AudioSource* click = t->findAny("Click")->audio();
    eng::AudioSource* music = t->findAny("Music")->audio();
    eng::AudioSource* tick = t->findAny("Tick")->audio();
    music->play();
    click->play();
    tick->play();
    click->playOneShot("Egg_S");
    tick->stop();
    music->play();  // asked again: once
    audio.setPaused(true);
    EXPECT_TRUE(inner.paused()) << "pausing is no decoding: it passes at once";
    EXPECT_FALSE(inner.sounding(music));
    EXPECT_FALSE(inner.sounding(click));
    EXPECT_TRUE(inner.oneShots().empty());
    EXPECT_TRUE(music->isPlaying()) << "the engine's own state does not wait";

    audio.release();
    EXPECT_FALSE(audio.held());
    EXPECT_TRUE(inner.sounding(music));
    EXPECT_EQ(inner.clipOf(music), "Bg_Sound1");
    EXPECT_TRUE(inner.sounding(click));
    EXPECT_FALSE(inner.sounding(tick)) << "stopped before the release";
    ASSERT_EQ(inner.oneShots().size(), 1u);
    EXPECT_EQ(inner.oneShots()[0], "Egg_S");

    tick->play();
    EXPECT_TRUE(inner.sounding(tick)) << "after the release, at once";
    music->stop();
    EXPECT_FALSE(inner.sounding(music));
    t->setAudioBackend(nullptr);
}

// In a browser the backend itself is made only at the release (the page's sound device is slow to make): what was
// asked and a pause set meanwhile reach it then.
TEST(HeldAudio, MakesALateBackendAtTheRelease) {
    testsupport::SceneFolder dir({{std::string("Main"), std::string(kScene)}});
    testsupport::TestEngine t(dir.path(), 60, false);
    eng::sdl::SilentAudio* made = nullptr;
    int opened = 0;
    eng::sdl::HeldAudio audio([&]() -> std::unique_ptr<eng::AudioBackend> {
        ++opened;
        auto s = std::make_unique<eng::sdl::SilentAudio>();
        made = s.get();
        return s;
    });
    t->setAudioBackend(&audio);
    ASSERT_TRUE(t.open("Main"));
    eng::AudioSource* music = t->findAny("Music")->audio();
    music->play();
    audio.setPaused(true);
    t.step();
    EXPECT_EQ(opened, 0) << "nothing is made before the release";
    EXPECT_EQ(audio.inner(), nullptr);

    audio.release();
    audio.release();
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(audio.inner(), made);
    EXPECT_TRUE(made->paused()) << "the pause set while held";
    EXPECT_TRUE(made->sounding(music));
    audio.setPaused(false);
    EXPECT_FALSE(made->paused());
    t->setAudioBackend(nullptr);
}

// MixerAudio without a device, its mix pulled by hand: what a device would hear, frame by frame.
class Mixer : public ::testing::Test {
protected:
    // kScene (and an empty "Next"), opened, playing through audio_.
    void SetUp() override {
        t_ = std::make_unique<testsupport::TestEngine>(dir_.path(), 60, false);
        audio_ = eng::sdl::MixerAudio::withoutDevice(t().e().assets());
        t().e().setAudioBackend(audio_.get());
        ASSERT_TRUE(t().open("Main"));
    }
    void TearDown() override { t().e().setAudioBackend(nullptr); }
    testsupport::TestEngine& t() { return *t_; }
    eng::AudioSource* source(const char* name) { return t()->findAny(name)->audio(); }

    std::unique_ptr<eng::sdl::MixerAudio> audio_;
    testsupport::SceneFolder dir_{{std::string("Main"), std::string(kScene)},
                                  {std::string("Next"), std::string(R"({"objects": []})")}};
    std::unique_ptr<testsupport::TestEngine> t_;
    // The loudest sample of the next `frames` frames, and whether left and right agree throughout.
    float loudest(int frames, bool* sameBothSides = nullptr) {
        std::vector<float> out(std::size_t(frames) * 2);
        audio_->pull(out.data(), frames);
        float peak = 0;
        bool same = true;
        for (std::size_t i = 0; i < out.size(); i += 2) {
            peak = std::max(peak, std::abs(out[i]));
            same = same && out[i] == out[i + 1];
        }
        if (sameBothSides) *sameBothSides = same;
        return peak;
    }
};

TEST_F(Mixer, SourcesOnTheirOwnChannelsAndMusicStreamed) {
    eng::AudioSource* music = source("Music");
    eng::AudioSource* click = source("Click");
    eng::AudioSource* tick = source("Tick");
    music->play();
    EXPECT_TRUE(audio_->streaming(music)) << "music streams from its file";
    EXPECT_EQ(audio_->channelOf(music), -1);
    tick->play();
    int ch = audio_->channelOf(tick);
    ASSERT_GE(ch, 0);
    click->play();
    EXPECT_GE(audio_->channelOf(click), 0);
    EXPECT_NE(audio_->channelOf(click), ch);
    for (const auto& clip : audio_->loadedClips()) EXPECT_NE(clip, "Bg_Sound1") << "music is never decoded whole";
    bool same = false;
    EXPECT_GT(loudest(4410, &same), 0.01f) << "something is heard";
    EXPECT_TRUE(same) << "mono clips sound alike on both sides";

    audio_->setPaused(true);
    EXPECT_EQ(loudest(4410), 0.0f) << "sound waits while the app is in the background";
    click->playOneShot("Egg_S");
    EXPECT_EQ(loudest(4410), 0.0f) << "a sound asked for meanwhile waits too";
    audio_->setPaused(false);
    EXPECT_GT(loudest(1024), 0.01f);

    // more one-shots than channels: the looping source keeps its channel
    for (int i = 0; i < eng::sdl::MixerAudio::kChannels + 4; ++i) click->playOneShot("Timer_S");
    EXPECT_EQ(audio_->channelOf(tick), ch);

    tick->play();  // again: one channel still
    int count = 0;
    for (int i = 0; i < eng::sdl::MixerAudio::kChannels; ++i) count += audio_->channelOf(tick) == i;
    EXPECT_EQ(count, 1);
    tick->stop();
    EXPECT_EQ(audio_->channelOf(tick), -1);

    // another source's stop leaves the music alone; its own stop ends it
    click->stop();
    EXPECT_TRUE(audio_->streaming(music));
    music->stop();
    EXPECT_FALSE(audio_->streaming(music));

    // everything left ends on its own: one-shots leave their channels, and then there is silence
    loudest(eng::sdl::Mixer::kRate * 4);
    EXPECT_EQ(loudest(1024), 0.0f);
    EXPECT_EQ(audio_->channelOf(click), -1);

    eng::Log::clear();
    source("Nothing")->playOneShot("no-such-clip");
    source("Nothing")->playOneShot("no-such-clip");
    EXPECT_EQ(testsupport::loggedCount("no sound clip \"no-such-clip\""), 1) << "a missing clip is reported once";
}

// The music goes round without end: past its own length, with no gap at the seam.
TEST_F(Mixer, MusicLoopsWithoutAGap) {
    eng::AudioSource* music = source("Music");
    const double len = t()->assets().soundLength("Bg_Sound1");
    ASSERT_GE(len, eng::sdl::MixerAudio::kMusicSeconds);
    music->play();
    // A tenth of a second at a time, two laps and a bit: none of them silent.
    const int tenth = eng::sdl::Mixer::kRate / 10;
    int silentTenths = 0;
    for (int i = 0; i < int(len * 10 * 2.2); ++i) silentTenths += loudest(tenth) < 0.002f;
    EXPECT_EQ(silentTenths, 0);
    EXPECT_TRUE(audio_->streaming(music));
}

// The music is heard at the level it is set to: its file's own level times the gain of the source's volume.
TEST_F(Mixer, TheMusicPlaysAtItsSetLevel) {
    eng::AudioSource* music = source("Music");
    constexpr int kSkip = 4096, kFrames = eng::sdl::Mixer::kRate * 2;
    auto rms = [](const std::vector<float>& v, std::size_t step) {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t i = 0; i < v.size(); i += step, ++n) sum += double(v[i]) * v[i];
        return std::sqrt(sum / double(std::max<std::size_t>(n, 1)));
    };
    // The file itself, as the stream gives it.
    auto path = t()->assets().soundPath("Bg_Sound1");
    ASSERT_TRUE(path);
    auto opened = eng::sdl::MusicStream::open(path->string());
    ASSERT_TRUE(opened) << opened.error();
    auto& stream = *opened;
    std::vector<float> own(kSkip + kFrames);
    ASSERT_TRUE(stream->read(own.data(), int(own.size())));
    own.erase(own.begin(), own.begin() + kSkip);
    const double fileLevel = rms(own, 1);
    ASSERT_GT(fileLevel, 0.01);
    for (float volume : {1.0f, 0.6f, 0.25f}) {
        music->volume = volume;
        music->play();
        std::vector<float> out(std::size_t(kSkip + kFrames) * 2);
        audio_->pull(out.data(), kSkip + kFrames);
        out.erase(out.begin(), out.begin() + 2 * kSkip);
        const double want = fileLevel * eng::sdl::MixerAudio::gain(volume);
        EXPECT_NEAR(rms(out, 2), want, want * 0.02) << "volume " << volume;
        music->stop();
    }
}

// Two minutes untouched: the music dies away over about a second, not at once, and is then silent (the device
// may be paused); the first press brings it back where it was.
TEST_F(Mixer, ARestFadesTheMusicOutAndAPressBringsItBack) {
    eng::AudioSource* music = source("Music");
    music->play();
    for (int i = 0; i < 120 * 60; ++i) t()->tick(1.0 / 60);
    ASSERT_TRUE(t()->resting());
    const int tenth = eng::sdl::Mixer::kRate / 10;
    std::vector<float> tenths;
    for (int i = 0; i < 11; ++i) tenths.push_back(loudest(tenth));
    EXPECT_GT(tenths[0], 0.01f) << "still heard as the rest begins";
    EXPECT_GT(tenths[4], 0.002f) << "still dying away after half a second";
    EXPECT_LT(tenths[8], tenths[0] * 0.3f);
    EXPECT_EQ(tenths[10], 0.0f) << "silent after a second";
    EXPECT_TRUE(audio_->silent());
    EXPECT_TRUE(audio_->streaming(music)) << "paused, not stopped";
    t()->pointerDown({1, 1}, true, 0);
    EXPECT_FALSE(audio_->silent());
    EXPECT_GT(loudest(tenth), 0.01f);
}

// Clips decoded for one scene go when the next one comes, unless they still sound; the music plays on.
TEST_F(Mixer, ASceneEndingLetsItsSilentClipsGo) {
    eng::AudioSource* music = source("Music");
    music->play();
    source("Tick")->play();
    source("Click")->play();
    source("Click")->stop();
    using Clips = std::vector<std::string>;
    EXPECT_EQ(audio_->loadedClips(), (Clips{"Click_S", "Timer_S"}));
    audio_->sceneEnded();
    EXPECT_EQ(audio_->loadedClips(), (Clips{"Timer_S"})) << "the ticking clip still sounds";
    EXPECT_GT(loudest(1024), 0.0f);
    t()->findAny("Music")->keepAcrossLoads();
    t()->loadScene("Next");
    t().step();
    EXPECT_EQ(t()->currentSceneName(), "Next");
    EXPECT_EQ(audio_->loadedClips(), Clips{}) << "loading a scene lets the last one's clips go";
    EXPECT_TRUE(audio_->streaming(music));
}

// A mixer on SDL's own (dummy) device playing a small scene. open() is false, and says why in `skipped`, where no
// audio driver opens; the device events a test pushes and the default-device stand-in go with the test.
class MixerDevice : public testing::Test {
protected:
    bool open() {
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        t = std::make_unique<testsupport::TestEngine>(dir.path(), 60, false);
        auto opened = eng::sdl::MixerAudio::open((*t)->assets());
        if (!opened) {
            skipped = opened.error();
            return false;
        }
        audio = std::move(*opened);
        (*t)->setAudioBackend(audio.get());
        return t->open("Main");
    }
    void TearDown() override {
        SDL_FlushEvent(SDL_AUDIODEVICEADDED);
        SDL_FlushEvent(SDL_AUDIODEVICEREMOVED);
        if (t) (*t)->setAudioBackend(nullptr);
        eng::sdl::MixerAudio::defaultDevice = nullptr;
    }
    eng::AudioSource* source(const char* name) { return (*t)->findAny(name)->audio(); }
    void pushDeviceEvent(Uint32 type, unsigned which) {
        SDL_Event e{};
        e.type = type;
        e.adevice.which = which;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Waits, in real time, for the device to pull `clip` through the mixer; true when it left its channel.
    bool playedToTheEnd(eng::AudioSource* s, const char* clip) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>((*t)->assets().soundLength(clip) + 5);
        while (audio->channelOf(s) >= 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return audio->channelOf(s) == -1;
    }
    testsupport::SceneFolder dir{{std::string("Main"), std::string(kScene)}};
    std::unique_ptr<eng::sdl::MixerAudio> audio;
    std::unique_ptr<testsupport::TestEngine> t;
    std::string skipped;
};

// On SDL's dummy device the mix is pulled by the device itself: a one-shot ends, and leaves its channel, in time.
TEST_F(MixerDevice, TheDevicePlaysTheMix) {
    if (!open()) GTEST_SKIP() << "no audio driver: " << skipped;
    eng::AudioSource* click = source("Click");
    click->play();
    ASSERT_GE(audio->channelOf(click), 0);
    EXPECT_TRUE(playedToTheEnd(click, "Click_S")) << "the device never played the clip to its end";
}

// Headphones unplugged: SDL says the device was removed, and the game reopens the default one; what played goes
// on, and the new device plays the mix.
TEST_F(MixerDevice, AnUnpluggedDeviceIsReopenedAndTheSoundGoesOn) {
    if (!open()) GTEST_SKIP() << "no audio driver: " << skipped;
    eng::AudioSource* tick = source("Tick");
    tick->play();
    const int channel = audio->channelOf(tick);
    ASSERT_GE(channel, 0);
    eng::Log::clear();
    pushDeviceEvent(SDL_AUDIODEVICEREMOVED, audio->device());
    t->step();
    EXPECT_NE(audio->device(), 0u) << "the default device opened again (SDL may give it the same id)";
    EXPECT_EQ(SDL_GetAudioDeviceStatus(audio->device()), SDL_AUDIO_PLAYING);
    EXPECT_EQ(audio->channelOf(tick), channel) << "what played goes on where it was";
    EXPECT_TRUE(testsupport::logged("the sound device went away: sound goes on the default device"));
    const unsigned after = audio->device();
    t->step(10);
    EXPECT_EQ(audio->device(), after) << "opened once, then left alone";
    EXPECT_EQ(testsupport::loggedCount("the sound device went away"), 1);
    eng::AudioSource* click = source("Click");
    click->play();
    ASSERT_GE(audio->channelOf(click), 0);
    EXPECT_TRUE(playedToTheEnd(click, "Click_S")) << "the new device plays the mix";
}

// Unplugged while the game is hidden: the device opened in its place stays paused until the game is seen again.
TEST_F(MixerDevice, ADeviceOpenedAgainWhileTheGameIsUnseenStaysPaused) {
    if (!open()) GTEST_SKIP() << "no audio driver: " << skipped;
    audio->pauseDevice(true);
    pushDeviceEvent(SDL_AUDIODEVICEREMOVED, audio->device());
    t->step();
    ASSERT_NE(audio->device(), 0u);
    EXPECT_TRUE(audio->devicePaused()) << "the new device streams while nobody sees the game";
    audio->pauseDevice(false);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(audio->device()), SDL_AUDIO_PLAYING);
}

// A headset plugged in becomes the default: the game moves its sound there. A device that comes and goes without
// changing the default changes nothing.
TEST_F(MixerDevice, WhenAnotherDeviceBecomesTheDefaultTheSoundFollows) {
    static std::string systemDefault;
    systemDefault = "speakers";
    eng::sdl::MixerAudio::defaultDevice = [] { return systemDefault; };
    if (!open()) GTEST_SKIP() << "no audio driver: " << skipped;
    eng::AudioSource* tick = source("Tick");
    tick->play();
    const int channel = audio->channelOf(tick);
    const unsigned index = 7;  // an index, as SDL gives for a device added
    t->step(2);
    eng::Log::clear();
    pushDeviceEvent(SDL_AUDIODEVICEADDED, index);
    t->step();
    EXPECT_EQ(testsupport::loggedCount("the default sound device changed"), 0) << "the default is the same one";
    systemDefault = "headset";
    pushDeviceEvent(SDL_AUDIODEVICEADDED, index);
    t->step();
    EXPECT_TRUE(testsupport::logged("the default sound device changed: sound goes on the default device"));
    EXPECT_NE(audio->device(), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(audio->device()), SDL_AUDIO_PLAYING);
    EXPECT_EQ(audio->channelOf(tick), channel) << "what played goes on where it was";
    t->step(5);
    EXPECT_EQ(testsupport::loggedCount("the default sound device changed"), 1) << "once";
}

}  // namespace
