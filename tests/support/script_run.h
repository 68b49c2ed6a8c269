// Runs console scripts from a test and reads what they printed.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/script.h"

namespace commando::testing {

struct ScriptOutcome {
    int status = -1;
    std::string out, err;
};

inline ScriptOutcome run_console(const std::string& script, const apps::ScriptOptions& options = {},
                                 const std::string& file = "t.scn") {
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = apps::run_script(options, in, file, out, err);
    return {status, out.str(), err.str()};
}

// The options a script asks for on its first line, as in
// "# options: --frontend alternate --seed 3 --dt 0.02"; a script without that line gets the defaults.
inline apps::ScriptOptions script_options(std::istream& script) {
    apps::ScriptOptions o;
    std::string first;
    std::getline(script, first);
    const std::string tag = "# options:";
    if (first.rfind(tag, 0) != 0) return o;
    std::istringstream words(first.substr(tag.size()));
    std::string w, v;
    while (words >> w && words >> v) {
        if (w == "--frontend")
            o.frontend = v == "alternate" ? content::Frontend::Alternate : content::Frontend::Classic;
        else if (w == "--seed")
            o.seed = std::stoull(v);
        else if (w == "--dt")
            o.dt = std::stod(v);
    }
    return o;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The printed lines that start with `prefix` ("error ", "log ", ...).
inline std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix) {
    std::vector<std::string> found;
    for (auto& line : lines_of(text))
        if (std::string_view(line).substr(0, prefix.size()) == prefix) found.push_back(line);
    return found;
}

inline bool has_line(const std::string& text, std::string_view line) {
    auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace commando::testing
