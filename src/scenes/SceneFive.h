// Scene Five: the player picks a doll, which stands in the creamed cake of the fruit chosen earlier.
#pragma once

#include <string>

#include "platform/engine/engine.h"

namespace scenes {

class SceneFive : public eng::Behaviour {
    DC_BEHAVIOUR(SceneFive)
public:
    eng::ObjectRef Panel;  // the doll buttons; hidden while the pause card is up

    // The frames start() picks from the player's earlier choices (its art is made before the scene comes).
    static eng::ShownFrames shownAtStart(eng::Engine& e);
    void configure(const eng::Settings& s) override;
    void start() override;
    void update() override;

    void Doll_Change(int val);
    void Paused_Fun();
    void Resume_Fun();
    eng::Sequence Next_Btn();

    const eng::MessageTable& messages() const override;
};

// Shared with Scene Six, whose choice works the same way.
// "prefix" + n, the way every numbered frame of the game is named.
std::string numbered(const char* prefix, int n);
// Shows the frame on the named object's sprite; a missing object or frame leaves things as they are.
void showFrame(const char* object, const std::string& frame);
// The sparkle and sound of a choice.
void sparkle();
// The Next button comes into view (it waits at scale 0 until the first choice).
void showNext();

}  // namespace scenes
