// Feeds arbitrary bytes to the scenario console's parser: it must refuse or accept, never crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "apps/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    commando::apps::ParseResult r = commando::apps::parse_script(in);
    if (r.error_line == 0 && !r.error.empty()) __builtin_trap();  // an error always names its line
    return 0;
}
