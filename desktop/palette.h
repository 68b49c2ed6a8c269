// The interface's colours, in two palettes: the default, and one that stays distinct with red-green and
// blue-yellow colour blindness (after Okabe and Ito's set). Whatever the palette, meaning never rests on
// colour alone: each marker kind has its own shape, and a level (health) its own fill and figure.
#pragma once

#include <cstdint>

#include "desktop/settings.h"

namespace commando::desktop {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Rgba&) const = default;
};

enum class Role : std::uint8_t {
    hud_text,
    hud_panel,      // backing behind HUD figures and captions
    health_good,    // more than half
    health_low,     // a quarter to a half
    health_danger,  // below a quarter
    enemy,          // an enemy's marker and highlight
    enemy_alert,    // an enemy that sees the player
    player,         // the player's own marker
    pickup,         // weapons and items to take
    objective,      // targets, terminals, objective spots
    hazard,         // mines and explosives
    focus,          // the ring round the focused button
    crosshair,
    crosshair_on_target,
    caption_text,
    caption_back,
    count
};

Rgba colour(Palette p, Role r);

// A marker's shape, the same in both palettes, so a marker reads without its colour.
enum class MarkerShape : std::uint8_t { circle, triangle, square, diamond, cross, star };
MarkerShape marker_shape(Role r);

// How full a health bar is, in steps that also change its pattern (solid, striped, hollow): the three
// health roles by hit points.
Role health_role(float hit_points, float max_hit_points);

}  // namespace commando::desktop
