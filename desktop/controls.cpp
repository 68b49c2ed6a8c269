/*
 * Turns window events into flags and sums in a KeyState, then turns that state into the game's
 * input for one step. map_event() takes one event at a time and next_input() runs once per step,
 * so several events can build up in between. Held controls stay set until their release event,
 * while one-shot presses, look motion and wheel notches are gathered and then cleared by
 * next_input(). The captured flag decides whether the left button fires or clicks.
 */
#include "desktop/controls.h"

namespace commando::desktop {

bool map_event(const SDL_Event& e, KeyState& c) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_W:
                    c.forward = down;
                    return true;
                case SDL_SCANCODE_S:
                    c.back = down;
                    return true;
                case SDL_SCANCODE_A:
                    c.left = down;
                    return true;
                case SDL_SCANCODE_D:
                    c.right = down;
                    return true;
                case SDL_SCANCODE_LSHIFT:
                case SDL_SCANCODE_RSHIFT:
                    c.sprint = down;
                    return true;
                default:
                    break;
            }
            // The held keys above take press and release alike. The one-shot keys below count the
            // first press only, so a key kept down does not switch weapons again and again.
            if (!down || e.key.repeat) return false;
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_E:
                    c.use = true;
                    return true;
                case SDL_SCANCODE_R:
                    c.reload = true;
                    return true;
                case SDL_SCANCODE_Q:
                    c.next_weapon = true;
                    return true;
                case SDL_SCANCODE_ESCAPE:
                    c.back_key = true;
                    return true;
                default:
                    return false;
            }
        }
        case SDL_MOUSEMOTION:
            if (c.captured) {
                c.look_x += static_cast<float>(e.motion.xrel);
                c.look_y += static_cast<float>(e.motion.yrel);
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            if (c.captured) {
                c.fire = true;
            } else {
                c.clicked = true;
                // With a pixel_scale of 2, a click at (100, 50) is kept as (200, 100). A second
                // click before the next step replaces the first.
                c.click_x = static_cast<float>(e.button.x) * c.pixel_scale;
                c.click_y = static_cast<float>(e.button.y) * c.pixel_scale;
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            // Cleared whether or not the pointer is captured, or a button let go after the capture
            // ended would leave fire held.
            c.fire = false;
            return true;
        case SDL_MOUSEWHEEL:
            c.wheel += e.wheel.y;
            return true;
        default:
            return false;
    }
}

void next_input(KeyState& c, const view::SceneView& view, const Screens& screens, float width, float height,
                view::PlayerInput& out) {
    out = view::PlayerInput{};
    out.move_z = (c.forward ? 1.0f : 0.0f) - (c.back ? 1.0f : 0.0f);
    out.move_x = (c.right ? 1.0f : 0.0f) - (c.left ? 1.0f : 0.0f);
    if (c.captured) {
        out.yaw_delta = c.look_x * c.sensitivity;
        // SDL's y grows downward, so the sign is turned: 10 pixels up at 0.12 gives a pitch of
        // +1.2 degrees.
        out.pitch_delta = -c.look_y * c.sensitivity;
    }
    uint16_t b = 0;
    if (c.sprint) b |= view::buttons::Sprint;
    if (c.fire && c.captured) b |= view::buttons::Fire;
    if (c.use) b |= view::buttons::Use;
    if (c.reload) b |= view::buttons::Reload;
    if (c.next_weapon || c.wheel != 0) b |= view::buttons::NextWeapon;
    if (c.back_key) b |= view::buttons::Back;
    if (c.clicked) {
        Hit h = screens.hit(view, c.click_x, c.click_y, width, height);
        if (h.what == Hit::What::Widget) out.press = h.widget;
        if (h.what == Hit::What::CloseAd) b |= view::buttons::CloseAd;
        if (h.what == Hit::What::SkipAd) b |= view::buttons::SkipAd;
    }
    out.buttons = b;
    c.look_x = c.look_y = 0;
    c.use = c.reload = c.next_weapon = c.back_key = c.clicked = false;
    c.wheel = 0;
}

}  // namespace commando::desktop
