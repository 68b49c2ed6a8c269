// Feeds arbitrary text to the window's settings reader: it never crashes, every message names the
// file, every value read is within its range, and what it read writes out and reads back the same,
// without a message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace commando::desktop;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    const Settings s = parse_settings(text, "settings.toml", messages);
    for (const std::string& m : messages)
        if (m.rfind("settings.toml", 0) != 0) __builtin_trap();
    if (!(s.mouse_sensitivity >= 0.05f && s.mouse_sensitivity <= 10) ||
        !(s.dead_zone >= 0 && s.dead_zone <= 0.9f) || s.interface_scale < 100 || s.interface_scale > 200 ||
        s.master_volume < 0 || s.master_volume > 100)
        __builtin_trap();
    std::vector<std::string> again;
    const Settings back = parse_settings(settings_text(s), "settings.toml", again);
    // A file with conflicting bindings reads back with the same report; anything else reads back clean.
    if (!(back == s) || again.size() != conflicts(s.bindings).size()) __builtin_trap();
    return 0;
}
