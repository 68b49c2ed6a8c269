// An sRGB colour with alpha, written "#rrggbb" or "#rrggbbaa" in the content files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace commando::content {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Colour&) const = default;
};

// "#rrggbb" / "#rrggbbaa"; nullopt for anything else.
std::optional<Colour> parse_colour(std::string_view text);

}  // namespace commando::content
