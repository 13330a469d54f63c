/*
 * Runs each press as one coroutine, from the finger landing to the wait after its release.
 * update() looks for a finger that has just landed on the button and hands it to handlePress(),
 * which then follows that finger frame by frame. buttonDown stays set meanwhile and keeps update()
 * from starting a second press. Grows and shrinks after the first run beside the press in
 * animateScale(), and they share animId_, so the newest one ends those before it.
 */
#include "behaviours/SceneButton.h"

#include <algorithm>

namespace behaviours {

DC_REGISTER_BEHAVIOUR(SceneButton);

// Each member is passed as its own fallback, so a key absent from the scene data keeps the class
// default.
void SceneButton::configure(const eng::Settings& s) {
    buttonDownSprite = s.getString("buttonDownSprite", buttonDownSprite);
    buttonUpSprite = s.getString("buttonUpSprite", buttonUpSprite);
    buttonPressedSprite = s.getString("buttonPressedSprite", buttonPressedSprite);
    itemNumber = s.getInt("itemNumber", itemNumber);
    buttonDownSound = s.getString("buttonDownSound", buttonDownSound);
    buttonUpSound = s.getString("buttonUpSound", buttonUpSound);
    buttonPressedSound = s.getString("buttonPressedSound", buttonPressedSound);
    s.ref("targetObject", targetObject);
    ActionDown = s.getString("ActionDown", ActionDown);
    ActionUp = s.getString("ActionUp", ActionUp);
    targetScale = s.getFloat("targetScale", targetScale);
    scaleTime = s.getFloat("scaleTime", scaleTime);
    pressedWaitTime = s.getFloat("pressedWaitTime", pressedWaitTime);
    startEnabled_ = s.getBool("enabled", true);
}

void SceneButton::awake() {
    if (!startEnabled_) setEnabled(false);
}

const eng::FieldTable& SceneButton::fields() const {
    static const eng::FieldTable t{
        eng::field<&SceneButton::ActionUp>("ActionUp"),
        eng::field<&SceneButton::ActionDown>("ActionDown"),
        eng::field<&SceneButton::itemNumber>("itemNumber"),
        eng::field<&SceneButton::buttonDown>("buttonDown"),
        eng::field<&SceneButton::targetScale>("targetScale"),
        eng::field<&SceneButton::targetObject>("targetObject"),
    };
    return t;
}

// A press that never reached its end would leave buttonDown set, and update() would then ignore
// every finger.
void SceneButton::onEnable() { buttonDown = false; }

void SceneButton::start() {
    // One camera in this game: the press test always uses the main camera, so viewCamera needs no setting.
    auto* sprite = object().sprite();
    auto resolve = [&](const std::string& name) -> std::string {
        if (!sprite || name.empty() || !sprite->hasFrame(name)) return "";
        return name;
    };
    downFrame_ = resolve(buttonDownSprite);
    upFrame_ = resolve(buttonUpSprite);
    pressedFrame_ = resolve(buttonPressedSprite);

    // Both finger tests work on colliders, so a button without one gets a box of its sprite's
    // frame size.
    if (!object().collider()) {
        auto& c = object().addCollider();
        c.size = sprite ? sprite->frameSize() : eng::Vec2{0, 0};
        c.depth = 0.2f;
    }
    // The audio source is added only when a clip is named at start; without a source play() does
    // nothing.
    bool anySound = !buttonDownSound.empty() || !buttonUpSound.empty() || !buttonPressedSound.empty();
    if (anySound && !object().audio()) object().addAudio().playOnStart = false;
}

bool SceneButton::pressAccepted(eng::Vec2 screen) const {
    eng::Vec3 w = engine().camera().screenToWorld(screen);
    auto hits = engine().raycast(w.xy());
    // Only when this button is the nearest collider under the finger: a panel or a neighbour in front wins.
    return !hits.empty() && hits.front().object == &object();
}

// Unlike pressAccepted(), this ignores what lies in front: once a press has begun, only leaving
// the button's own collider counts as sliding off.
bool SceneButton::fingerIsOn(const eng::Touch& t) const {
    eng::Vec3 w = engine().camera().screenToWorld(t.screen);
    return engine().colliderContains(object(), w.xy());
}

void SceneButton::update() {
    if (buttonDown) return;
    // Every finger that went down this frame is tried: a palm resting elsewhere does not stop a tap here.
    for (const eng::Touch& t : engine().input().touches())
        if (t.began && pressAccepted(t.screen)) {
            finger_ = t.finger;
            handlePress();
            return;
        }
}

void SceneButton::show(const std::string& frame) {
    if (!frame.empty() && object().sprite()) object().sprite()->setFrame(frame);
}

void SceneButton::play(const std::string& clip) {
    if (!clip.empty() && object().audio()) object().audio()->playOneShot(clip);
}

void SceneButton::setEnabledOn(eng::Object* o, bool on) {
    if (!o) return;
    for (auto* b : o->getAll<SceneButton>()) b->setEnabled(on);
}

// Grow and shrink count real time, so buttons stay lively even when the game's clock is slowed or stopped.
bool SceneButton::applyScale(float from, float to, eng::Flicks begin) {
    // A scaleTime of 0 or less counts as finished at once, which also avoids dividing by zero.
    double t = scaleTime > 0 ? eng::toSeconds(engine().realNow() - begin) / double(scaleTime) : 1.0;
    if (t >= 1 - 1e-6) {  // scaleTime is a float: 0.05f is a hair over three frames at 60 fps
        object().setLocalScale(defaultScale_ * to);
        return true;
    }
    // Halfway through a grow from 1 to 1.1, t is 0.5 and the object stands at 1.05 times
    // defaultScale_.
    object().setLocalScale(defaultScale_ * float(from + (to - from) * t));
    return false;
}

eng::Sequence SceneButton::animateScale(float from, float to) {
    // Taking a new id makes any older run stop after its next frame, before it writes the scale
    // again.
    unsigned id = ++animId_;
    const eng::Flicks begin = engine().realNow();
    object().setLocalScale(defaultScale_ * from);
    if (scaleTime <= 0) {
        object().setLocalScale(defaultScale_ * to);
        co_return;
    }
    do {
        co_await eng::nextFrame();
        if (id != animId_) co_return;  // a newer grow or shrink took over
    } while (!applyScale(from, to, begin));
}

eng::Sequence SceneButton::handlePress() {
    buttonDown = true;
    fingerOn = true;
    // Every grow and shrink of this press multiplies this scale, so it must be read before the
    // first one changes it. An object at scale 2 grows to 2.2 with the default targetScale.
    defaultScale_ = object().localScale();
    const bool grows = targetScale != 1.0f;

    if (grows) {
        // The grow is waited for before the down frame and message, so it runs here rather than on its own.
        unsigned id = ++animId_;
        const eng::Flicks begin = engine().realNow();
        object().setLocalScale(defaultScale_);
        if (scaleTime > 0) {
            do {
                co_await eng::nextFrame();
                if (id != animId_) break;
            } while (!applyScale(1.0f, targetScale, begin));
        } else {
            object().setLocalScale(defaultScale_ * targetScale);
        }
    }
    // Reached only after the grow, even if the finger has already lifted, so a very quick tap
    // still sends ActionDown before ActionUp.
    play(buttonDownSound);
    show(downFrame_);
    if (targetObject && !ActionDown.empty()) targetObject->send(ActionDown);
    fire(onButtonDown);

    auto& in = engine().input();
    for (;;) {
        co_await eng::nextFrame();
        const eng::Touch* t = in.touch(finger_);
        // fingerOn keeps its last value here. A tap lifted during the grow therefore leaves the
        // loop with it still true and counts as a completed press.
        if (!t || t->ended) break;  // lifted (also during the grow)
        bool on = fingerIsOn(*t);
        // Acts only when the finger crosses the edge, not on every frame. Sliding off and back
        // repeats the sounds, frames and events, but ActionDown is not sent again.
        if (fingerOn && !on) {
            if (grows) animateScale(targetScale, 1.0f);
            play(buttonUpSound);
            show(upFrame_);
            fire(onButtonUp);
            fingerOn = false;
        } else if (!fingerOn && on) {
            if (grows) animateScale(1.0f, targetScale);
            play(buttonDownSound);
            show(downFrame_);
            fire(onButtonDown);
            fingerOn = true;
        }
        if (fingerOn) fire(onButtonAutoFire);
    }

    // Lifted off the button: the shrink, sound and up frame were already started when the finger
    // slid off, so no release message or onButtonPressed follows.
    if (!fingerOn) {
        buttonDown = false;
        co_return;
    }
    if (grows) animateScale(targetScale, 1.0f);
    play(buttonPressedSound);
    show(pressedFrame_);
    if (targetObject && !ActionUp.empty()) {
        if (itemNumber != 0)
            targetObject->send(ActionUp, itemNumber);
        else
            targetObject->send(ActionUp);
    }
    fire(onButtonUp);
    fire(onButtonPressed);
    // The message or the events may have deactivated the object, and then the wait is skipped.
    // Otherwise buttonDown stays set through it, so by default a new tap is ignored for 0.3 s.
    if (object().activeInHierarchy()) co_await eng::realSeconds(pressedWaitTime);
    show(upFrame_);
    buttonDown = false;
}

}  // namespace behaviours
