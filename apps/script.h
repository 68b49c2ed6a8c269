// The scenario console: runs a script of commands against a fresh game with a fixed-step clock.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "content/game.h"

namespace commando::apps {

// One parsed line: its number, its words (quotes removed, escapes applied) and the raw text.
struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
    std::vector<std::size_t> word_ends;  // where each word ends in `raw`
    std::string raw;
};

// A command a caller adds to the console. `run` returns 0 when it did what the line asked, 1 for a
// failed check (the run goes on, exit status 1), 2 for an error that stops the run; `message` is
// printed after FILE:LINE: on standard error when it is not 0.
struct ExtraCommand {
    std::string name;
    std::size_t min_args = 0;
    std::size_t max_args = 0;
    std::function<int(content::Game& game, const ScriptLine& line, std::string& message)> run;
};

struct ScriptOptions {
    std::string save_path;  // empty: an in-memory save
    double dt = 0.0166666667;
    uint64_t seed = 1;
    content::Frontend frontend = content::Frontend::Classic;
    // Runs once the game is made, before the script's first line.
    std::function<void(content::Game&)> on_start;
    // Runs after every frame the script runs (a windowed front end draws and takes its input here).
    std::function<void(content::Game&)> after_frame;
    // Asked after every frame: true ends the run there (a window closed, a signal came).
    std::function<bool()> stop;
    // Commands of the caller's own (a front end's `screenshot NAME`), checked and run like the
    // console's; a name the console already has is its own command.
    std::vector<ExtraCommand> extra_commands;
};

struct ParseResult {
    std::vector<ScriptLine> lines;
    int error_line = 0;  // 0: no error
    std::string error;
};

// Splits and checks the whole script; nothing runs when a line is malformed.
ParseResult parse_script(std::istream& in);
// The same, with the caller's own commands known.
ParseResult parse_script(std::istream& in, std::span<const ExtraCommand> extra);

// Exit status: 0 every expect held, 1 some expect failed, 2 malformed or unresolvable line.
int run_script(const ScriptOptions& options, std::istream& in, const std::string& file_label,
               std::ostream& out, std::ostream& err);

}  // namespace commando::apps
