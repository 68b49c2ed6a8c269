// The scenario console: runs a script of commands against a fresh game with a fixed-step clock.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "content/game.h"

namespace commando::apps {

struct ScriptOptions {
    std::string save_path;  // empty: an in-memory save
    double dt = 0.0166666667;
    uint64_t seed = 1;
    content::Frontend frontend = content::Frontend::Classic;
};

// One parsed line: its number, its words (quotes removed, escapes applied) and the raw text.
struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
    std::vector<std::size_t> word_ends;  // where each word ends in `raw`
    std::string raw;
};

struct ParseResult {
    std::vector<ScriptLine> lines;
    int error_line = 0;  // 0: no error
    std::string error;
};

// Splits and checks the whole script; nothing runs when a line is malformed.
ParseResult parse_script(std::istream& in);

// Exit status: 0 every expect held, 1 some expect failed, 2 malformed or unresolvable line.
int run_script(const ScriptOptions& options, std::istream& in, const std::string& file_label,
               std::ostream& out, std::ostream& err);

}  // namespace commando::apps
