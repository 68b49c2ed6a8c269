// Feeds arbitrary text to the mission data loader: it must refuse with a message or accept, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/mission_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto m = commando::content::parse_mission_data(text, "fuzz.toml", -1, -1, error);
    if (!m && error.rfind("fuzz.toml:", 0) != 0) __builtin_trap();  // every refusal names the file
    return 0;
}
