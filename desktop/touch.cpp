/*
 * Turns finger events into player input in two stages. event gives each landing finger a role in
 * fingers_ and gathers one-shot buttons, a widget press and look travel; next_input hands these to
 * the step, empties them, and reads held fire and stick fingers afresh. draw shows the same
 * fingers and buttons without changing anything. event also stores the drawable's size, which
 * next_input needs for the stick.
 */
#include "desktop/touch.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "desktop/screens.h"

namespace commando::desktop {

namespace {

// Degrees turned per window unit of finger travel at sensitivity 1.
constexpr float kDegreesPerUnit = 0.25f;
// Of the stick's travel, what moves nothing (a resting thumb wobbles).
constexpr float kDeadZone = 0.18f;

}  // namespace

void Touch::init() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// Above the fire button and the auto-fire toggle (bottom right), below the minimap.
Touch::Circle Touch::reload_button(float width, float height) {
    // The radius follows the shorter side, so it stays a circle that fits either orientation: at
    // 1280 x 720 the centre is (1190, 432) and the radius 50.
    return {0.93f * width, 0.60f * height, 0.07f * std::min(width, height)};
}

Touch::Circle Touch::next_weapon_button(float width, float height) {
    return {0.80f * width, 0.66f * height, 0.07f * std::min(width, height)};
}

// `stick_size` is a percentage: at 100 on a 1280 x 720 drawable the radius is 86 pixels, at 150 it
// is 130.
float Touch::stick_radius(const Settings& settings, float width, float height) {
    return 0.12f * std::min(width, height) * static_cast<float>(settings.stick_size) / 100.0f;
}

bool Touch::in_play(const view::SceneView& view) {
    return view.camera.present && view.player.present && !view.player.dead && !Screens::panel_up(view);
}

// A freed slot keeps its old id, so the role is checked as well; otherwise a lifted finger could
// still be found.
Touch::Finger* Touch::find(SDL_FingerID id) {
    for (Finger& f : fingers_)
        if (f.role != Role::None && f.id == id) return &f;
    return nullptr;
}

bool Touch::event(const SDL_Event& e, const view::SceneView& view, const Screens& screens, float width,
                  float height, float pixel_scale) {
    if (e.type != SDL_FINGERDOWN && e.type != SDL_FINGERMOTION && e.type != SDL_FINGERUP) {
        // a pointer that only moves does not count: browsers move it after a tap
        const bool from_touch = (e.type == SDL_MOUSEBUTTONDOWN && e.button.which == SDL_TOUCH_MOUSEID);
        if (e.type == SDL_KEYDOWN || (e.type == SDL_MOUSEBUTTONDOWN && !from_touch) ||
            e.type == SDL_CONTROLLERBUTTONDOWN)
            active_ = false;
        return false;
    }
    active_ = true;
    width_ = width;
    height_ = height;
    // Look travel is divided by this, so zero or less falls back to 1.
    pixel_scale_ = pixel_scale > 0 ? pixel_scale : 1;
    // SDL reports finger positions as fractions of the window, so 0.25 on a 1280 wide drawable is
    // 320.
    const float x = e.tfinger.x * width, y = e.tfinger.y * height;
    if (e.type == SDL_FINGERDOWN) {
        Finger* f = nullptr;
        for (Finger& slot : fingers_)
            if (slot.role == Role::None) f = &slot;
        // Still counts as taken. The later moves and lift of such a finger find no slot and are
        // ignored.
        if (!f) return true;  // more fingers than anyone has
        *f = Finger{e.tfinger.fingerId, Role::None, x, y, x, y};
        // The two touch buttons are tested before the screen's own widgets, so they win where they
        // overlap, and only while they can be drawn.
        const bool play = in_play(view);
        if (play && reload_button(width, height).contains(x, y)) {
            f->role = Role::Reload;
            buttons_ |= view::buttons::Reload;
            return true;
        }
        if (play && next_weapon_button(width, height).contains(x, y)) {
            f->role = Role::NextWeapon;
            buttons_ |= view::buttons::NextWeapon;
            return true;
        }
        const Hit h = screens.hit(view, x, y, width, height);
        if (h.what == Hit::What::CloseAd) buttons_ |= view::buttons::CloseAd;
        if (h.what == Hit::What::SkipAd) buttons_ |= view::buttons::SkipAd;
        if (h.what == Hit::What::Widget) {
            const view::Widget* w = view.widget(h.widget);
            // Fire is kept as a role because it must repeat each step while held; other widgets
            // are pressed once, through press_.
            if (w && w->role == view::WidgetRole::Fire) {
                f->role = Role::Fire;
            } else {
                f->role = Role::Press;
                press_ = h.widget;
            }
            return true;
        }
        if (h.what != Hit::What::Nothing) {
            f->role = Role::Press;
            return true;
        }
        // A finger that lands outside play stays a Press until lifted, so one held over from a
        // menu does not start to steer when the mission begins.
        f->role = !play ? Role::Press : x < width / 2 ? Role::Stick : Role::Look;
        return true;
    }
    Finger* f = find(e.tfinger.fingerId);
    if (!f) return true;
    if (e.type == SDL_FINGERUP) {
        // where a lifted finger is said to be is not always where it last moved to: it moves nothing
        f->role = Role::None;
        return true;
    }
    if (f->role == Role::Look) {
        // Travel adds up over all moves between two steps. At a pixel scale of 2, 40 pixels are 20
        // units, which at sensitivity 1 turn 5 degrees.
        look_x_ += (x - f->x) / pixel_scale_;
        look_y_ += (y - f->y) / pixel_scale_;
    }
    // Updated after the look travel is taken, which needs the previous position; x0 and y0 stay as
    // the stick's centre.
    f->x = x;
    f->y = y;
    return true;
}

void Touch::next_input(const view::SceneView& view, const Settings& settings, view::PlayerInput& in) {
    // A press already in the input wins. The touch press is cleared either way, so it is not
    // delivered a step late.
    if (press_.slot != UINT32_MAX && !in.has_press()) in.press = press_;
    press_ = {};
    in.buttons |= buttons_;
    buttons_ = 0;
    const float turn = settings.touch_sensitivity * kDegreesPerUnit;
    in.yaw_delta += look_x_ * turn;
    // Screen y grows downwards, so dragging up raises the pitch unless inverted.
    in.pitch_delta += (settings.invert_look ? look_y_ : -look_y_) * turn;
    look_x_ = look_y_ = 0;
    // Presses and one-shot buttons went in above because menus and ads need them out of play too.
    // Look travel is emptied there as well, so none is left over for the next mission.
    if (!in_play(view)) return;
    const float radius = stick_radius(settings, width_, height_);
    for (const Finger& f : fingers_) {
        if (f.role == Role::Fire) in.buttons |= view::buttons::Fire;
        if (f.role != Role::Stick || radius <= 0) continue;
        // Offsets in units of the radius; y is negated so that pushing up the screen moves along
        // +z.
        float dx = (f.x - f.x0) / radius, dz = -(f.y - f.y0) / radius;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length <= kDeadZone) continue;
        // past the dead zone the stick's travel is the speed, full at its rim
        const float speed = std::min(1.0f, (length - kDeadZone) / (1.0f - kDeadZone));
        dx *= speed / length;
        dz *= speed / length;
        // Added to what other devices gave, then limited per axis, so stick and keyboard together
        // do not exceed full input.
        in.move_x = std::clamp(in.move_x + dx, -1.0f, 1.0f);
        in.move_z = std::clamp(in.move_z + dz, -1.0f, 1.0f);
    }
}

void Touch::draw(ImDrawList* list, const view::SceneView& view, const Settings& settings, float width,
                 float height) const {
    if (!active_ || !in_play(view)) return;
    const ImU32 ring = IM_COL32(255, 255, 255, 110), fill = IM_COL32(20, 30, 25, 90),
                knob = IM_COL32(255, 255, 255, 150);
    for (const Finger& f : fingers_) {
        if (f.role != Role::Stick) continue;
        const float radius = stick_radius(settings, width, height);
        list->AddCircleFilled(ImVec2(f.x0, f.y0), radius, fill, 40);
        list->AddCircle(ImVec2(f.x0, f.y0), radius, ring, 40, 3.0f);
        list->AddCircle(ImVec2(f.x0, f.y0), radius * kDeadZone, ring, 24, 1.5f);
        float dx = f.x - f.x0, dy = f.y - f.y0;
        const float length = std::sqrt(dx * dx + dy * dy);
        // The knob stops at the rim although the finger may be further out, matching the speed,
        // which is full there.
        if (length > radius) {
            dx *= radius / length;
            dy *= radius / length;
        }
        list->AddCircleFilled(ImVec2(f.x0 + dx, f.y0 + dy), radius * 0.38f, knob, 32);
    }
    // Taken from the functions event tests against, so what is drawn is what reacts.
    const Circle buttons[2] = {reload_button(width, height), next_weapon_button(width, height)};
    const char* labels[2] = {"Reload", "Next"};
    for (int i = 0; i < 2; ++i) {
        const Circle& c = buttons[i];
        list->AddCircleFilled(ImVec2(c.x, c.y), c.r, fill, 40);
        list->AddCircle(ImVec2(c.x, c.y), c.r, ring, 40, 3.0f);
        const ImVec2 size = ImGui::CalcTextSize(labels[i]);
        list->AddText(ImVec2(c.x - size.x / 2, c.y - size.y / 2), knob, labels[i]);
    }
}

}  // namespace commando::desktop
