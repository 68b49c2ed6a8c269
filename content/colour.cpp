/*
 * Turns a colour string into bytes, rejecting a wrong length, a missing '#' or a non-hex digit.
 */
#include "content/colour.h"

namespace commando::content {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Colour> parse_colour(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    uint8_t c[4] = {0, 0, 0, 255};
    // Each step reads one pair: "#ff8000" fills c[0] to c[2] with 255, 128 and 0, and alpha keeps
    // its preset 255.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hex_digit(text[i + 1]);
        const int lo = hex_digit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        c[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Colour{c[0], c[1], c[2], c[3]};
}

}  // namespace commando::content
