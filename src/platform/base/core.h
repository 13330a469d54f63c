// Small value types and services shared by the whole engine: vectors, colours, exact time, the debug log and
// seedable random numbers. Nothing here knows about scenes.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
    Vec2 xy() const { return {x, y}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

// Game time is counted in flicks (1/705600000 s): every common frame rate divides it exactly, so 0.5 s at
// 60 frames per second is exactly 30 frames and long sessions never drift.
using Flicks = std::int64_t;
inline constexpr Flicks kFlicksPerSecond = 705600000;
inline Flicks toFlicks(double seconds) { return static_cast<Flicks>(std::llround(seconds * double(kFlicksPerSecond))); }
inline double toSeconds(Flicks f) { return double(f) / double(kFlicksPerSecond); }

// Debug log: written to stderr (unless quiet) and kept in memory so tests and sessions can read it.
class Log {
public:
    static void info(std::string_view line);
    static void error(std::string_view line);
    static const std::vector<std::string>& lines();
    static const std::vector<std::string>& errors();  // the error lines only
    static void clear();
    static void setQuiet(bool quiet);  // keep lines in memory only
    // Keep only about the last `lines` lines (0: all). Play sets one so that a day-long session does not grow;
    // sessions and tests keep everything, since they read lines by position.
    static void setLimit(std::size_t lines);
};
inline void log(std::string_view line) { Log::info(line); }

// Seedable random numbers; one stream for the game, so a session with `seed N` replays exactly. The standard
// distributions and std::shuffle differ from one standard library to the next (the browser build's is another),
// so these are written out here, drawing exactly as the desktop's library does.
class Random {
public:
    void seed(std::uint64_t s) { gen_.seed(s); }
    float range(float lo, float hi);     // uniform in [lo, hi]
    int rangeInt(int lo, int hiExclusive);
    // Shuffles [first, last) in place.
    template <class It>
    void shuffle(It first, It last);

private:
    std::uint64_t below(std::uint64_t n);  // uniform in [0, n), n > 0
    std::mt19937_64 gen_{12345};
};

template <class It>
void Random::shuffle(It first, It last) {
    // Two swap positions from one draw while the range allows, as the desktop's library does.
    const std::uint64_t n = std::uint64_t(last - first);
    if (n == 0) return;
    It i = first + 1;
    if (n % 2 == 0) std::iter_swap(i++, first + std::ptrdiff_t(below(2)));
    while (i != last) {
        const std::uint64_t r = std::uint64_t(i - first) + 1;
        const std::uint64_t x = below(r * (r + 1));
        std::iter_swap(i++, first + std::ptrdiff_t(x / (r + 1)));
        std::iter_swap(i++, first + std::ptrdiff_t(x % (r + 1)));
    }
}

// Keeps only the last `limit` entries (0: all), trimming in chunks so that each add stays cheap on average.
template <class V>
void keepLast(V& v, std::size_t limit) {
    if (limit && v.size() >= 2 * limit) v.erase(v.begin(), v.begin() + std::ptrdiff_t(v.size() - limit));
}

// A name used under a data folder (an art collection, a sound, a screenshot): one plain name, never a path.
bool isPlainName(std::string_view s);

// Text from outside (a script line, an address) made safe to print: control and non-ASCII bytes as \xNN.
std::string printable(std::string_view s);

// The browser build runs on one thread (a plain web host gives no shared memory): work that elsewhere goes to
// helper threads runs in place there.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHelperThreads = false;
#else
inline constexpr bool kHelperThreads = true;
#endif

// Formats a float the way the debug log and sessions show numbers: shortest form that reads back the same.
std::string formatNumber(double v);
// The same without std::to_chars for floating point (the browser build's library lacks it): the shortest
// round-trip digits, in fixed or scientific form, whichever is shorter (fixed on a tie), as to_chars writes them.
std::string formatShortest(double v, bool asFloat);

}  // namespace eng
