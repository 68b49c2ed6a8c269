#include "desktop/icon_art.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace commando::desktop {
namespace {

struct Rgba {
    float r, g, b, a;
};

// Inside the tile: a square with rounded corners, a sixteenth in from each edge.
bool in_tile(float x, float y) {
    const float m = 1.0f / 16, r = 0.18f;
    const float cx = std::clamp(x, m + r, 1 - m - r), cy = std::clamp(y, m + r, 1 - m - r);
    return x >= m && x <= 1 - m && y >= m && y <= 1 - m && std::hypot(x - cx, y - cy) <= r;
}

// The sight's colour at (x, y), or none (alpha 0): ring, four ticks with a gap at the middle, a dot.
// On a small icon the strokes are at least two pixels wide, so that they fill whole pixels either side
// of the middle instead of blurring over three.
Rgba sight(float x, float y, int size) {
    const float px = 1.0f / static_cast<float>(size);
    const float dx = x - 0.5f, dy = y - 0.5f, d = std::hypot(dx, dy);
    const Rgba amber{0.95f, 0.64f, 0.23f, 1}, red{0.91f, 0.26f, 0.17f, 1};
    if (std::max(std::abs(dx), std::abs(dy)) <= std::max(0.035f, px) && d <= std::max(0.05f, 1.5f * px))
        return red;
    if (std::abs(d - 0.27f) <= std::max(0.035f, 0.75f * px)) return amber;
    const float half = std::max(0.03f, px);
    const bool on_axis = (std::abs(dx) <= half && std::abs(dy) >= 0.12f && std::abs(dy) <= 0.41f) ||
                         (std::abs(dy) <= half && std::abs(dx) >= 0.12f && std::abs(dx) <= 0.41f);
    if (on_axis) return amber;
    return {0, 0, 0, 0};
}

Rgba sample(float x, float y, int size) {
    if (!in_tile(x, y)) return {0, 0, 0, 0};
    if (Rgba s = sight(x, y, size); s.a > 0) return s;
    // olive, lighter at the top; a darker rim
    const float t = y;
    Rgba bg{0.26f - 0.12f * t, 0.32f - 0.14f * t, 0.18f - 0.08f * t, 1};
    if (!in_tile(0.5f + (x - 0.5f) * 1.06f, 0.5f + (y - 0.5f) * 1.06f)) bg = {0.10f, 0.12f, 0.07f, 1};
    return bg;
}

}  // namespace

std::vector<std::uint8_t> draw_icon(int size) {
    constexpr int kSub = 4;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int pxl = 0; pxl < size; ++pxl) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba s =
                        sample((pxl + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size, size);
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            std::uint8_t* p = &px[(static_cast<std::size_t>(py) * size + pxl) * 4];
            // colours are kept unpremultiplied, as PNG wants them
            const auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / (kSub * kSub));
        }
    return px;
}

}  // namespace commando::desktop
