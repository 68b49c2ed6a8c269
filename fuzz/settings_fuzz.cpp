// Feeds arbitrary text to the settings readers (ad identifiers, store links): each must refuse
// with a message that names the file, or accept, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/menu_scene.h"
#include "monetisation/ad_identifiers_toml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!commando::monetisation::parse_ad_identifiers(text, "ads.toml", error) &&
        error.rfind("ads.toml", 0) != 0)
        __builtin_trap();
    error.clear();
    if (!commando::content::parse_menu_links(text, "links.toml", error) && error.rfind("links.toml", 0) != 0)
        __builtin_trap();
    return 0;
}
