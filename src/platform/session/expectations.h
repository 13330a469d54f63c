// The expectations of a session script (`expect …`, `until …`), one row each in expectations.cpp: how their
// words are read and how each is checked. Internal to the session runner.
#pragma once

#include <cstddef>
#include <string>

#include "platform/session/words.h"

namespace eng::session {

class Runner;

// Checks the shape of an expectation, the words of `w` from `from` on (its name first); "" when it fits, else
// why not, as the reader reports it.
std::string expectationShape(const Words& w, std::size_t from);

// Evaluates an expectation that has passed expectationShape; returns "" when it holds, else what was got.
// `what` is what was expected; `broken` says the check cannot be made here at all (waiting will not help).
std::string checkExpectation(Runner& r, const Words& w, std::size_t from, std::string& what, bool& broken);

}  // namespace eng::session
