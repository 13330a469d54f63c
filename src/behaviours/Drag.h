// Drag and Drag1: one finger moves a scene object.
//
// Both keep the grab offset so the object does not jump under the finger, and raise ActionDownEvent,
// ActionMoveEvent and ActionUpEvent (no arguments) for whoever subscribes.
//
// Drag1 does only that. Drag is the game's handler: it also remembers where the object was picked up
// (GameManager::Position) and plays what the controller that attached it handed over (handOver):
//   - an ingredient brings its row of the scene's table: carried into the bowl it is tweened to its spot, the
//     controller is told the row's message, and the handler removes itself; picked up and let go it shows the
//     row's frames and wobble;
//   - the tools keep rules of their own, chosen by the object's tag and name: the mixer or spoon held over the
//     bowl fades the bowl's layers and drives the mixing (Scenes One, Three), Scene Two's bowl and mold drops,
//     Scene Four's spoon taking cream and colouring the cake.
// On release an object whose drop has not happened goes back to where it was picked up.
//
// Zones are strict: a point on a bound is outside. The controllers attach Drag at run time; Drag1 is only
// attached in scene data.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/base/event.h"
#include "platform/scene/tween.h"

namespace behaviours {

// The part both handlers share: follow the finger with the grab offset and raise the events.
class DragFollow : public eng::Behaviour {
public:
    eng::Vec3 offset{};
    eng::Event<> ActionDownEvent, ActionMoveEvent, ActionUpEvent;

    void onPress() override { commonPress(); }
    void onDrag() override { commonMove(); }
    void onRelease() override { commonRelease(); }

protected:
    void commonPress();
    void commonMove();
    void commonRelease();
    eng::Vec3 fingerWorld() const;
};

// Zone test used by every rule: strictly between the bounds.
struct DragZone {
    float xMin, xMax, yMin, yMax;
    bool contains(eng::Vec3 p) const { return p.x > xMin && p.x < xMax && p.y > yMin && p.y < yMax; }
};

// How the drag handler plays one ingredient: a row of its scene's table, handed over by the controller.
struct IngredientRules {
    struct Press {
        bool stopShake = true;       // the inviting wobble ends when it is picked up
        std::string_view frame{};    // "" = keep
    };
    struct Drop {
        float x = 0, y = 0;          // its spot over the bowl
        std::string_view frame{};
        bool quick = false;          // eggs: the handler goes first and the move is a linear 0.2 s
        bool stopShake = true;
    };
    struct Release {
        float wobble = 0;            // degrees; 0 = none
        std::string_view frame{};
    };
    Press press{};
    Drop drop{};
    Release release{};
    std::string_view message{};      // told to the controller when it reaches its spot
};

// What the controller hands the handler it attaches.
struct DragOrders {
    eng::ObjectRef controller;                   // told of drops and mixing
    const IngredientRules* ingredient = nullptr;  // null: a tool, or an object with rules of its own
    DragZone bowl{};                             // where an ingredient is dropped
    std::span<const std::string_view> layers{};  // the bowl's layers, faded while a tool mixes
};

class Drag1 : public DragFollow {
    DC_BEHAVIOUR(Drag1)
};

class Drag : public DragFollow {
    DC_BEHAVIOUR(Drag)
public:
    bool InColor = false;  // Scene Four: the spoon has taken cream

    void onPress() override;
    void onDrag() override;
    void onRelease() override;
    const eng::FieldTable& fields() const override;

    // The wobble that invites a child to pick an ingredient up (also used by the scene controllers).
    static void wobble(eng::Object* o, float degrees);
    // Attaches a handler to o (null-safe) with the controller's orders.
    static Drag* attach(eng::Object* o, DragOrders orders);
    void handOver(DragOrders orders) { orders_ = std::move(orders); }
    const DragOrders& orders() const { return orders_; }

private:
    void tell(std::string_view message);
    bool dropIngredient(eng::Vec3 p);
    void mixerRests(std::string_view bowlClip, bool mixingSoundToo);
    DragOrders orders_;

    bool sceneOneRules(eng::Vec3 p);
    bool sceneTwoRules(eng::Vec3 p);
    bool sceneThreeRules(eng::Vec3 p);
    void sceneFourRules(eng::Vec3 p);
};

// The tools' zones (the ingredients' bowl comes with their scene's table).
inline constexpr DragZone kScene1Mixer{-0.8f, 0.8f, 0.6f, 1.7f};
inline constexpr DragZone kScene1Spoon{-2.09f, 0.43f, -0.83f, 1.17f};
inline constexpr DragZone kScene2Bowl{0.5f, 4.33f, -0.89f, 2.72f};
inline constexpr DragZone kScene2MoldBack{-4.9f, 0.5f, -2.68f, 0.91f};
inline constexpr DragZone kScene3Mixer{-2.5f, 0.39f, -0.3f, 0.53f};
inline constexpr DragZone kScene4CreamBowl{-4.31f, -1.48f, -0.66f, 0.51f};
inline constexpr DragZone kScene4Cake{0.37f, 3.89f, -1.45f, 1.741f};

}  // namespace behaviours
