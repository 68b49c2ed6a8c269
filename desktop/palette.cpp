#include "desktop/palette.h"

#include <array>

namespace commando::desktop {

namespace {

constexpr int kRoles = static_cast<int>(Role::count);

constexpr std::array<Rgba, kRoles> kStandard{{
    {240, 240, 240, 255},  // hud_text
    {0, 0, 0, 150},        // hud_panel
    {60, 200, 80, 255},    // health_good: green
    {240, 200, 40, 255},   // health_low: yellow
    {220, 40, 40, 255},    // health_danger: red
    {220, 50, 50, 255},    // enemy: red
    {255, 120, 0, 255},    // enemy_alert: orange
    {60, 140, 255, 255},   // player: blue
    {80, 220, 100, 255},   // pickup: green
    {250, 220, 60, 255},   // objective: yellow
    {200, 80, 200, 255},   // hazard: purple
    {255, 255, 255, 255},  // focus
    {255, 255, 255, 230},  // crosshair
    {255, 70, 70, 255},    // crosshair_on_target: red
    {255, 255, 255, 255},  // caption_text
    {0, 0, 0, 190},        // caption_back
}};

// Okabe-Ito: orange E69F00, sky blue 56B4E9, bluish green 009E73, yellow F0E442, blue 0072B2,
// vermillion D55E00, reddish purple CC79A7. Good and danger differ in lightness as well as hue.
constexpr std::array<Rgba, kRoles> kColourBlind{{
    {255, 255, 255, 255},  // hud_text
    {0, 0, 0, 170},        // hud_panel
    {86, 180, 233, 255},   // health_good: sky blue
    {240, 228, 66, 255},   // health_low: yellow
    {213, 94, 0, 255},     // health_danger: vermillion
    {213, 94, 0, 255},     // enemy: vermillion
    {230, 159, 0, 255},    // enemy_alert: orange
    {0, 114, 178, 255},    // player: blue
    {0, 158, 115, 255},    // pickup: bluish green
    {240, 228, 66, 255},   // objective: yellow
    {204, 121, 167, 255},  // hazard: reddish purple
    {240, 228, 66, 255},   // focus: yellow
    {255, 255, 255, 230},  // crosshair
    {230, 159, 0, 255},    // crosshair_on_target: orange
    {255, 255, 255, 255},  // caption_text
    {0, 0, 0, 210},        // caption_back
}};

}  // namespace

Rgba colour(Palette p, Role r) {
    const int i = static_cast<int>(r);
    if (i < 0 || i >= kRoles) return {};
    return p == Palette::colour_blind ? kColourBlind[i] : kStandard[i];
}

MarkerShape marker_shape(Role r) {
    switch (r) {
        case Role::enemy:
            return MarkerShape::triangle;
        case Role::enemy_alert:
            return MarkerShape::star;
        case Role::player:
            return MarkerShape::circle;
        case Role::pickup:
            return MarkerShape::square;
        case Role::objective:
            return MarkerShape::diamond;
        case Role::hazard:
            return MarkerShape::cross;
        default:
            return MarkerShape::circle;
    }
}

Role health_role(float hit_points, float max_hit_points) {
    const float f = max_hit_points > 0 ? hit_points / max_hit_points : 0;
    if (f > 0.5f) return Role::health_good;
    if (f >= 0.25f) return Role::health_low;
    return Role::health_danger;
}

}  // namespace commando::desktop
