// Feeds arbitrary text to the layout and looks readers (a styles file, a screen file, the looks
// table): each must refuse with a message that names the file, or accept, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/layout.h"
#include "content/looks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    commando::content::Layout layout;
    if (!layout.add_styles(text, "styles.toml", error) && error.rfind("styles.toml", 0) != 0)
        __builtin_trap();
    // A screen file over a style of its own, so that entries get past the style check.
    commando::content::Layout screens;
    if (!screens.add_styles("[style.button]\n", "s.toml", error)) __builtin_trap();
    error.clear();
    if (!screens.add_screen(text, "screen.toml", error) && error.rfind("screen.toml", 0) != 0)
        __builtin_trap();
    for (const auto& w : screens.widgets(commando::content::Screen::Mission))
        if (w.rect.w <= 0 || w.rect.h <= 0) __builtin_trap();
    error.clear();
    if (!commando::content::parse_looks(text, "looks.toml", error) && error.rfind("looks.toml", 0) != 0)
        __builtin_trap();
    return 0;
}
