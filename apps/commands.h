// How a subcommand joins the `commando` command line. Each is a name, a one-line summary and a set-up
// function that adds its options to its own sub-app and returns what runs it once the line has parsed.
// Unknown words, the did-you-mean hints, exit status 2 for bad usage and the check that standard output
// was written are handled once, for every subcommand, by run_cli.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace commando::apps {

using CommandRun = std::function<int(std::ostream& out, std::ostream& err)>;

struct Command {
    const char* name;
    const char* summary;
    CommandRun (*setup)(CLI::App& sub);
};

// Every subcommand, in the order `commando` lists them.
std::span<const Command> commands();

// The whole command line as it is parsed: the top app with each command's sub-app set up, and what runs
// each. The manual page and the shell completion are generated from it, so they say what --help says.
struct CommandLine {
    std::unique_ptr<CLI::App> app;
    std::vector<std::pair<CLI::App*, CommandRun>> runs;
};
CommandLine command_line();

CommandRun setup_script(CLI::App& sub);
CommandRun setup_autoplay(CLI::App& sub);
CommandRun setup_save(CLI::App& sub);
CommandRun setup_content(CLI::App& sub);

// The exit statuses every command shares; a command's --help footer spells out its own.
inline constexpr const char* kExitStatuses =
    "Exit status: 0 done, 1 the job failed (a mission not cleared, a check failed, a write failed),\n"
    "2 bad usage or input.";

// Option checks whose refusals read as sentences: "--max-tries: a whole number of at least 1, got '0'".
CLI::Validator whole_number(long long lo, long long hi);
CLI::Validator seconds_up_to(double hi);
CLI::Validator seed_number();

}  // namespace commando::apps
