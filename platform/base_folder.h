// Where the user's files of one kind live under the XDG base-directory rules: the variable's folder
// when it is an absolute path (a relative or empty one is ignored, as the rules say), else the
// default folder under HOME when that is absolute, else none.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace commando::platform {

// `under_home` is the rules' default below HOME: ".local/share", ".local/state", ".config", ".cache".
// Empty when neither names an absolute folder.
inline std::filesystem::path base_folder(const char* value, const char* home, const char* under_home) {
    if (value && *value == '/') return value;
    if (home && *home == '/') return std::filesystem::path(home) / under_home;
    return {};
}

// The same from the environment: `variable` (XDG_DATA_HOME and the like) and HOME.
inline std::filesystem::path base_folder(const char* variable, const char* under_home) {
    return base_folder(std::getenv(variable), std::getenv("HOME"), under_home);
}

}  // namespace commando::platform
