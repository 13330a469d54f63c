// The grown-ups' gate: before any address leaves the game (store and rate, more games, privacy), a card asks a
// question a pre-reader cannot answer by chance: three digits written as words ("tap seven, then two, then nine",
// in the player's language: shell/Words.h) on a shuffled number pad. A wrong key or a tap beside the card closes it, and nothing opens. The child sees a
// padlock on a friendly card, no alarm.
//
//   shell::openOutside(engine, address)   the one way game code opens an address
//   shell::askGrownUp(engine, then)       the gate before anything else only a grown-up should reach (the
//                                         grown-ups' corner): `then` runs once the gate is passed
// Preference "parentalGate": 1 when absent (the gate is up); 0 opens addresses at once.
// Objects, for sessions: "ParentalGate" (fields answer, entered, address, question), "Gate_Key0" .. "Gate_Key9" (by the
// digit they show, wherever the shuffle put them), "Gate_Shade" (beside the card: closes it), "Gate_Card" (with "Gate_Title" and
// "Gate_Question").
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "shell/AdCalls.h"

namespace shell {

void openOutside(eng::Engine& e, const std::string& address);
// With the gate switched off, `then` runs at once.
void askGrownUp(eng::Engine& e, std::function<void(eng::Engine&)> then);

class ParentalGate : public eng::Behaviour {
    DC_BEHAVIOUR(ParentalGate)
public:
    std::string address;  // where passing leads, when it leads out of the game
    std::function<void(eng::Engine&)> onPass;
    std::array<int, 3> answer{};
    std::string question;  // as the card shows it
    int entered = 0;  // digits right so far

    void Key(int item);  // a key's release: item is its digit + 1 (0 would mean "no argument")
    void Close();        // a press beside the card
    void onDestroy() override;
    const eng::MessageTable& messages() const override;
    const eng::FieldTable& fields() const override;

    shell::BannerHold noBanner_;  // while the gate is up no banner lies beside its card to be tapped
};

}  // namespace shell
