// The game's icon, a gun sight on an olive tile, drawn in code: the package's icon theme files and the
// game window's own icon are the same pictures.
#pragma once

#include <cstdint>
#include <vector>

namespace commando::desktop {

// The icon `size` pixels square as RGBA bytes, unpremultiplied, rows from the top. Each size is drawn
// anew from the shapes (not scaled from another), 4x4 samples a pixel.
std::vector<std::uint8_t> draw_icon(int size);

}  // namespace commando::desktop
