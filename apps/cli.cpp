#include "apps/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace commando::apps {

int run_cli(int argc, char** argv) {
    CLI::App app{"commando: the game logic of a first-person commando mission game, headless"};
    app.set_version_flag("--version", COMMANDO_VERSION);
    app.require_subcommand(1);
    CLI11_PARSE(app, argc, argv);
    return 0;
}

}  // namespace commando::apps
