// Runs arbitrary scenario scripts against a fresh game (not only parses them): the game and the
// console must answer every line, never crash. Scripts that would run for long are skipped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "apps/script.h"

namespace {

// A rough count of the frames a script runs; every number on a line that runs frames counts.
bool short_enough(const commando::apps::ParseResult& parsed) {
    if (parsed.lines.size() > 200) return false;
    double frames = 0;
    for (const auto& line : parsed.lines) {
        const std::string& c = line.words[0];
        bool runs = c == "frame" || c == "wait" || c == "kit" || c == "ads";
        frames += 1;
        if (!runs) continue;
        for (std::size_t i = 1; i < line.words.size(); ++i) {
            char* end = nullptr;
            double v = std::strtod(line.words[i].c_str(), &end);
            if (end == line.words[i].c_str()) continue;
            if (!(v >= -1e6 && v <= 1e6)) return false;
            frames += (c == "wait" || c == "ads") ? v * 60 : v;
        }
    }
    return frames <= 3000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(text);
        commando::apps::ParseResult parsed = commando::apps::parse_script(in);
        if (parsed.error_line || !short_enough(parsed)) return 0;
    }
    std::istringstream in(text);
    std::ostringstream out, err;
    int status = commando::apps::run_script({}, in, "fuzz.scn", out, err);
    if (status < 0 || status > 2) __builtin_trap();
    if (status != 0 && err.str().empty()) __builtin_trap();  // a failure always says why
    return 0;
}
