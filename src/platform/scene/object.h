// Scene objects: a named node with a transform, optional parts and behaviours.
//
// Ownership: the Engine owns every object; code holds raw pointers only within a frame and ObjectRef/ObjectId
// for longer. destroy() is deferred to the end of the frame. Walks over children see a stable list: children
// added or destroyed during a walk appear/disappear at the end of the frame only for destroys; re-parenting
// during a walk over the same list is not allowed (copy the list first).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/base/core.h"
#include "platform/scene/parts.h"
#include "platform/scene/world.h"

namespace eng {

class Engine;

class Object {
public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    Engine& engine() const { return world_->engine(); }
    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    std::string tag;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool destroyed() const { return destroyed_; }  // destroy requested (takes effect at the end of the frame)
    bool keptAcrossLoads() const { return keep_; }
    void keepAcrossLoads();  // the object (a root, or its root) survives scene loads

    // Transform. Positions and scales are local unless named world; rotation is degrees about z.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) { localPos_ = p; }
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 worldScale() const;  // product of the scales up the hierarchy
    float rotation() const { return localRot_; }  // local, degrees
    void setRotation(float deg) { localRot_ = deg; }
    float worldRotation() const;
    // Maps a local point to the world and back (2D affine part; z adds up the hierarchy).
    Vec3 localToWorld(Vec3 p) const;
    Vec3 worldToLocal(Vec3 p) const;

    Object* parent() const { return parent_; }
    // Re-parents; keepWorld keeps the world position (and scale/rotation as far as they combine).
    void setParent(Object* parent, bool keepWorld = true);
    const std::vector<Object*>& children() const { return children_; }
    Object* root();

    // Parts (null when absent) and adding them.
    Sprite* sprite() const { return sprite_.get(); }
    Animator* animator() const { return animator_.get(); }
    BoxCollider* collider() const { return collider_.get(); }
    AudioSource* audio() const { return audio_.get(); }
    ParticleSystem* particles() const { return particles_.get(); }
    Text* text() const { return text_.get(); }
    UiParts* ui() const { return ui_.get(); }
    Sprite& addSprite();
    Animator& addAnimator();
    BoxCollider& addCollider();
    AudioSource& addAudio();
    ParticleSystem& addParticles();
    Text& addText();
    UiParts& addUi();

    // Behaviours.
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    template <class T> T* get() const {
        for (auto& b : behaviours_)
            if (!b->removing())
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& b : behaviours_)
            if (!b->removing())
                if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }
    Behaviour* getByType(std::string_view typeName) const;
    // Attaches a behaviour at run time: awake and onEnable run at once (when the object is active), start
    // before its first update.
    template <class T, class... Args> T& add(Args&&... args) {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        attach(std::move(p));
        return ref;
    }
    Behaviour& attach(std::unique_ptr<Behaviour> b, bool runAwake = true);
    // Removal takes effect at the end of the frame; the behaviour gets no callbacks after this call.
    void remove(Behaviour* b);

    // Sends a message: every behaviour of this object that lists the name runs it. Returns whether any did.
    bool send(std::string_view method, std::optional<int> arg = std::nullopt);

    // Scene order (creation order) used for ties in drawing and for update order.
    std::uint64_t serial() const { return serial_; }

private:
    friend class Engine;
    friend class World;
    Object(World& w, ObjectId id, std::string name, std::uint64_t serial);
    void propagateActive(bool wasActive);
    void collectActive(std::vector<Behaviour*>& out, std::vector<AudioSource*>* sounds = nullptr);

    World* world_;
    ObjectId id_;
    std::string name_;
    std::uint64_t serial_;
    bool active_ = true;
    bool destroyed_ = false;
    bool keep_ = false;
    bool inIndex_ = false;
    std::uint32_t sceneGeneration_ = 0;
    Vec3 localPos_{};
    Vec3 localScale_{1, 1, 1};
    float localRot_ = 0;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::unique_ptr<Sprite> sprite_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<BoxCollider> collider_;
    std::unique_ptr<AudioSource> audio_;
    std::unique_ptr<ParticleSystem> particles_;
    std::unique_ptr<Text> text_;
    std::unique_ptr<UiParts> ui_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    const void* source_ = nullptr;              // the scene-data node it was built from (copies rebuild behaviours)
    std::shared_ptr<const void> sourceKeep_;    // keeps that scene file alive
};

}  // namespace eng
