#include "desktop/menu_focus.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace commando::desktop {

namespace {

// The pressable widget of that role on screen, or null.
const view::Widget* shown(const view::SceneView& v, view::WidgetRole role) {
    for (const view::Widget& w : v.widgets)
        if (w.role == role && w.active && w.interactable) return &w;
    return nullptr;
}

struct Centre {
    float x, y;
};
Centre centre(const view::Widget& w) {
    return {w.rect.x + w.rect.w / 2, w.rect.y + w.rect.h / 2};
}

}  // namespace

bool focusable(const view::Widget& w) {
    if (w.kind != view::WidgetKind::Button && w.kind != view::WidgetKind::Toggle) return false;
    // The mission's play controls: fire and pause have keys of their own, and the context buttons (pick
    // the gun up, do the objective, hack) are what the use key presses.
    return w.active && w.interactable && !view::play_control(w.role);
}

bool menu_live(const view::SceneView& v) {
    if (v.scene_index == 0) return true;
    for (const view::Widget& w : v.widgets)
        if (focusable(w)) return true;
    return false;
}

view::PlayerInput game_input(const StepControls& c) {
    view::PlayerInput in;
    in.move_x = c.move_right;
    in.move_z = c.move_forward;
    in.yaw_delta = c.yaw;
    in.pitch_delta = c.pitch;
    const auto set = [&in](bool on, std::uint16_t bit) {
        if (on) in.buttons |= bit;
    };
    set(c.sprint, view::buttons::Sprint);
    set(c.fire, view::buttons::Fire);
    set(c.was_pressed(Action::use), view::buttons::Use);
    set(c.was_pressed(Action::reload), view::buttons::Reload);
    set(c.was_pressed(Action::next_weapon), view::buttons::NextWeapon);
    set(c.was_pressed(Action::pause), view::buttons::Back);
    return in;
}

void MenuFocus::settle(const view::SceneView& v) {
    if (const view::Widget* w = v.widget(focused_); w && focusable(*w)) return;
    // The focus's widget went away (a panel closed or opened): the first in scene order takes it.
    focused_ = {};
    for (const view::Widget& w : v.widgets)
        if (focusable(w)) {
            focused_ = w.handle;
            return;
        }
}

// To the nearest focusable widget in the direction (dx, dy), favouring ones in line; with `wrap`, from the
// far end when there is none that way. Without laid-out rectangles, scene order stands for position.
void MenuFocus::move(const view::SceneView& v, float dx, float dy, bool wrap) {
    const view::Widget* from = v.widget(focused_);
    if (!from) return;
    const bool laid_out = from->has_rect;
    const view::Widget* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    const view::Widget* far = nullptr;  // the wrap target: the furthest back along the direction
    float far_along = std::numeric_limits<float>::max();
    const Centre c = centre(*from);
    const auto index = [&v](const view::Widget& w) { return static_cast<float>(&w - v.widgets.begin()); };
    for (const view::Widget& w : v.widgets) {
        if (&w == from || !focusable(w)) continue;
        float along = 0, across = 0;
        if (laid_out && w.has_rect) {
            const Centre p = centre(w);
            along = (p.x - c.x) * dx + (p.y - c.y) * dy;
            across = std::abs((p.x - c.x) * dy - (p.y - c.y) * dx);
        } else {
            along = (index(w) - index(*from)) * (dx + dy);
        }
        if (along > 0.5f) {
            const float score = along + 2 * across;
            if (score < best_score) {
                best_score = score;
                best = &w;
            }
        }
        const float back = along + 0.001f * across;
        if (back < far_along) {
            far_along = back;
            far = &w;
        }
    }
    if (!best && wrap && far_along < 0) best = far;
    if (best) focused_ = best->handle;
}

view::PlayerInput MenuFocus::step(const view::SceneView& v, const StepControls& c) {
    view::PlayerInput in;
    const bool cancel = c.was_pressed(Action::menu_cancel), confirm = c.was_pressed(Action::menu_confirm);
    if (v.ads.rewarded) {
        if (cancel) in.buttons |= view::buttons::SkipAd;
        return in;
    }
    if (v.ads.interstitial) {
        if (cancel || confirm) in.buttons |= view::buttons::CloseAd;
        return in;
    }
    settle(v);
    const bool up = c.was_pressed(Action::menu_up), down = c.was_pressed(Action::menu_down),
               left = c.was_pressed(Action::menu_left), right = c.was_pressed(Action::menu_right);
    if (up || down || left || right || confirm) {
        // After the mouse, the first key only shows where the focus is, so nothing unseen is pressed.
        const bool was_shown = shown_;
        shown_ = true;
        if (!was_shown) return in;
    }
    if (up) move(v, 0, -1, true);
    if (down) move(v, 0, 1, true);
    if (left) move(v, -1, 0, false);
    if (right) move(v, 1, 0, false);
    if (confirm && v.widget(focused_)) in.press = focused_;
    if (cancel) in.buttons |= view::buttons::Back;
    return in;
}

const view::Widget* MenuFocus::marked(const view::SceneView& v) const {
    if (!shown_) return nullptr;
    const view::Widget* w = v.widget(focused_);
    return w && focusable(*w) ? w : nullptr;
}

view::PlayerInput player_input(const view::SceneView& v, const StepControls& c, MenuFocus& focus) {
    if (!menu_live(v)) {
        view::PlayerInput in = game_input(c);
        // A mission takes no back key: its pause is the button on screen, which the pause key presses.
        if (c.was_pressed(Action::pause))
            if (const view::Widget* w = shown(v, view::WidgetRole::Pause)) in.press = w->handle;
        return in;
    }
    view::PlayerInput in = focus.step(v, c);
    const bool pause = c.was_pressed(Action::pause);
    if (pause) in.buttons |= view::buttons::Back;
    // On the pause panel the pause key and the back key resume, as the panel's first button does.
    if ((pause || c.was_pressed(Action::menu_cancel)) && !in.has_press() && v.scene_index != 0 &&
        !v.ads.interstitial && !v.ads.rewarded)
        if (const view::Widget* w = shown(v, view::WidgetRole::Resume)) in.press = w->handle;
    return in;
}

}  // namespace commando::desktop
