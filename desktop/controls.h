// The player's controls: window-system events turned into the game's input for the next step. All the
// key and button choices sit in map_event(), so a settings screen can swap the fixed map for its own.
#pragma once

#include <SDL.h>

#include "desktop/screens.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::desktop {

struct KeyState {
    // Held.
    bool forward = false, back = false, left = false, right = false, sprint = false, fire = false;
    // Gathered until the next step takes them.
    float look_x = 0, look_y = 0;  // pointer motion, pixels
    bool use = false, reload = false, next_weapon = false, back_key = false;
    bool clicked = false;
    float click_x = 0, click_y = 0;
    int wheel = 0;
    // The pointer is held by the window for mouse look.
    bool captured = false;
    float sensitivity = 0.12f;  // degrees per pixel
    // The drawable's pixels per window unit (above 1 on a high-DPI screen, where pointer events come in
    // window units): clicks are placed in the drawable's pixels, where the widgets are.
    float pixel_scale = 1;
};

// Applies one event to the controls (the fixed map: WASD, Shift, left button, E, R, Q or the wheel,
// Escape). True when the event was one of them.
bool map_event(const SDL_Event& e, KeyState& c);

// The input for the next step; takes the one-shot controls. A click presses what is under it.
void next_input(KeyState& c, const view::SceneView& view, const Screens& screens, float width, float height,
                view::PlayerInput& out);

}  // namespace commando::desktop
