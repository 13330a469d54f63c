// The optional parts of a scene object: sprite frames, the frame animator, sounds under the sound switches, and
// particles.
#include "platform/scene/parts.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/object.h"
#include "platform/services/assets.h"
#include "platform/services/audio_backend.h"

namespace eng {

// ---- Sprite ------------------------------------------------------------------------------------------------------

bool Sprite::hasFrame(const std::string& name) const {
    World* e = owner ? &owner->world() : nullptr;
    return e && e->assets().hasFrame(collection, name);
}

// On failure the previous frame stays in place.
bool Sprite::setFrame(const std::string& name) {
    if (!hasFrame(name)) {
        Log::error("sprite \"" + (owner ? owner->name() : std::string("?")) + "\": collection \"" + collection +
                   "\" has no frame \"" + name + "\"");
        return false;
    }
    frame = name;
    return true;
}

Vec2 Sprite::frameSize() const {
    World* e = owner ? &owner->world() : nullptr;
    return e ? e->assets().frameSize(collection, frame) : Vec2{};
}

// ---- Animator ----------------------------------------------------------------------------------------------------

void Animator::play() { play(defaultClip); }

// An unknown clip is logged and whatever is playing carries on. Asking for the clip already
// playing does not rewind it, so this can be called every frame.
void Animator::play(const std::string& clip) {
    auto it = clips.find(clip);
    if (it == clips.end()) {
        Log::error("animator \"" + (owner ? owner->name() : std::string("?")) + "\" has no clip \"" + clip + "\"");
        return;
    }
    if (playing_ && current_ == clip) {
        paused_ = false;  // the clip keeps running from where it is
        return;
    }
    current_ = clip;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    frameIndex_ = 0;
    // Shows the first frame now instead of waiting for the next advance().
    showFrame();
}

// The last frame stays on the sprite. Since playing_ is now false, playing the same clip again
// starts from its beginning.
void Animator::stop() {
    playing_ = false;
    paused_ = false;
}

void Animator::pause() {
    if (playing_) paused_ = true;
}

void Animator::resume() {
    if (playing_) paused_ = false;
}

void Animator::showFrame() {
    auto it = clips.find(current_);
    if (it == clips.end() || !owner || !owner->sprite()) return;
    const auto& frames = it->second.frames;
    if (frameIndex_ >= 0 && frameIndex_ < int(frames.size())) owner->sprite()->setFrame(frames[frameIndex_]);
}

void Animator::advance(Flicks dt) {
    if (!playing_ || paused_) return;
    auto it = clips.find(current_);
    if (it == clips.end()) { playing_ = false; return; }
    const AnimationClip& c = it->second;
    int n = int(c.frames.size());
    if (n == 0 || c.fps <= 0) { playing_ = false; return; }
    time_ += dt;
    // The frame comes from the total time, not from adding up steps, so rounding does not build
    // up. The small nudge keeps an exact boundary from falling short: 0.25 s at 12 fps is frame 3,
    // not 2.999... cut to 2.
    auto index = static_cast<long long>(std::floor(double(time_) * c.fps / double(kFlicksPerSecond) + 1e-9));
    if (c.loop) {
        // With 5 frames, index 13 shows frame 3; a long step skips frames instead of falling
        // behind.
        int idx = int(index % n);
        if (idx != frameIndex_) { frameIndex_ = idx; showFrame(); }
        return;
    }
    // The last frame gets its full time: 4 frames at 8 fps end at 0.5 s.
    if (index >= n) {
        frameIndex_ = n - 1;
        showFrame();
        // Cleared before the handler runs, so a handler that plays the same clip restarts it;
        // otherwise play() would treat it as still running.
        playing_ = false;
        if (onComplete_) {
            auto handler = onComplete_;  // the handler may replace itself
            // c refers into clips, which the handler is free to change, so it is given its own
            // copy.
            AnimationClip copy = c;
            handler(*this, copy);
        }
        return;
    }
    if (int(index) != frameIndex_) { frameIndex_ = int(index); showFrame(); }
}

// ---- AudioSource -------------------------------------------------------------------------------------------------

namespace {
// A source without a world counts as switched on.
bool switchedOn(const World* e, bool music) { return !e || (music ? e->musicOn() : e->effectsOn()); }
}  // namespace

// Music asked for while its switch is off is only remembered in wanted_, and switchChanged()
// starts it later. An effect goes on to be timed even when it cannot be heard.
void AudioSource::play() {
    World* e = owner ? &owner->world() : nullptr;
    if (music && !switchedOn(e, true)) {
        wanted_ = true;
        return;
    }
    // A repeat in the same or the next frame keeps the running sound and moves the mark on. Calls
    // in frames 10, 11 and 12 make one sound; the next call in frame 14 starts it afresh.
    if (e && playing_ && e->frameCount() <= lastPlayFrame_ + 1) {
        lastPlayFrame_ = e->frameCount();
        return;
    }
    if (e) lastPlayFrame_ = e->frameCount();
    double len = e ? e->assets().soundLength(clip) : 0;
    if (len <= 0 && !loop) {
        if (e && !clip.empty() && !e->assets().hasSound(clip)) Log::error("no sound clip \"" + clip + "\"");
    }
    // A loop counts as playing even with no known length, because advance() never ends it.
    playing_ = !clip.empty() && (len > 0 || loop);
    remaining_ = toFlicks(len);
    if (playing_ && e && e->audio() && switchedOn(e, music)) e->audio()->play(this, clip, loop, volume);
}

void AudioSource::stop() {
    // Music stopped while its switch is off must not come back when the switch is turned on.
    wanted_ = false;
    if (playing_) {
        World* e = owner ? &owner->world() : nullptr;
        if (e && e->audio()) e->audio()->stop(this);
    }
    playing_ = false;
}

// Silences the backend but leaves playing_ and wanted_ as they are, unlike stop().
void AudioSource::halt() {
    World* e = owner ? &owner->world() : nullptr;
    if (playing_ && e && e->audio()) e->audio()->stop(this);
}

// Not tracked by playing_ or remaining_. The volumes multiply: 0.5 on a source at 0.8 plays at
// 0.4.
void AudioSource::playOneShot(const std::string& clipName, float vol) {
    World* e = owner ? &owner->world() : nullptr;
    if (e && e->audio() && switchedOn(e, music)) e->audio()->oneShot(clipName, vol * volume);
}

bool AudioSource::audible() const { return playing_ && switchedOn(owner ? &owner->world() : nullptr, music); }

void AudioSource::switchChanged(bool on) {
    World* e = owner ? &owner->world() : nullptr;
    if (music) {
        if (on && wanted_) {
            wanted_ = false;
            // play() reads the switch from the world, so the world must already hold the new value
            // or the music goes back to waiting.
            play();
        } else if (!on && playing_) {
            stop();
            // Set after stop(), which clears it.
            wanted_ = true;
        }
        return;
    }
    // An effect keeps its own time; only what comes out of the speaker changes. A loop is picked up again.
    if (!playing_ || !e || !e->audio()) return;
    // playing_ stays true, so advance() still counts the effect down. One that is not a loop stays
    // silent for the rest of its length even if the switch comes back on.
    if (!on) e->audio()->stop(this);
    else if (loop) e->audio()->play(this, clip, loop, volume);
}

void AudioSource::advance(Flicks dt) {
    if (!playing_ || loop) return;
    remaining_ -= dt;
    if (remaining_ <= 0) playing_ = false;
}

// ---- ParticleSystem ----------------------------------------------------------------------------------------------

namespace {
// The limit is for each system; emit() drops whatever would exceed it.
constexpr std::size_t kMaxParticles = 400;
}

// Restarts emission without clearing live particles. The burst waits for the next advance(), which
// supplies the random source.
void ParticleSystem::play() {
    emitting_ = true;
    stopped_ = false;
    burstPending_ = true;
    emitTime_ = 0;
    carry_ = 0;
}

// Particles already in the air live out their time.
void ParticleSystem::stop() {
    emitting_ = false;
    stopped_ = true;
}

// Particles start in world coordinates and are never tied to the owner again, so moving it does
// not drag them along.
void ParticleSystem::emit(int n, Random& rng) {
    if (!owner) return;
    Vec3 origin = owner->position();
    float baseRot = owner->worldRotation();
    const auto& s = settings;
    for (int i = 0; i < n && particles.size() < kMaxParticles; ++i) {
        Particle p;
        p.pos = {origin.x + rng.range(-s.spread.x, s.spread.x), origin.y + rng.range(-s.spread.y, s.spread.y),
                 origin.z};
        // Angles are in degrees and turn with the owner before being converted to radians.
        float a = (rng.range(s.angleMin, s.angleMax) + baseRot) * 3.14159265f / 180.f;
        float sp = rng.range(s.speedMin, s.speedMax);
        p.vel = {std::cos(a) * sp, std::sin(a) * sp};
        p.life = std::max(0.01f, rng.range(s.lifetimeMin, s.lifetimeMax));
        p.spin = rng.range(s.spinMin, s.spinMax);
        p.rot = rng.range(0, 360);
        particles.push_back(p);
    }
}

// Ages, moves and removes the old particles before emitting, so new ones begin at age 0 and first
// move on the next step.
void ParticleSystem::advance(double dt, Random& rng) {
    float fdt = float(dt);
    for (auto& p : particles) {
        p.age += fdt;
        p.vel.y += settings.gravity * fdt;
        p.pos.x += p.vel.x * fdt;
        p.pos.y += p.vel.y * fdt;
        p.rot += p.spin * fdt;
    }
    particles.erase(std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
                    particles.end());
    if (!emitting_) return;
    if (burstPending_) {
        burstPending_ = false;
        emit(settings.burst, rng);
    }
    emitTime_ += dt;
    // The fraction is carried over, so low rates still emit. At 10 per second and steps of 0.125
    // s, four steps emit 1, 1, 1 and 2 particles, exactly 5.
    carry_ += settings.rate * dt;
    int n = int(carry_);
    carry_ -= n;
    emit(n, rng);
    if (emitTime_ >= settings.duration) {
        if (settings.loop) {
            // Subtracting instead of zeroing keeps the overrun, so the cycles do not drift; the
            // next burst comes with the following advance().
            emitTime_ -= settings.duration;
            burstPending_ = settings.burst > 0;
        } else {
            // stopped_ is left alone, so running out stays distinct from a call to stop().
            emitting_ = false;
        }
    }
}

}  // namespace eng
