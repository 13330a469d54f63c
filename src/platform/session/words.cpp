// A session script's words as numbers and truths (see words.h).
#include "platform/session/words.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/base/core.h"

namespace eng::session {

bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::size_t i = 0;
    // One sign may lead; a second, as in "--5", fails in the loop below because a sign is neither
    // digit nor point.
    if (s[i] == '-' || s[i] == '+') ++i;
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digits = true;
        else if (s[i] == '.' && !dot) dot = true;
        else return false;
    }
    // Refuses ".", "-" and "+.", which pass the loop without a digit; "5." and ".5" are taken.
    if (!digits) return false;
    out = std::strtod(s.c_str(), nullptr);
    // A run of digits too long for a double, which strtod turns into infinity, is refused.
    return std::isfinite(out);
}

bool toInt(const std::string& s, long long& out) {
    double d;
    // Any point refuses the word, so "3.0" is no whole number here.
    if (!toNumber(s, d) || s.find('.') != std::string::npos) return false;
    if (d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<long long>(d);
    return true;
}

bool isBool(const std::string& s) { return s == "true" || s == "false"; }

bool isSeconds(const std::string& s) {
    double d;
    return toNumber(s, d) && d >= 0 && d <= kMaxSeconds;
}

double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::string fmt(double v) { return formatNumber(v); }

std::string count(const Words& w, std::size_t lo, std::size_t hi) {
    // w must hold its command word: on an empty list size() - 1 wraps round.
    const std::size_t n = w.size() - 1;
    if (n < lo || n > hi) return "wrong number of words for \"" + w[0] + "\"";
    return "";
}

bool valueMatches(const std::string& got, const std::string& want, double tol) {
    auto split = [](const std::string& s) {
        std::vector<std::string> parts;
        std::stringstream ss(s);
        std::string p;
        while (std::getline(ss, p, ',')) parts.push_back(p);
        return parts;
    };
    auto a = split(got), b = split(want);
    // Only lists of equal length are compared as numbers: with tol 0.01, "1,2.005" matches "1,2",
    // while "1,2" against "1,2,0" falls to the exact test.
    if (a.size() == b.size() && !a.empty()) {
        bool allNum = true;
        for (std::size_t i = 0; i < a.size() && allNum; ++i) {
            double x, y;
            if (toNumber(a[i], x) && toNumber(b[i], y)) {
                if (std::fabs(x - y) > tol) return false;
            } else {
                allNum = false;
            }
        }
        if (allNum) return true;
    }
    return got == want;
}

}  // namespace eng::session
