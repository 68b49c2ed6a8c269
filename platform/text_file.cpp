#include "platform/text_file.h"

#include <filesystem>
#include <fstream>

namespace commando::platform {

std::optional<std::string> read_text_file(const std::string& path, const std::string& what,
                                          std::string& error) {
    if (!std::filesystem::is_regular_file(path)) {
        error = path + ": no such " + what;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // In blocks: a stream's copy into another goes a character at a time, which costs the browser's
    // build (with its exceptions' calls through the page's script) tens of milliseconds at the start.
    std::string text;
    char block[16384];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        text.append(block, static_cast<std::size_t>(in.gcount()));
    if (!in.eof()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return text;
}

}  // namespace commando::platform
