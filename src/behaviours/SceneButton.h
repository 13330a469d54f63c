// SceneButton: every tappable control of the game.
//
// A sprite with a collider that reacts to a finger or the mouse: it grows a little while held (real time), swaps
// to its down/up/pressed frames, plays its sounds and, when the finger is lifted while still on it, sends its
// release message (ActionUp, with itemNumber as the argument when that is not 0) to targetObject. ActionDown is
// sent when the finger goes down. A press only starts when nothing else lies in front of the button.
//
// Scene data ("type": "SceneButton"), every key optional:
//   targetObject {"ref": ...}, ActionUp, ActionDown, itemNumber (0 = no argument),
//   buttonDownSprite ("button_down"), buttonUpSprite ("button_up"), buttonPressedSprite ("button_up"),
//   buttonDownSound, buttonUpSound, buttonPressedSound (clip names), targetScale (1.1), scaleTime (0.05 s),
//   pressedWaitTime (0.3 s), enabled (true; false = the button starts switched off, like a closed panel's X).
// A frame name that the button's sprite collection lacks counts as no frame (nothing is shown for it).
//
// What other code may do at run time:
//   btn->setEnabled(false / true)   switch it off (keeps its look, ignores the finger) / on (clears buttonDown)
//   btn->ActionUp = "Open_Oven";    a new release message for the next completed press
//   SceneButton::setEnabledOn(find("Next_Btn"), false)   the same for every button of an object (null-safe)
// Events for code subscribers: onButtonDown, onButtonUp, onButtonPressed, onButtonAutoFire.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/base/event.h"

namespace behaviours {

class SceneButton : public eng::Behaviour {
    DC_BEHAVIOUR(SceneButton)
public:

    // Settings.
    std::string buttonDownSprite = "button_down";
    std::string buttonUpSprite = "button_up";
    std::string buttonPressedSprite = "button_up";
    int itemNumber = 0;
    std::string buttonDownSound, buttonUpSound, buttonPressedSound;
    eng::ObjectRef targetObject;
    std::string ActionDown;
    std::string ActionUp;
    float targetScale = 1.1f;
    float scaleTime = 0.05f;
    float pressedWaitTime = 0.3f;

    // Run-time state.
    bool buttonDown = false;
    bool fingerOn = false;  // while a press is handled: the finger is on the button
    int finger_ = -1;       // the finger whose press is handled

    eng::Event<SceneButton&> onButtonDown, onButtonUp, onButtonPressed, onButtonAutoFire;

    // Every scene button of o on or off; nothing when o is null or has none.
    static void setEnabledOn(eng::Object* o, bool on);

    void configure(const eng::Settings& s) override;
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    const eng::FieldTable& fields() const override;

    // The frames the names resolved to ("" when none).
    const std::string& downFrame() const { return downFrame_; }
    const std::string& upFrame() const { return upFrame_; }
    const std::string& pressedFrame() const { return pressedFrame_; }

private:
    eng::Sequence handlePress();
    eng::Sequence animateScale(float from, float to);
    bool applyScale(float from, float to, eng::Flicks begin);  // true once the end is reached
    bool pressAccepted(eng::Vec2 screen) const;
    bool fingerIsOn(const eng::Touch& t) const;
    void show(const std::string& frame);
    void play(const std::string& clip);
    void fire(const eng::Event<SceneButton&>& ev) { ev.raise(*this); }

    std::string downFrame_, upFrame_, pressedFrame_;
    eng::Vec3 defaultScale_{1, 1, 1};
    bool startEnabled_ = true;
    unsigned animId_ = 0;
};

}  // namespace behaviours
