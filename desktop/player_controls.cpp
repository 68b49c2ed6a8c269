#include "desktop/player_controls.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <ostream>

#include "desktop/palette.h"
#include "desktop/screens.h"

namespace commando::desktop {

PlayerControls::PlayerControls(std::ostream& err)
    : err_(err), store_(SettingsStore::from_environment()), mapper_(store_.settings()), screen_(store_) {
    for (const std::string& m : store_.messages())
        err_ << "commando play: " << m << '\n';
    // A preset's details are the preset's, whatever the file says beside it (kept so in memory; the
    // file is written the next time the player changes a setting).
    Settings& s = store_.settings();
    if (s.graphics != GraphicsPreset::custom) follow_graphics(s, GraphicsPreset::custom, graphics_detail(s));
    graphics_was_ = s.graphics;
    graphics_had_ = graphics_detail(s);
}

void PlayerControls::keep_graphics(GraphicsPreset picked, Resolution picked_resolution) {
    Settings& s = store_.settings();
    bool changed = false;
    if (picked != GraphicsPreset::automatic && s.graphics == GraphicsPreset::automatic) {
        s.graphics = picked;
        changed = true;
    }
    if (picked_resolution != Resolution::automatic && s.resolution == Resolution::automatic) {
        s.resolution = picked_resolution;
        changed = true;
    }
    changed = follow_graphics(s, graphics_was_, graphics_had_) || changed;
    if (changed) store_.changed();
    graphics_was_ = s.graphics;
    graphics_had_ = graphics_detail(s);
}

// Failing to start the pads is reported but not fatal, so the caller gets no status back.
void PlayerControls::init() {
    std::string error;
    if (!pads_.init(error)) err_ << "commando play: " << error << "; keyboard and mouse only.\n";
}

bool PlayerControls::event(const SDL_Event& e, bool captured) {
    if (screen_.event(e)) return true;
    bool released = false;
    if (pads_.handle(e, released)) {
        if (released) mapper_.handle(InputEvent{InputEvent::Kind::pad_removed});
        return true;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && button_shown_ && !captured) {
        const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
        if (x >= button_x_ && y >= button_y_ && x < button_x_ + button_w_ && y < button_y_ + button_h_) {
            screen_.show();
            clicked_ = true;
            return true;
        }
    }
    if (!captured && (e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN)) {
        // The pointer is in use: the keys' focus mark steps aside, and a free pointer does not look.
        if (menu_up_) focus_.pointer_moved();
        if (e.type == SDL_MOUSEMOTION) return false;
    }
    InputEvent events[2];
    const int n = input_events(e, events);
    for (int i = 0; i < n; ++i)
        mapper_.handle(events[i]);
    return false;
}

void PlayerControls::next_input(const view::SceneView& v, float dt, view::PlayerInput& in) {
    const StepControls c = mapper_.step(dt);
    last_ = c;
    fresh_ = true;
    menu_up_ = menu_live(v);
    if (c.was_pressed(Action::settings)) {
        if (screen_.open()) {
            screen_.close();
            clicked_ = true;
        } else if (menu_up_) {
            screen_.show();
            clicked_ = true;
        }
    }
    const bool in_play =
        v.camera.present && v.player.present && !v.player.dead && !menu_up_ && !screen_.open();
    aim_.step(mapper_.held(Action::aim), v.player.sniper, in_play, dt);
    if (screen_.open()) {
        in = view::PlayerInput{};
        return;
    }
    const view::ObjHandle click = in.press;
    const std::uint16_t ads = in.buttons & (view::buttons::CloseAd | view::buttons::SkipAd);
    // Aimed, the look slows with the zoom; the aim ray itself is the camera's forward as ever.
    StepControls looked = c;
    const Settings& s = store_.settings();
    const float k = aim_.look_scale(s.field_of_view, s.zoom_sensitivity);
    looked.yaw *= k;
    looked.pitch *= k;
    in = player_input(v, looked, focus_);
    if (click.slot != UINT32_MAX) in.press = click;
    in.buttons |= ads;
}

// Gives the first player actor's position, or 0 0 when the scene has none, and "-" when no widget
// is marked.
std::string PlayerControls::report(const view::SceneView& v) const {
    float x = 0, z = 0;
    for (const view::Actor& a : v.actors)
        if (a.kind == view::Kind::Player) {
            x = a.position.x;
            z = a.position.z;
            break;
        }
    const view::Widget* f = focus_.marked(v);
    char line[256];
    std::snprintf(line, sizeof line, "input: scene %d player %.2f %.2f yaw %.1f shots %d focus %s",
                  v.scene_index, static_cast<double>(x), static_cast<double>(z),
                  static_cast<double>(v.camera.yaw), v.player.shots_fired, f ? f->name.c_str() : "-");
    return line;
}

// Dead enemies and inactive props are listed too, told apart by their flag. Each later line begins
// with its newline, so the text ends without one, and snprintf cuts an overlong line at 255
// characters.
std::string PlayerControls::report_scene(const view::SceneView& v) const {
    std::string out;
    char line[256];
    const view::Camera& c = v.camera;
    std::snprintf(line, sizeof line, "input: eye %.2f %.2f %.2f yaw %.1f pitch %.1f hp %.1f",
                  static_cast<double>(c.eye.x), static_cast<double>(c.eye.y), static_cast<double>(c.eye.z),
                  static_cast<double>(c.yaw), static_cast<double>(c.pitch),
                  static_cast<double>(v.player.hit_points));
    out += line;
    for (const view::Actor& a : v.actors) {
        if (a.kind != view::Kind::Enemy) continue;
        std::snprintf(line, sizeof line, "\ninput: enemy %s %.2f %.2f hp %.1f alive %d", a.name.c_str(),
                      static_cast<double>(a.position.x), static_cast<double>(a.position.z),
                      static_cast<double>(a.hit_points), a.alive ? 1 : 0);
        out += line;
    }
    for (const view::Prop& p : v.props) {
        std::snprintf(line, sizeof line, "\ninput: prop %s %.2f %.2f active %d", p.name.c_str(),
                      static_cast<double>(p.position.x), static_cast<double>(p.position.z), p.active ? 1 : 0);
        out += line;
    }
    return out;
}

void PlayerControls::after_step(const view::SceneView& v, float dt) {
    captions_.step(v, dt);
}

SoundLevels PlayerControls::sound_levels() const {
    const Settings& s = store_.settings();
    const float master = static_cast<float>(s.master_volume) / 100.0f;
    return {master * static_cast<float>(s.effects_volume) / 100.0f,
            master * static_cast<float>(s.interface_volume) / 100.0f,
            master * static_cast<float>(s.music_volume) / 100.0f};
}

namespace {
// Names what opens the screen as bound now, so a rebinding shows at once.
void settings_label(const Settings& s, char (&label)[96]) {
    // Stays empty when the action has no shortcut to show, and the label then goes without
    // brackets.
    char keys[64];
    shortcut_text(s.bindings, Action::settings, keys, sizeof keys);
    if (keys[0])
        std::snprintf(label, sizeof label, "Settings  [%s]", keys);
    else
        std::snprintf(label, sizeof label, "Settings");
}
}  // namespace

namespace {
// The interface scale over the window's size against the 1280 x 720 things are laid out for, as the
// captions and the focus mark are scaled, so the button reads alike in any window. It grows to half as
// large again at most: larger, it would reach the bottom row of the game's own buttons, which cannot
// shrink below their size at 100 %.
float button_scale(const Settings& s, float width, float height) {
    return std::min(static_cast<float>(s.interface_scale) / 100.0f, 1.5f) *
           std::clamp(std::min(width / 1280.0f, height / 720.0f), 0.5f, 3.0f);
}
}  // namespace

// Shares its label and scale with draw(), so the box fits the text drawn in it. At scale 1 in 1280
// x 720, a label 100 wide and 20 high gives a box of 120 x 30 at (580, 678), 12 above the bottom
// edge.
Area settings_button_area(const Settings& s, float width, float height) {
    const float scale = button_scale(s, width, height);
    const float size = 20 * scale, pad = 10 * scale;
    ImFont* font = ImGui::GetFont();
    // ImGui has no current font until a frame has begun, so the first loaded one measures instead;
    // with none at all the area is empty.
    if (!font && ImGui::GetIO().Fonts->Fonts.Size > 0) font = ImGui::GetIO().Fonts->Fonts[0];
    if (!font) return {};
    char label[96];
    settings_label(s, label);
    const ImVec2 t = font->CalcTextSizeA(size, 1e9f, 0, label);
    const float w = t.x + 2 * pad, h = t.y + pad;
    return {(width - w) / 2, height - h - 12 * scale, w, h};
}

bool settings_button_shown(const view::SceneView& v) {
    return menu_live(v) && !v.ads.interstitial && !v.ads.rewarded;
}

void PlayerControls::draw(SDL_Window* window, const view::SceneView& v, const Screens& screens, float width,
                          float height) {
    const Settings& s = store_.settings();
    const float scale = button_scale(s, width, height);
    // A full-screen ad covers everything the front end draws too; the settings screen stays on top.
    const bool covered = v.ads.interstitial || v.ads.rewarded;
    if (!screen_.open() && !covered)
        if (const view::Widget* w = focus_.marked(v)) {
            const Area a = screens.area(*w, width, height);
            draw_focus_mark(a.x, a.y, a.w, a.h, s);
        }
    button_shown_ = settings_button_shown(v) && !screen_.open();
    if (button_shown_) {
        // Bottom centre, clear of the game's own buttons.
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        char label[96];
        settings_label(s, label);
        const float size = 20 * scale, pad = 10 * scale;
        const Area b = settings_button_area(s, width, height);
        button_w_ = b.w;
        button_h_ = b.h;
        button_x_ = b.x;
        button_y_ = b.y;
        const Rgba back = colour(s.palette, Role::hud_panel), text = colour(s.palette, Role::hud_text);
        dl->AddRectFilled(ImVec2(button_x_, button_y_), ImVec2(button_x_ + button_w_, button_y_ + button_h_),
                          IM_COL32(back.r, back.g, back.b, 200), 6 * scale);
        dl->AddRect(ImVec2(button_x_, button_y_), ImVec2(button_x_ + button_w_, button_y_ + button_h_),
                    IM_COL32(text.r, text.g, text.b, 160), 6 * scale, 0, 1.5f * scale);
        dl->AddText(ImGui::GetFont(), size, ImVec2(button_x_ + pad, button_y_ + pad / 2),
                    IM_COL32(text.r, text.g, text.b, text.a), label);
    }
    // The sniper gun in hand and never looked through yet in this mission: how to, at the top in the
    // middle (the target stands far off, hardly seen without the scope). Low in the middle it would
    // cover the direction arrow and the captions, and at a large interface scale the ammunition's box.
    if (v.scene_changed) scoped_once_ = false;
    scoped_once_ = scoped_once_ || aim_.scoped();
    if (!covered && !scoped_once_ && v.player.present && v.player.sniper && !v.player.dead &&
        !screen_.open() && !Screens::panel_up(v)) {
        char keys[64], hint[128];
        shortcut_text(s.bindings, Action::aim, keys, sizeof keys);
        std::snprintf(hint, sizeof hint,
                      keys[0] ? "Hold %s to look through the scope" : "Aim to look through the scope", keys);
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        float size = 22 * scale;
        const float pad = 8 * scale;
        std::array<Area, 64> hud{};
        const std::size_t n = screens.hud_areas(v, width, height, hud);
        // Between the pause button and the minimap at the right and as far from the left edge (a
        // narrow window, grown: smaller type rather than under the minimap in the middle of the view)...
        // (What sits inside a box across the middle, its figures, is that box's.)
        const auto across_middle = [&](const Area& a) {
            for (std::size_t j = 0; j < n; ++j)
                if (const Area& b = hud[j]; b.x < width / 2 && width / 2 < b.x + b.w && b.x <= a.x &&
                                            a.x + a.w <= b.x + b.w && b.y <= a.y && a.y + a.h <= b.y + b.h)
                    return true;
            return false;
        };
        float room = width;
        for (std::size_t i = 0; i < n; ++i)
            if (const Area& a = hud[i]; a.y < height / 2 && a.x > width / 2 && !across_middle(a))
                room = std::min(room, 2 * (a.x - 10 * scale) - width);
        ImVec2 ts = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, hint);
        if (ts.x + 2 * pad > room && room > 0) {
            size *= std::max(0.6f, (room - 2 * pad) / ts.x);
            ts = ImGui::GetFont()->CalcTextSizeA(size, FLT_MAX, 0, hint);
        }
        // ...and under what the HUD and the banners hold across the top there.
        const float left = (width - ts.x) / 2 - pad, right = left + ts.x + 2 * pad;
        float top = 12 * scale;
        for (std::size_t i = 0; i < n; ++i)
            if (const Area& a = hud[i]; a.y < height / 2 && a.x < right && left < a.x + a.w)
                top = std::max(top, a.y + a.h + 10 * scale);
        const ImVec2 at((width - ts.x) / 2, top + pad / 2);
        const Rgba back = colour(s.palette, Role::hud_panel), text = colour(s.palette, Role::hud_text);
        dl->AddRectFilled(ImVec2(at.x - pad, at.y - pad / 2),
                          ImVec2(at.x + ts.x + pad, at.y + ts.y + pad / 2),
                          IM_COL32(back.r, back.g, back.b, 190), 6 * scale);
        dl->AddText(ImGui::GetFont(), size, at, IM_COL32(text.r, text.g, text.b, text.a), hint);
    }
    if (!covered) {
        // Captions keep clear of what can be pressed.
        std::array<Area, 48> avoid{};
        std::size_t n = 0;
        if (button_shown_) avoid[n++] = {button_x_, button_y_, button_w_, button_h_};
        for (const view::Widget& w : v.widgets)
            if (n < avoid.size() && w.active && w.interactable && w.has_rect &&
                (w.kind == view::WidgetKind::Button || w.kind == view::WidgetKind::Toggle))
                avoid[n++] = screens.area(w, width, height);
        draw_captions(captions_, s, width, height, std::span<const Area>(avoid.data(), n));
    }
    screen_.draw(window, width, height);
    // A control of the settings screen taken hold of (a button, a box, a slider) clicks.
    const bool held = screen_.open() && ImGui::IsAnyItemActive();
    if (held && !ui_held_) clicked_ = true;
    ui_held_ = held;
}

}  // namespace commando::desktop
