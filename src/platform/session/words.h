// A session script's words as numbers and truths, and the bounds on them; what both the reader (may a line say
// this?) and the runner (what does it mean?) need. Internal to the session runner.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng::session {

using Words = std::vector<std::string>;

// Bounds that keep a script's numbers in what the runner can do: durations like `wait`, world points well
// beyond any screen, and screens a picture of which stays well under a gigabyte.
constexpr double kMaxSeconds = 1e6;
constexpr double kMaxCoordinate = 1e6;
constexpr long long kMaxScreenSide = 8192;
constexpr double kMaxDpi = 2000;
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Decimal, `.` as the point, finite; no exponents or hex, which strtod alone would take.
bool toNumber(const std::string& s, double& out);
// Whole numbers in scripts are ints of the game (orders, counts, preferences): a value past that range is a bad
// number, not a wrapped one.
bool toInt(const std::string& s, long long& out);
bool isBool(const std::string& s);
bool isSeconds(const std::string& s);

// A word the reader has already accepted as a number.
double num(const std::string& s);
std::string fmt(double v);

// "" when words 1.. of `w` are from lo to hi, else the line's error.
std::string count(const Words& w, std::size_t lo, std::size_t hi);

// Compares a value read from the game with the expected text: numbers (and X,Y,Z vectors) within tol, the rest
// exactly.
bool valueMatches(const std::string& got, const std::string& want, double tol);

}  // namespace eng::session
