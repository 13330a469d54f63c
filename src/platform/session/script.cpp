// Reading a session script: lines into words, each line's shape checked against its command's row, and where the
// set-up before the first frame ends.
#include <sstream>

#include "platform/session/commands.h"
#include "platform/session/session.h"

namespace eng {

namespace {

using session::Words;

Result<Words> tokenize(const std::string& line) {
    Words out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '#') break;
        if (c == '"') {
            auto close = line.find('"', i + 1);
            if (close == std::string::npos) return fail("unclosed quote");
            out.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string checkCommand(const Words& w) {
    const session::Verb* v = session::findVerb(w[0]);
    return v ? v->shape(w) : "unknown command \"" + w[0] + "\"";
}

Failure lineError(const std::string& fileName, int line, const std::string& why) {
    return fail(fileName + ":" + std::to_string(line) + ": " + why);
}

}  // namespace

Result<SessionScript> parseSession(const std::string& text, const std::string& fileName) {
    SessionScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        SessionCommand cmd;
        cmd.line = number;
        auto words = tokenize(line);
        if (!words) return lineError(fileName, number, printable(words.error()));
        cmd.words = std::move(*words);
        if (cmd.words.empty()) continue;
        std::string why = checkCommand(cmd.words);
        // The words come from the file: a junk or binary line is shown escaped, never sent to the terminal raw.
        if (!why.empty()) return lineError(fileName, number, printable(why));
        script.commands.push_back(std::move(cmd));
    }
    const auto& cs = script.commands;
    std::size_t lastStart = cs.size();
    for (std::size_t j = 0; j < cs.size(); ++j)
        if (cs[j].words[0] == "start") lastStart = j;
    // Expectations stand before the first frame while a `start` line still follows.
    auto beforeFirstFrame = [&](std::size_t j) {
        const auto& w = cs[j].words;
        return session::isSetup(w[0]) || session::isDeviceSetup(w) ||
               (w[0] == "expect" && lastStart < cs.size() && j < lastStart);
    };
    while (script.setupEnd < cs.size() && beforeFirstFrame(script.setupEnd)) ++script.setupEnd;
    for (std::size_t j = script.setupEnd; j < cs.size(); ++j)
        if (session::isPlayerPhotos(cs[j].words))
            return lineError(fileName, cs[j].line,
                             "\"photos player\" must come before the first frame: it is a set-up command");
        else if (session::isSetup(cs[j].words[0]))
            return lineError(fileName, cs[j].line,
                             "\"" + cs[j].words[0] + "\" must come before the first frame: it is a set-up command");
    return script;
}

}  // namespace eng
