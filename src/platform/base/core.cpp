/*
 * Keeps the process-wide debug log and supplies name checks, printable text, seeded random draws
 * and number printing. All log calls share one LogState; info() and error() append under its mutex
 * and then trim. Both public draws here pull from one 64-bit generator, rangeInt() by way of
 * below(), so the number and order of draws decide what a seed replays. formatNumber() tells
 * single from double precision and leaves the digits to std::to_chars, or to formatShortest() on
 * an older libc++.
 */
#include "platform/base/core.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    // With a limit of 100 a list grows to 200 entries before keepLast() cuts it back to 100; 0
    // never trims.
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
    // Bytes are read unsigned: as signed chars, UTF-8 bytes would be negative and fall under the
    // 0x20 test.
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

// The high 64 bits of draw times n are the result; the low 64 bits tell whether the draw falls in
// the uneven remainder and must be repeated.
std::uint64_t Random::below(std::uint64_t n) {
    // Lemire's nearly divisionless method on the 64-bit engine.
    unsigned __int128 product = (unsigned __int128)gen_() * n;
    std::uint64_t low = std::uint64_t(product);
    if (low < n) {
        // Unsigned wrap-around makes this 2^64 mod n. For n = 3 it is 1, so only a low half of 0
        // is drawn again.
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = (unsigned __int128)gen_() * n;
            low = std::uint64_t(product);
        }
    }
    return std::uint64_t(product >> 64);
}

float Random::range(float lo, float hi) {
    if (lo == hi) return lo;
    // One 64-bit draw scaled into [0, 1), never 1 itself.
    float u = float(gen_()) / 18446744073709551616.0f;
    // Rounding to float can lift a draw near 2^64 to exactly 1.
    if (u >= 1.0f) u = std::nextafter(1.0f, 0.0f);
    return u * (hi - lo) + lo;
}

int Random::rangeInt(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    // Unsigned arithmetic keeps a wide range from overflowing int: for -5 and 5 the span is 4 + 5
    // + 1 = 10, and adding lo back wraps to the right negative number.
    const std::uint64_t span = std::uint64_t(hiExclusive - 1) - std::uint64_t(lo) + 1;
    return int(std::uint64_t(lo) + below(span));
}

std::string formatShortest(double v, bool asFloat) {
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    if (!std::isfinite(v)) return std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : (v < 0 ? "-inf" : "inf");
    // The fewest significant digits that read back as the same value.
    char buf[64];
    // 9 significant digits always bring back a float and 17 a double, so the loop ends with a
    // match.
    const int most = asFloat ? 9 : 17;
    for (int p = 1; p <= most; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
        bool same = asFloat ? std::strtof(buf, nullptr) == static_cast<float>(v) : std::strtod(buf, nullptr) == v;
        if (same) break;
    }
    // buf is "[-]d[.ddd]e[+-]XX": take its digits and exponent apart.
    std::string e(buf), digits;
    bool negative = e[0] == '-';
    std::size_t at = e.find('e');
    for (std::size_t i = negative ? 1 : 0; i < at; ++i)
        if (e[i] != '.') digits += e[i];
    int exp = std::atoi(e.c_str() + at + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = int(digits.size());

    // For 1500 the digits are "15" and exp is 3: sci becomes "1.5e+03", fixed "1500", and the
    // shorter fixed form wins. For 100000 "1e+05" beats six digits.
    std::string sci = digits.substr(0, 1);
    if (n > 1) sci += "." + digits.substr(1);
    char expText[16];
    std::snprintf(expText, sizeof expText, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    sci += expText;

    // A huge value such as 1e300 is cut to 63 characters in buf, which is still longer than its
    // sci form, so the cut text is not returned.
    std::string fixed;
    if (exp < 0) fixed = "0." + std::string(std::size_t(-exp - 1), '0') + digits;
    else if (exp + 1 >= n) {
        // A whole number in fixed form is written with its exact digits, not the shortest ones padded with zeros.
        std::snprintf(buf, sizeof buf, "%.0f", std::fabs(v));
        fixed = buf;
    }
    else fixed = digits.substr(0, std::size_t(exp + 1)) + "." + digits.substr(std::size_t(exp + 1));

    std::string out = negative ? "-" : "";
    return out + (fixed.size() <= sci.size() ? fixed : sci);
}

std::string formatNumber(double v) {
    // Catches negative zero too, which formatShortest() would print as "-0".
    if (v == 0) return "0";
    // Floats read from the game are single precision: print what a float holds, not its double expansion.
    float f = static_cast<float>(v);
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    return formatShortest(v, static_cast<double>(f) == v);
#else
    char buf[64];
    if (static_cast<double>(f) == v) {
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#endif
}

}  // namespace eng
