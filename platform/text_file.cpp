/*
 * Accepts regular files only and returns their bytes unchanged, with no newline translation.
 */
#include "platform/text_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace commando::platform {

std::optional<std::string> read_text_file(const std::string& path, const std::string& what,
                                          std::string& error) {
    if (!std::filesystem::is_regular_file(path)) {
        error = path + ": no such " + what;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on `text`, not `in`, and yields an empty string; a failed
    // open is caught here.
    if (!in.good() && !in.eof()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return text.str();
}

}  // namespace commando::platform
