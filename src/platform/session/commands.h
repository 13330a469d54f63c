// The commands of a session script, one row each (commands.cpp): how a line's words must look and what it does.
// Internal to the session runner.
#pragma once

#include <string>
#include <string_view>

#include "platform/session/session.h"
#include "platform/session/words.h"

namespace eng::session {

class Runner;

struct Verb {
    std::string_view name;
    // "" when the words fit; else why not, as the reader reports it.
    std::string (*shape)(const Words& w);
    // Null for the set-up lines the runner reads itself before the first frame.
    void (*run)(Runner& r, const SessionCommand& c);
};

// Null for a word that is no command.
const Verb* findVerb(std::string_view name);

// Set-up commands shape the device and the game before it starts; they make no sense once frames have run.
bool isSetup(const std::string& command);
// `photos player`: where the session's photos are kept is decided before the game starts.
bool isPlayerPhotos(const Words& w);
// Commands that may also stand before the first frame without beginning it: how the device is outside the game
// from frame 0.
bool isDeviceSetup(const Words& w);

}  // namespace eng::session
