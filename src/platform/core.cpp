#include "platform/core.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace eng {

namespace {
struct LogState {
    std::mutex m;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    bool quiet = false;
};
LogState& logState() {
    static LogState s;
    return s;
}
}  // namespace

void Log::info(std::string_view line) {
    auto& s = logState();
    std::lock_guard<std::mutex> lock(s.m);
    s.lines.emplace_back(line);
    if (!s.quiet) std::cerr << line << '\n';
}

void Log::error(std::string_view line) {
    auto& s = logState();
    std::lock_guard<std::mutex> lock(s.m);
    s.lines.emplace_back(line);
    s.errors.emplace_back(line);
    if (!s.quiet) std::cerr << "error: " << line << '\n';
}

const std::vector<std::string>& Log::lines() { return logState().lines; }
const std::vector<std::string>& Log::errors() { return logState().errors; }

void Log::clear() {
    auto& s = logState();
    std::lock_guard<std::mutex> lock(s.m);
    s.lines.clear();
    s.errors.clear();
}

void Log::setQuiet(bool quiet) { logState().quiet = quiet; }

float Random::range(float lo, float hi) {
    std::uniform_real_distribution<float> d(lo, hi);
    return lo == hi ? lo : d(gen_);
}

int Random::rangeInt(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
    return d(gen_);
}

std::string formatNumber(double v) {
    if (v == 0) return "0";
    char buf[64];
    // Floats read from the game are single precision: print what a float holds, not its double expansion.
    float f = static_cast<float>(v);
    if (static_cast<double>(f) == v) {
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace eng
