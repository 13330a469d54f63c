// The scene's world: what objects, parts, behaviours, sequences and tweens reach while they run. The object
// registry and its name index, the clock, the waiting sequences, the tweens, the sound switches and the art.
// The Engine is a World (its only kind) and runs the frame over it; the scene's code needs nothing above this.
// Needs behaviour.h (object ids) and sequence.h; objects, the engine, tweens, art and the audio backend are
// only named here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/core.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/sequence.h"

namespace eng {

class Assets;
class AudioBackend;
class Engine;
class Object;
class TweenSystem;

class World {
public:
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose frame runs (or was made last); the Engine hands out itself as Engine::current().
    static World* currentOrNull() { return current_; }
    Engine& engine() const { return *engine_; }

    // ---- objects ----------------------------------------------------------------------------------------------
    Object* find(std::string_view name) const;     // an active object of that exact name, or null
    Object* findAny(std::string_view name) const;  // also inactive ones (tests, sessions)
    std::vector<Object*> findAll(std::string_view name) const;
    Object* get(ObjectId id) const;
    Object& create(std::string name, Object* parent = nullptr);
    void destroy(Object* o);  // at the end of the frame, with its children
    void destroy(std::string_view name) { if (auto* o = find(name)) destroy(o); }
    std::vector<Object*> allObjects() const;  // in scene order, live ones
    std::size_t objectCount() const;

    // ---- time -------------------------------------------------------------------------------------------------
    Flicks now() const { return now_; }
    double time() const { return toSeconds(now_); }
    double deltaTime() const { return toSeconds(dt_); }
    Flicks deltaFlicks() const { return dt_; }
    Flicks realNow() const { return realNow_; }
    double realTime() const { return toSeconds(realNow_); }
    double realDeltaTime() const { return toSeconds(realDt_); }
    std::uint64_t frameCount() const { return frame_; }

    // ---- sound and art ----------------------------------------------------------------------------------------
    Assets& assets() { return *assets_; }
    AudioBackend* audio() const { return audio_; }
    // Sound switches. Music off stops every music source and keeps any from starting (a track asked for is
    // remembered and starts when music is on again); effects off silences every other sound, which otherwise
    // runs its course as usual, so nothing in the game waits differently.
    void setMusicOn(bool on);
    void setEffectsOn(bool on);
    bool musicOn() const { return musicOn_; }
    bool effectsOn() const { return effectsOn_; }

    TweenSystem& tweens() { return *tweens_; }

    // ---- used by objects, behaviours and sequences ------------------------------------------------------------
    void registerSequence(Sequence::promise_type* p);
    void forgetSequence(Sequence::promise_type* p);
    void indexName(Object& o, const std::string& oldName, bool remove);
    void queueRemoval(Object& o, Behaviour* b);
    void noteNewBehaviour(Behaviour* b);
    std::uint64_t nextSerial() { return serial_++; }
    std::size_t waitingSequenceCount() const;

protected:
    // Only an Engine is a World: it passes itself, so that what the scene holds can hand out the engine.
    explicit World(Engine& self);
    ~World();
    void resumeSequences();  // frame phase 6
    static void makeCurrent(World* w) { current_ = w; }

    struct Slot { std::unique_ptr<Object> object; std::uint32_t generation = 0; };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<ObjectId> order_;  // scene order
    std::unordered_map<std::string, std::vector<ObjectId>> nameIndex_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<std::pair<ObjectId, Behaviour*>> pendingRemovals_;
    std::vector<std::pair<ObjectId, Behaviour*>> newBehaviours_;
    std::vector<Sequence::promise_type*> waiting_;

    Flicks now_ = 0, dt_ = 0, realNow_ = 0, realDt_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t serial_ = 1;

    std::unique_ptr<Assets> assets_;
    AudioBackend* audio_ = nullptr;
    bool musicOn_ = true, effectsOn_ = true;
    std::unique_ptr<TweenSystem> tweens_;

private:
    Engine* engine_;
    static inline World* current_ = nullptr;
};

}  // namespace eng
