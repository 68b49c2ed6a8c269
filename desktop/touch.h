// Touch: each finger gets a role when it lands. On a button of the screen it presses it (the fire button
// fires for as long as the finger stays); in a mission, a free finger on the left half is a move stick
// centred where it landed, one on the right half looks. Reload and next-weapon buttons show while the
// last input was a touch. SDL's own mouse events made from touches are off, so a tap is never a shot.
#pragma once

#include <SDL.h>

#include <array>

#include "desktop/settings.h"
#include "view/input.h"
#include "view/scene_view.h"

struct ImDrawList;

namespace commando::desktop {

class Screens;

class Touch {
  public:
    // Before the first event: touches no longer make mouse events, nor mouse events touches.
    static void init();

    // Takes a finger event (true), in a drawable of `width` x `height` pixels with `pixel_scale` pixels per
    // window unit; any other device's event says the player has gone back to it.
    bool event(const SDL_Event& e, const view::SceneView& view, const Screens& screens, float width,
               float height, float pixel_scale);
    // Adds the fingers to the next step's input (after the keyboard's, mouse's and controller's).
    void next_input(const view::SceneView& view, const Settings& settings, view::PlayerInput& in);
    // The stick where it landed and the reload and next-weapon buttons, over the frame.
    void draw(ImDrawList* list, const view::SceneView& view, const Settings& settings, float width,
              float height) const;
    // The last input was a touch: no pointer capture, the touch buttons show.
    bool active() const { return active_; }

    // Where the reload and next-weapon buttons are, and the stick's radius, for a drawable of that size.
    struct Circle {
        float x = 0, y = 0, r = 0;
        bool contains(float px, float py) const { return (px - x) * (px - x) + (py - y) * (py - y) <= r * r; }
    };
    static Circle reload_button(float width, float height);
    static Circle next_weapon_button(float width, float height);
    static float stick_radius(const Settings& settings, float width, float height);

  private:
    enum class Role : uint8_t { None, Press, Fire, Stick, Look, Reload, NextWeapon };
    struct Finger {
        SDL_FingerID id = 0;
        Role role = Role::None;
        float x0 = 0, y0 = 0, x = 0, y = 0;  // drawable pixels
    };
    Finger* find(SDL_FingerID id);
    static bool in_play(const view::SceneView& view);

    std::array<Finger, 10> fingers_{};
    view::ObjHandle press_;
    uint16_t buttons_ = 0;           // one-shot buttons for the next step (reload, next weapon, an ad's)
    float look_x_ = 0, look_y_ = 0;  // window units since the last step
    float width_ = 1, height_ = 1, pixel_scale_ = 1;
    bool active_ = false;
};

}  // namespace commando::desktop
