// Reads a whole text file for a loader, with the loaders' messages: "PATH: no such WHAT", "PATH: cannot be
// read".
#pragma once

#include <optional>
#include <string>

namespace commando::platform {

std::optional<std::string> read_text_file(const std::string& path, const std::string& what,
                                          std::string& error);

}  // namespace commando::platform
