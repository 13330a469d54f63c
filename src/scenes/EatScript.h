// The bite handler: put on Scene Seven's background once the player has tapped to eat; every press on the
// background becomes a bite request for its FinalScene.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "scenes/FinalScene.h"

namespace scenes {

class EatScript : public eng::Behaviour {
    DC_BEHAVIOUR(EatScript)
public:
    using Callback = std::function<void()>;

    eng::Vec3 screenPoint{0, 0, 0};  // its z is the depth at which a press is turned into a world point
    eng::Vec3 offset{0, 0, 0};       // the world point of the last press
    FinalScene fsScript;

    // Subscribers to press, move and release; subscribing returns the key that unsubscribes.
    int subscribeDown(Callback cb) { return add(down_, std::move(cb)); }
    int subscribeMove(Callback cb) { return add(move_, std::move(cb)); }
    int subscribeUp(Callback cb) { return add(up_, std::move(cb)); }
    void unsubscribeDown(int key) { drop(down_, key); }
    void unsubscribeMove(int key) { drop(move_, key); }
    void unsubscribeUp(int key) { drop(up_, key); }

    void onPress() override;
    bool takesEveryFinger() const override { return true; }  // a palm on the table must not stop a bite

    const eng::FieldTable& fields() const override;

private:
    using List = std::vector<std::pair<int, Callback>>;
    int add(List& l, Callback cb) {
        l.emplace_back(++nextKey_, std::move(cb));
        return nextKey_;
    }
    static void drop(List& l, int key) { std::erase_if(l, [key](auto& p) { return p.first == key; }); }
    static void raise(const List& l);

    List down_, move_, up_;
    int nextKey_ = 0;
};

}  // namespace scenes
