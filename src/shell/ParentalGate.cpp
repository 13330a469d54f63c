/*
 * Puts a three-digit question in front of the game and runs a stored action only when the digits
 * are tapped in order. openOutside() and askGrownUp() either act at once, when the gate is
 * switched off, or call build(), which creates the objects, draws the answer and stores the
 * action. The keys and the shade send Key and Close to the gate's root object. Passing, a wrong
 * key and a press on the shade all destroy that root, and onDestroy() then gives the banner hold
 * back.
 */
#include "shell/ParentalGate.h"

#include <cassert>

#include <algorithm>
#include <numeric>

#include "behaviours/SceneButton.h"
#include "shell/Words.h"

namespace shell {

DC_REGISTER_BEHAVIOUR(shell::ParentalGate);

namespace {

// In front of everything the game shows (the nearest game objects stand at about z -3).
constexpr float kGateZ = -8;
// The base of the gate's drawing order: shade +0, card +1, padlock, words and dots +3, keys +4,
// key digits +5. A new piece needs its place in this ladder.
constexpr int kGateOrder = 1000;

// The question in the player's language: three digits as words, never as figures.
std::string prompt(const eng::Engine& e, const std::array<int, 3>& answer) {
    // Each answer digit must be 0 to 9, as it selects one of the ten word keys, "gate.digit.0" to
    // "gate.digit.9".
    std::string d[3];
    for (int i = 0; i < 3; ++i) {
        assert(answer[std::size_t(i)] >= 0 && answer[std::size_t(i)] < 10);
        d[i] = words(e, "gate.digit." + std::to_string(answer[std::size_t(i)]));
    }
    return words(e, "gate.question", {d[0], d[1], d[2]});
}

// Positions are relative to the parent. A null frame gives an object without a sprite, which is
// how label() gets a bare object for its text.
eng::Object& part(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vec3 at, const char* frame,
                  int order) {
    eng::Object& o = e.create(name, &parent);
    o.setLocalPosition(at);
    if (frame) {
        auto& s = o.addSprite();
        s.collection = "gate";
        s.frame = frame;
        s.order = order;
    }
    return o;
}

eng::Object& label(eng::Engine& e, const std::string& name, eng::Object& parent, eng::Vec3 at, std::string text,
                   float size, int order, float maxWidth = 0) {
    eng::Object& o = part(e, name, parent, at, nullptr, order);
    auto& t = o.addText();
    t.text = std::move(text);
    t.size = size;
    t.maxWidth = maxWidth;
    t.color = {0.353f, 0.227f, 0.18f, 1};  // the outline brown
    t.order = order;
    return o;
}

// Messages go to the gate's root, not to the pressed object, because the ParentalGate that answers
// them sits there.
behaviours::SceneButton& button(eng::Object& o, eng::Object& gate) {
    auto& b = o.add<behaviours::SceneButton>();
    b.targetObject = &gate;
    b.buttonDownSprite = b.buttonUpSprite = b.buttonPressedSprite = "";
    return b;
}

void build(eng::Engine& e, const std::string& address, std::function<void(eng::Engine&)> onPass) {
    // One gate at a time: an older one is removed and its action is never run.
    if (auto* old = e.find("ParentalGate")) e.destroy(old);
    eng::Object& root = e.create("ParentalGate");
    root.setLocalPosition({0, 0, kGateZ});
    auto& gate = root.add<ParentalGate>();
    gate.noBanner_.hold(gate.engine());
    // Kept for the "address" field only; the opening itself uses the copy held in openOutside()'s
    // callback.
    gate.address = address;
    gate.onPass = std::move(onPass);
    std::array<int, 10> digits{};
    std::iota(digits.begin(), digits.end(), 0);
    e.random().shuffle(digits.begin(), digits.end());
    // The answer is the first three of ten shuffled digits, so no digit repeats: 4 0 7 2 ... gives
    // 4, 0, 7.
    std::copy_n(digits.begin(), 3, gate.answer.begin());
    // Without this second shuffle the first three keys on the pad would be the answer, in order.
    e.random().shuffle(digits.begin(), digits.end());  // the pad's own order

    // A soft shade over the whole game; a press on it, beside the card, closes the gate.
    eng::Object& shade = part(e, "Gate_Shade", root, {0, 0, 0}, "shade", kGateOrder);
    shade.setLocalScale({19.2f, 10.8f, 1});
    shade.sprite()->color = {1, 1, 1, 0.45f};
    shade.addCollider().size = {1, 1};
    auto& closer = button(shade, root);
    closer.targetScale = 1;
    closer.ActionDown = "Close";

    eng::Object& card = part(e, "Gate_Card", root, {0, -0.2f, -0.2f}, "card", kGateOrder + 1);
    card.addCollider().size = card.sprite()->frameSize();  // between the keys nothing happens
    part(e, "Gate_Padlock", card, {0, 2.75f, -0.1f}, "padlock", kGateOrder + 3);
    // Who it is for, then what to do; as wide as the card inside its border at most (longer words in another
    // language are set smaller).
    label(e, "Gate_Title", card, {0, 1.83f, -0.1f}, words(e, "gate.title"), 0.3f, kGateOrder + 3, 7.0f);
    gate.question = prompt(e, gate.answer);
    label(e, "Gate_Question", card, {0, 1.42f, -0.1f}, gate.question, 0.36f, kGateOrder + 3, 7.0f);
    for (int i = 0; i < 3; ++i)
        part(e, "Gate_Dot" + std::to_string(i + 1), card, {float(i - 1) * 0.5f, 0.97f, -0.1f}, "dot-empty",
             kGateOrder + 3);
    // Two rows of five big keys.
    for (int slot = 0; slot < 10; ++slot) {
        int d = digits[std::size_t(slot)];
        // Columns run from x -2.8 to 2.8 in steps of 1.4. Slot 7 gives 7 % 5 - 2 = 0, the middle
        // of the lower row.
        eng::Vec3 at{float(slot % 5 - 2) * 1.4f, slot < 5 ? 0.1f : -1.35f, -0.2f};
        eng::Object& key = part(e, "Gate_Key" + std::to_string(d), card, at, "key", kGateOrder + 4);
        key.addCollider().size = key.sprite()->frameSize();
        auto& b = button(key, root);
        b.ActionUp = "Key";
        // Items run from 1 to 10, so digit 0 is sent as 1 and digit 9 as 10; Key() takes the 1 off
        // again. The object's name carries the digit itself, not the slot.
        b.itemNumber = d + 1;
        label(e, "Gate_Digit" + std::to_string(d), key, {0, 0, -0.05f}, std::to_string(d), 0.62f, kGateOrder + 5);
    }
    eng::log("Gate shown");
}

}  // namespace

void openOutside(eng::Engine& e, const std::string& address) {
    // Only a stored 0 skips the gate; an absent preference counts as 1.
    if (e.prefs().getInt("parentalGate", 1) == 0) {
        e.urls().open(address);
        return;
    }
    // The address is captured by value because the callback runs long after this call has
    // returned.
    build(e, address, [address](eng::Engine& en) { en.urls().open(address); });
}

void askGrownUp(eng::Engine& e, std::function<void(eng::Engine&)> then) {
    if (e.prefs().getInt("parentalGate", 1) == 0) {
        if (then) then(e);
        return;
    }
    build(e, "", std::move(then));
}

// entered counts the right digits so far and is also the index of the next one expected. With the
// answer 4 0 7 the items must come as 5, 1, 8. The first wrong key closes the gate, with no second
// try on the same question.
void ParentalGate::Key(int item) {
    // The keys' own numbers, 1 to 10; a gate that has passed is destroyed and hears no fourth key.
    assert(entered >= 0 && entered < int(answer.size()) && item >= 1 && item <= 10);
    if (item - 1 != answer[std::size_t(entered)]) {
        eng::log("Gate closed");
        engine().destroy(&object());
        return;
    }
    ++entered;
    if (auto* dot = find("Gate_Dot" + std::to_string(entered)); dot && dot->sprite())
        dot->sprite()->setFrame("dot-full");
    if (entered < 3) return;
    eng::log("Gate passed");
    // The action and the engine are taken into locals before the gate is destroyed, so nothing
    // after that touches its members. The action runs last and may itself load a scene or build a
    // new gate.
    auto then = std::move(onPass);
    auto& e = engine();
    e.destroy(&object());
    if (then) then(e);
}

void ParentalGate::Close() {
    eng::log("Gate closed");
    engine().destroy(&object());
}

// Releasing here covers every way the gate can go, including being replaced by a newer one.
void ParentalGate::onDestroy() { noBanner_.release(); }

namespace {
// The cast holds because this function is listed only in ParentalGate's own field table. Each
// digit is 0 to 9 and gives one character, so 4, 0, 7 reads "407".
std::string answerText(const eng::Behaviour& b) {
    std::string s;
    for (int d : static_cast<const ParentalGate&>(b).answer) s += char('0' + d);
    return s;
}
}  // namespace

const eng::MessageTable& ParentalGate::messages() const {
    static const eng::MessageTable t{
        eng::method<&ParentalGate::Key>("Key"),
        eng::method<&ParentalGate::Close>("Close"),
    };
    return t;
}

const eng::FieldTable& ParentalGate::fields() const {
    static const eng::FieldTable t{
        eng::field<&ParentalGate::address>("address"),
        eng::field<&ParentalGate::entered>("entered"),
        eng::field<&ParentalGate::question>("question"),
        eng::computedField<&answerText>("answer"),
    };
    return t;
}

}  // namespace shell
