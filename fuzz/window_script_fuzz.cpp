// Feeds arbitrary bytes to the parse of a window script: the console's language with the window's own
// commands (screenshot, click, area, input, window), and each device line's check. It must refuse or
// accept, never crash; an error always names its line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "apps/script.h"
#include "desktop/controller.h"

namespace {

// The window's commands as `commando play --script` adds them: name and word counts.
std::vector<commando::apps::ExtraCommand> window_commands() {
    std::vector<commando::apps::ExtraCommand> c;
    for (auto [name, lo, hi] :
         {std::tuple{"screenshot", 1, 1}, std::tuple{"click", 1, 1}, std::tuple{"area", 1, 1},
          std::tuple{"input", 1, 3}, std::tuple{"window", 2, 3}})
        c.push_back(
            {name, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi),
             [](commando::content::Game&, const commando::apps::ScriptLine&, std::string&) { return 0; }});
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<commando::apps::ExtraCommand> extra = window_commands();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    commando::apps::ParseResult r = commando::apps::parse_script(in, extra);
    if (r.error_line == 0 && !r.error.empty()) __builtin_trap();
    if (r.error_line != 0) return 0;
    for (const commando::apps::ScriptLine& line : r.lines) {
        if (line.words[0] != "input") continue;
        std::vector<std::string_view> words(line.words.begin() + 1, line.words.end());
        if (words[0] == "frames" || words[0] == "report" || words[0] == "scene") continue;
        (void)commando::desktop::ScriptDevices::check(words);
    }
    return 0;
}
