// `commando save`: look into and edit a save store.
#pragma once

#include <iosfwd>
#include <string>

namespace commando::apps {

struct SaveCommand {
    std::string action;  // show, get, set, delete
    std::string key;
    int32_t value = 0;
    std::string path;  // empty: the game's own save location
};

int run_save_command(const SaveCommand& cmd, std::ostream& out, std::ostream& err);

}  // namespace commando::apps
