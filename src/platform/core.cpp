/*
 * Keeps the debug log, checks and escapes names and text, reads data files up to a size limit,
 * draws random numbers and prints numbers. The log functions share one LogState, and the lists are
 * appended to and trimmed under its mutex. Random draws go through the standard distributions on
 * one generator, so the order of calls decides what a seed replays.
 */
#include "platform/core.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>

namespace eng {

namespace {
struct LogState {
    std::mutex m;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    bool quiet = false;
    std::size_t limit = 0;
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
    keepLast(s.lines, s.limit);
    if (!s.quiet) std::cerr << line << '\n';
}

void Log::error(std::string_view line) {
    auto& s = logState();
    std::lock_guard<std::mutex> lock(s.m);
    // The line goes into both lists without the "error: " prefix, which appears on stderr only, so
    // lines() shows errors in their place among the rest.
    s.lines.emplace_back(line);
    s.errors.emplace_back(line);
    keepLast(s.lines, s.limit);
    keepLast(s.errors, s.limit);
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

void Log::setLimit(std::size_t lines) {
    auto& s = logState();
    std::lock_guard<std::mutex> lock(s.m);
    s.limit = lines;
}

bool isPlainName(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (unsigned char c : s)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string printable(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '\\') out += char(c);
        else if (c == '\\') out += "\\\\";
        else { out += "\\x"; out += hex[c >> 4]; out += hex[c & 15]; }
    }
    return out;
}

// Gives the bytes, or nothing with the reason in why; on success why is left as it was. A file of
// exactly maxBytes is accepted.
std::optional<std::string> readDataFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& why) {
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(st)) { why = "no such file"; return std::nullopt; }
    if (std::filesystem::is_directory(st)) { why = "a folder, not a file"; return std::nullopt; }
    std::ifstream in(file, std::ios::binary);
    if (!in) { why = std::string("cannot read the file: ") + std::strerror(errno); return std::nullopt; }
    // Read at most one byte past the limit: a special file may have no size, and a huge one is not read whole.
    std::string data;
    char buf[65536];
    // The last, short chunk makes read() fail although it delivered bytes, so gcount() is asked as
    // well. A file of 70000 bytes comes as 65536, then 4464, then 0, which ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, std::size_t(in.gcount()));
        if (data.size() > maxBytes) {
            why = "larger than " + std::to_string(maxBytes / 1024) + " KB, far beyond any real one";
            return std::nullopt;
        }
    }
    // Reaching the end also sets the stream's fail state, so only bad() marks a real read error.
    if (in.bad()) { why = "cannot read the file"; return std::nullopt; }
    return data;
}

float Random::range(float lo, float hi) {
    std::uniform_real_distribution<float> d(lo, hi);
    // Equal bounds return without a draw, so the generator does not move on.
    return lo == hi ? lo : d(gen_);
}

int Random::rangeInt(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // The distribution includes both ends, hence the - 1: rangeInt(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(lo, hiExclusive - 1);
    return d(gen_);
}

std::string formatNumber(double v) {
    if (v == 0) return "0";
    char buf[64];
    // Floats read from the game are single precision: print what a float holds, not its double expansion.
    float f = static_cast<float>(v);
    // A float 0.1 widened to double is 0.10000000149011612; it passes this test and prints as
    // "0.1".
    if (static_cast<double>(f) == v) {
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace eng
