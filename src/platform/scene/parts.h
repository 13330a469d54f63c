// Optional parts of a scene object: sprite, frame animator, box collider, audio source, particle system, text
// and the minimal interface parts. Each part belongs to exactly one object and is reached through it
// (object.sprite(), object.animator() ...; null when the object has none).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/core.h"

namespace eng {

class Object;

struct Sprite {
    std::string collection;
    std::string frame;
    Color color{};
    int order = 0;
    std::string group;  // mask group this sprite belongs to ("" = none)
    std::string mask;   // when set, this sprite is a mask of that group: not drawn, hides the group under it

    // Shows the named frame of the collection. An unknown name leaves the frame as it is and writes one error
    // line to the debug log; returns whether the frame was changed.
    bool setFrame(const std::string& name);
    bool hasFrame(const std::string& name) const;
    Vec2 frameSize() const;  // world units at scale 1; (0, 0) when unknown

    Object* owner = nullptr;
};

struct AnimationClip {
    std::string name;
    std::vector<std::string> frames;
    float fps = 12;
    bool loop = false;
    double length() const { return fps > 0 ? double(frames.size()) / fps : 0; }
};

class Animator {
public:
    using CompletionHandler = std::function<void(Animator&, const AnimationClip&)>;

    std::map<std::string, AnimationClip> clips;
    std::string defaultClip;

    void play();                          // the default clip
    void play(const std::string& clip);   // the clip that already plays keeps running from where it is
    void stop();
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    bool isPlaying() const { return playing_; }  // true while a clip runs or is paused mid-way
    const std::string& currentClip() const { return current_; }
    int currentFrameIndex() const { return frameIndex_; }
    void setCompletionHandler(CompletionHandler h) { onComplete_ = std::move(h); }

    // Engine: advances the clip by dt; calls the completion handler when a once-clip reaches its end.
    void advance(Flicks dt);

    Object* owner = nullptr;

private:
    void showFrame();
    std::string current_;
    bool playing_ = false;
    bool paused_ = false;
    Flicks time_ = 0;
    int frameIndex_ = -1;
    CompletionHandler onComplete_;
};

struct BoxCollider {
    Vec2 size{1, 1};
    Vec2 center{0, 0};
    float depth = 0.2f;
    bool enabled = true;
};

class AudioSource {
public:
    std::string clip;
    bool loop = false;
    float volume = 1;
    bool playOnStart = false;
    bool music = false;  // a music track (the music switch), not a sound effect

    // Starts the clip from the beginning. Asked again on the very next frame while it plays (a rule that plays
    // it on every drag step), it keeps playing instead, so the sound does not stutter; it starts over when it ends.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }  // false once a non-looping clip has ended
    void playOneShot(const std::string& clipName, float vol = 1);
    // Playing and heard: its switch (music or effects) is on.
    bool audible() const;
    // Engine: the switch for this kind of sound changed.
    void switchChanged(bool on);

    // Engine: counts the clip's remaining time (game clock, so headless and windowed agree).
    void advance(Flicks dt);
    void halt();  // stops sound output without touching state (object going away)

    Object* owner = nullptr;

private:
    bool playing_ = false;
    bool wanted_ = false;  // music asked for while music is off
    Flicks remaining_ = 0;
    std::uint64_t lastPlayFrame_ = 0;
};

struct ParticleSettings {
    std::string collection = "particles";
    std::string frame = "star";
    float duration = 1;
    bool loop = false;
    int burst = 10;
    float rate = 0;
    float lifetimeMin = 0.6f, lifetimeMax = 1.0f;
    float speedMin = 1, speedMax = 3;
    float angleMin = 0, angleMax = 360;
    Vec2 spread{0.1f, 0.1f};
    float gravity = 0;
    float sizeStart = 0.3f, sizeEnd = 0.1f;
    float spinMin = 0, spinMax = 0;
    Color color{};
    bool fade = true;
    int order = 30;
    bool playOnStart = false;
};

struct Particle {
    Vec3 pos;
    Vec2 vel;
    float age = 0, life = 1, rot = 0, spin = 0;
};

class ParticleSystem {
public:
    ParticleSettings settings;
    std::vector<Particle> particles;

    void play();
    void stop();       // stops emitting; live particles fade out on their own
    // Playing while it emits, and afterwards until its last particle has died unless it was stopped.
    bool isPlaying() const { return emitting_ || (!stopped_ && !particles.empty()); }
    // Engine: emits and moves particles by dt.
    void advance(double dt, Random& rng);

    Object* owner = nullptr;

private:
    void emit(int n, Random& rng);
    bool emitting_ = false;
    bool stopped_ = true;
    bool burstPending_ = false;
    double emitTime_ = 0;
    double carry_ = 0;
};

struct Text {
    std::string text;
    float size = 0.4f;  // world units
    Color color{0, 0, 0, 1};
    int order = 0;
    bool alignLeft = false;  // the text starts at its position instead of being centred on it
    float maxWidth = 0;      // world units: a longer line is drawn smaller, to this width (0: no limit)
};

struct UiParts {
    std::optional<Vec2> rect;          // interface rectangle size (world units)
    std::optional<Color> image;        // interface image colour
    std::optional<float> slider;       // slider value 0..1
    bool canvasScaler = false;
};

}  // namespace eng
