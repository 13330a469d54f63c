// IdleHint: the game's one pointing hand. Every making scene carries one, configured in scene data with the
// gestures that move that scene on, in the order the child meets them.
//
// After `after` seconds with no progress and no finger down, the hand shows the first gesture that is live now
// (drag this to there; stir here; tap this) and repeats it; it goes the moment a finger goes down, and the wait
// starts over whenever the live gesture changes. A press on an item whose turn has not come yet gets a soft "not
// yet": a little shake and the hint's own sound. A press on one of `answers` (things that only look tappable,
// such as the bowl) gets the same sound without the shake, so no press goes unanswered.
//
// Scene data ("type": "IdleHint", on an object with the hand's sprite and an audio source):
//   after (4 s), size (hand scale, 0.8), notYet (clip, "NotYet_S"),
//   items (the tag of the scene's draggable things: a press on one of them that is neither draggable now nor the
//     last one that was gets the "not yet"),
//   gestures: [{"drag": NAME, "to": [x, y]}, {"stir": NAME, "at": [x, y], "radius": r}, {"tap": NAME}],
//     where {"drag": "*"} is whichever ingredient the scene's controller made draggable, carried into the middle
//     of its bowl (both come with the ingredient's row of the scene's table, so a new row needs no hint),
//     each optionally "grab": [dx, dy] (where the hand holds the item, from its pivot: "to" and "at" are where the
//     item's pivot goes, the hand moves as a finger holding it there would) and {"when": {"game" | "field": FIELD, "is": VALUE}} (a game-state field, or a field of a
//     behaviour on the item), so one item can have a gesture per phase (the mold into the oven, then out);
//   answers: [NAME, ...]; holdWhile: [NAME, ...] (no hint while one of these is shown, such as the pause card).
// A drag or stir gesture is live while its item has a drag handler; a tap while its item is on screen, shown (not
// at zero scale) and its button is switched on.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace behaviours {

class IdleHint : public eng::Behaviour {
    DC_BEHAVIOUR(IdleHint)
public:
    enum class Kind { drag, stir, tap };
    struct Gesture {
        Kind kind = Kind::tap;
        std::string item;
        eng::Vec2 to{};       // drag: where to; stir: the circle's centre
        float radius = 0.5f;  // stir
        eng::Vec2 grab{};     // where the hand holds the item, from its pivot
        std::string whenGame, whenField, whenIs;
    };

    float after = 4;
    std::string items;
    float size = 0.8f;
    std::string notYet = "NotYet_S";
    std::vector<Gesture> gestures;
    std::vector<std::string> answerItems;
    std::vector<std::string> holdWhile;

    // Run-time state, readable by sessions.
    bool showing = false;
    int live = -1;  // index of the live gesture, -1 when none

    void configure(const eng::Settings& s) override;
    void start() override;
    void update() override;
    const eng::FieldTable& fields() const override;

private:
    bool isLive(const Gesture& g) const;
    eng::Object* itemOf(const Gesture& g) const;
    eng::Vec2 targetOf(const Gesture& g, const eng::Object& item) const;
    int findLive() const;
    void answerPress(eng::Vec2 screen);
    void say(float volume);
    bool answers(eng::Vec2 p) const;
    void place(double t);
    void hide();

    double idle_ = 0;
    double shownFor_ = 0;
    eng::ObjectRef lastItem_;  // the item of the latest live drag or stir: the one that is not "not yet"
};

}  // namespace behaviours
