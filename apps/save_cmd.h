// `commando save`: look into and edit a save store.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace commando::apps {

struct SaveCommand {
    std::string action;  // show, get, set, delete
    std::string key;
    int32_t value = 0;
    std::string path;        // empty: the game's own save location
    std::string value_text;  // the value as typed (set): must be a whole number; empty: `value`
    bool force = false;      // set: write a key the game does not use
};

// Exit status: 0 done; 1 the job failed (no save there, a key absent for get, the save in use, a
// write failed); 2 bad usage or input (an unknown key or a value that is not a whole number, a file
// that is not a save or is damaged).
int run_save_command(const SaveCommand& cmd, std::ostream& out, std::ostream& err);

}  // namespace commando::apps
