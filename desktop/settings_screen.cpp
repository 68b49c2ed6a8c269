#include "desktop/settings_screen.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "desktop/controller.h"

namespace commando::desktop {

namespace {

ImU32 im(Rgba c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}
ImVec4 im4(Rgba c) {
    return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
float scale_of(const Settings& s) {
    return static_cast<float>(s.interface_scale) / 100.0f;
}

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

template <class E, std::size_t N>
bool choice(const char* label, E& value, const std::array<std::string_view, N>& names) {
    bool changed = false;
    const std::string current(names[static_cast<std::size_t>(value)]);
    if (ImGui::BeginCombo(label, current.c_str())) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::string name(names[i]);
            const bool selected = static_cast<std::size_t>(value) == i;
            if (ImGui::Selectable(name.c_str(), selected)) {
                changed = !selected;
                value = static_cast<E>(i);
            }
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    return changed;
}

void heading(const char* text) {
    ImGui::Spacing();
    ImGui::TextUnformatted(text);
    ImGui::Separator();
}

}  // namespace

void SettingsScreen::show() {
    open_ = true;
    just_opened_ = true;
    capture_action_ = -1;
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
}

void SettingsScreen::close() {
    if (!open_) return;
    open_ = false;
    capture_action_ = -1;
    if (display_dirty_) saved(true);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
    io.MouseDown[0] = false;
}

void SettingsScreen::saved(bool discrete) {
    if (discrete) store_.changed();
}

bool SettingsScreen::event(const SDL_Event& e) {
    if (!open_) return false;
    if (capture_action_ >= 0) {
        Input in{};
        switch (e.type) {
            case SDL_KEYDOWN:
                if (e.key.repeat) return true;
                if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                    capture_action_ = -1;
                    return true;
                }
                if (e.key.keysym.scancode != SDL_SCANCODE_DELETE)
                    in = key_input(static_cast<std::uint16_t>(e.key.keysym.scancode));
                break;
            case SDL_MOUSEBUTTONDOWN:
                in = mouse_input(e.button.button);
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.y == 0) return true;
                in = mouse_input((e.wheel.y > 0) != (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                                     ? mouse::wheel_up
                                     : mouse::wheel_down);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                in = pad_button_input(e.cbutton.button);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                const float v = static_cast<float>(e.caxis.value) / 32767.0f;
                if (std::abs(v) < 0.6f) return true;
                in = pad::axis(e.caxis.axis, v > 0);
                break;
            }
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONUP:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_MOUSEMOTION:
                return true;
            default:
                return false;
        }
        // Only inputs the file can name are taken; Delete clears the slot.
        if (in && input_name(in).empty()) return true;
        store_.settings().bindings.bind(static_cast<Action>(capture_action_), capture_slot_, in);
        capture_action_ = -1;
        saved(true);
        return true;
    }
    switch (e.type) {
        case SDL_MOUSEMOTION:
            mouse_x_ = static_cast<float>(e.motion.x);
            mouse_y_ = static_cast<float>(e.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouse_x_ = static_cast<float>(e.button.x);
            mouse_y_ = static_cast<float>(e.button.y);
            if (e.button.button == SDL_BUTTON_LEFT) mouse_down_ = e.type == SDL_MOUSEBUTTONDOWN;
            return true;
        case SDL_MOUSEWHEEL:
            wheel_ += static_cast<float>(e.wheel.y);
            return true;
        default:
            return false;
    }
}

void SettingsScreen::before_frame(const InputMapper& held, const StepControls* presses) {
    if (!open_) return;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mouse_x_, mouse_y_);
    io.MouseDown[0] = mouse_down_;
    io.MouseWheel = wheel_;
    wheel_ = 0;
    const auto nav = [&](ImGuiNavInput n, Action a) {
        io.NavInputs[n] = held.held(a) || (presses && presses->was_pressed(a)) ? 1.0f : 0.0f;
    };
    nav(ImGuiNavInput_DpadUp, Action::menu_up);
    nav(ImGuiNavInput_DpadDown, Action::menu_down);
    nav(ImGuiNavInput_DpadLeft, Action::menu_left);
    nav(ImGuiNavInput_DpadRight, Action::menu_right);
    nav(ImGuiNavInput_Activate, Action::menu_confirm);
    nav(ImGuiNavInput_Cancel, Action::menu_cancel);
    // A press of cancel (not a key still held from opening the screen) closes it in draw().
    cancel_ = presses && presses->was_pressed(Action::menu_cancel) && !just_opened_;
}

void SettingsScreen::apply_display(SDL_Window* window) {
    if (!window) return;
    const Settings& s = store_.settings();
    SDL_SetWindowFullscreen(window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!s.fullscreen) SDL_SetWindowSize(window, s.window_width, s.window_height);
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
}

void SettingsScreen::bindings() {
    Settings& s = store_.settings();
    const auto found = conflicts(s.bindings);
    const Rgba warn = colour(s.palette, Role::health_danger);
    if (ImGui::BeginTable("bindings", kMaxInputsPerAction + 1, ImGuiTableFlags_SizingStretchSame)) {
        for (int a = 0; a < kActionCount; ++a) {
            const auto action = static_cast<Action>(a);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const std::string label(action_label(action));
            ImGui::TextUnformatted(label.c_str());
            for (int slot = 0; slot < kMaxInputsPerAction; ++slot) {
                ImGui::TableNextColumn();
                const Input in = s.bindings.inputs[a][slot];
                bool clash = false;
                for (const Conflict& c : found)
                    clash = clash || (c.input == in && (c.first == action || c.second == action));
                std::string text;
                if (capture_action_ == a && capture_slot_ == slot)
                    text = "press...";
                else if (!in)
                    text = "-";
                else
                    text = (clash ? "! " : "") + input_label(in);
                text += "##" + std::to_string(a) + "_" + std::to_string(slot);
                if (clash) ImGui::PushStyleColor(ImGuiCol_Text, im4(warn));
                if (ImGui::Button(text.c_str(), ImVec2(-1, 0))) {
                    capture_action_ = a;
                    capture_slot_ = slot;
                }
                if (clash) ImGui::PopStyleColor();
            }
        }
        ImGui::EndTable();
    }
    if (capture_action_ >= 0)
        ImGui::TextWrapped(
            "Press a key, mouse button or controller button for %s; Delete clears it, Escape keeps it.",
            std::string(action_label(static_cast<Action>(capture_action_))).c_str());
    for (const Conflict& c : found) {
        ImGui::PushStyleColor(ImGuiCol_Text, im4(warn));
        ImGui::TextWrapped("! Conflict: %s is bound to both %s and %s", input_label(c.input).c_str(),
                           std::string(action_label(c.first)).c_str(),
                           std::string(action_label(c.second)).c_str());
        ImGui::PopStyleColor();
    }
    if (ImGui::Button("Restore default bindings")) {
        s.bindings = Keymap::defaults();
        saved(true);
    }
}

void SettingsScreen::draw(SDL_Window* window, float width, float height) {
    if (!open_) return;
    Settings& s = store_.settings();
    const float scale = scale_of(s);
    ImGui::SetNextWindowPos(ImVec2(width / 2, height / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(std::min(width * 0.94f, 820 * scale), height * 0.9f), ImGuiCond_Always);
    if (just_opened_) ImGui::SetNextWindowFocus();
    const Rgba focus = colour(s.palette, Role::focus);
    ImGui::PushStyleColor(ImGuiCol_NavHighlight, im4(focus));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::Begin("Settings", nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(scale);

    ImGui::PushStyleColor(ImGuiCol_Text, im4(colour(s.palette, Role::health_low)));
    for (const std::string& m : store_.messages())
        ImGui::TextWrapped("%s", m.c_str());
    ImGui::PopStyleColor();

    // Sliders apply while dragged and are saved when let go; the rest are saved at once.
    const auto slid = [&](bool changed) {
        if (ImGui::IsItemDeactivatedAfterEdit() || (changed && !ImGui::IsItemActive())) saved(true);
    };
    bool display = false;

    heading("Controls");
    if (ImGui::Button("Close")) close();
    if (just_opened_) {
        ImGui::SetItemDefaultFocus();
        just_opened_ = false;
    }
    slid(ImGui::SliderFloat("Mouse sensitivity", &s.mouse_sensitivity, 0.05f, 10.0f, "%.2f",
                            ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp));
    if (ImGui::Checkbox("Invert look", &s.invert_look)) saved(true);
    if (choice("Fire", s.fire_mode, std::array<std::string_view, 2>{"hold", "toggle"})) saved(true);
    if (choice("Sprint", s.sprint_mode, std::array<std::string_view, 2>{"hold", "toggle"})) saved(true);

    heading("Controller");
    slid(ImGui::SliderFloat("Look sensitivity", &s.look_sensitivity, 0.05f, 10.0f, "%.2f",
                            ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp));
    slid(ImGui::SliderFloat("Dead zone", &s.dead_zone, 0.0f, 0.9f, "%.2f", ImGuiSliderFlags_AlwaysClamp));
    if (choice("Response curve", s.response_curve,
               std::array<std::string_view, 3>{"linear", "quadratic", "cubic"}))
        saved(true);

    heading("Display");
    display |= ImGui::Checkbox("Fullscreen", &s.fullscreen);
    char size[32];
    std::snprintf(size, sizeof size, "%d x %d", s.window_width, s.window_height);
    if (ImGui::BeginCombo("Window size", size)) {
        for (const Size& z : kSizes) {
            std::snprintf(size, sizeof size, "%d x %d", z.w, z.h);
            const bool selected = z.w == s.window_width && z.h == s.window_height;
            if (ImGui::Selectable(size, selected) && !selected) {
                s.window_width = z.w;
                s.window_height = z.h;
                display = true;
            }
        }
        ImGui::EndCombo();
    }
    display |= ImGui::Checkbox("Vertical sync", &s.vsync);
    slid(ImGui::SliderFloat("Field of view", &s.field_of_view, 50.0f, 110.0f, "%.0f degrees",
                            ImGuiSliderFlags_AlwaysClamp));

    heading("Sound");
    slid(ImGui::SliderInt("Master volume", &s.master_volume, 0, 100, "%d %%", ImGuiSliderFlags_AlwaysClamp));
    slid(
        ImGui::SliderInt("Effects volume", &s.effects_volume, 0, 100, "%d %%", ImGuiSliderFlags_AlwaysClamp));
    slid(ImGui::SliderInt("Interface volume", &s.interface_volume, 0, 100, "%d %%",
                          ImGuiSliderFlags_AlwaysClamp));

    heading("Interface and accessibility");
    // The scale changes the screen under the pointer: it is taken when the slider is let go.
    int scale_pct = s.interface_scale;
    ImGui::SliderInt("Interface scale", &scale_pct, 100, 200, "%d %%", ImGuiSliderFlags_AlwaysClamp);
    if (ImGui::IsItemDeactivatedAfterEdit() || (scale_pct != s.interface_scale && !ImGui::IsItemActive())) {
        s.interface_scale = scale_pct;
        saved(true);
    }
    if (choice("Colour palette", s.palette, std::array<std::string_view, 2>{"default", "colour-blind safe"}))
        saved(true);
    if (ImGui::Checkbox("Captions for sounds", &s.captions)) saved(true);
    if (choice("Crosshair", s.crosshair, std::array<std::string_view, 4>{"cross", "dot", "circle", "none"}))
        saved(true);
    if (ImGui::Checkbox("Reduce flashes", &s.reduce_flashes)) saved(true);
    if (ImGui::Checkbox("Reduce camera shake", &s.reduce_shake)) saved(true);

    heading("Bindings");
    bindings();

    ImGui::Spacing();
    if (ImGui::Button("Restore all defaults")) {
        const bool fullscreen = s.fullscreen;
        const int w = s.window_width, h = s.window_height;
        const bool vsync = s.vsync;
        s = Settings{};
        display =
            fullscreen != s.fullscreen || w != s.window_width || h != s.window_height || vsync != s.vsync;
        saved(true);
    }
    ImGui::SameLine();
    if (ImGui::Button("Close##bottom")) close();
    if (!store_.path().empty())
        ImGui::TextDisabled("Saved in %s", store_.path().c_str());
    else
        ImGui::TextDisabled("Not saved: no settings folder");
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();

    if (display) {
        apply_display(window);
        saved(true);
    }
    // Cancel closes the screen unless a list is open or a binding is awaited.
    if (cancel_ && capture_action_ < 0 && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) close();
    cancel_ = false;
}

void draw_captions(const Captions& captions, const Settings& s, float width, float height) {
    if (!s.captions || captions.shown().empty()) return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float scale = scale_of(s);
    const float size = 24.0f * scale, pad = 8.0f * scale;
    float y = height * 0.78f;
    char buf[64];
    for (const Caption& c : captions.shown()) {
        const std::size_t n = format_caption(c, buf);
        const ImVec2 t = font->CalcTextSizeA(size, 1e9f, 0, buf, buf + n);
        const float x = (width - t.x) / 2;
        dl->AddRectFilled(ImVec2(x - pad, y - pad / 2), ImVec2(x + t.x + pad, y + t.y + pad / 2),
                          im(colour(s.palette, Role::caption_back)), 4 * scale);
        dl->AddText(font, size, ImVec2(x, y), im(colour(s.palette, Role::caption_text)), buf, buf + n);
        y += t.y + pad * 1.5f;
    }
}

void draw_crosshair(const Settings& s, bool on_target, float width, float height) {
    if (s.crosshair == Crosshair::none) return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float scale = scale_of(s), cx = width / 2, cy = height / 2, t = 2 * scale, r = 10 * scale;
    const ImU32 c = im(colour(s.palette, on_target ? Role::crosshair_on_target : Role::crosshair));
    switch (s.crosshair) {
        case Crosshair::cross:
            dl->AddLine(ImVec2(cx - r, cy), ImVec2(cx - r * 0.3f, cy), c, t);
            dl->AddLine(ImVec2(cx + r * 0.3f, cy), ImVec2(cx + r, cy), c, t);
            dl->AddLine(ImVec2(cx, cy - r), ImVec2(cx, cy - r * 0.3f), c, t);
            dl->AddLine(ImVec2(cx, cy + r * 0.3f), ImVec2(cx, cy + r), c, t);
            break;
        case Crosshair::dot:
            dl->AddCircleFilled(ImVec2(cx, cy), 3 * scale, c);
            break;
        case Crosshair::circle:
            dl->AddCircle(ImVec2(cx, cy), r * 0.8f, c, 24, t);
            break;
        case Crosshair::none:
            break;
    }
    if (on_target) dl->AddCircle(ImVec2(cx, cy), r * 1.6f, c, 24, t);
}

void draw_marker(ImDrawList* dl, MarkerShape shape, float x, float y, float r, Rgba c) {
    const ImU32 fill = im(c), edge = IM_COL32(0, 0, 0, 200);
    const float t = std::max(1.0f, r * 0.3f);
    switch (shape) {
        case MarkerShape::circle:
            dl->AddCircleFilled(ImVec2(x, y), r, fill, 12);
            dl->AddCircle(ImVec2(x, y), r, edge, 12, 1);
            break;
        case MarkerShape::triangle: {
            const ImVec2 a(x, y - r), b(x - r, y + r * 0.8f), d(x + r, y + r * 0.8f);
            dl->AddTriangleFilled(a, b, d, fill);
            dl->AddTriangle(a, b, d, edge, 1);
            break;
        }
        case MarkerShape::square:
            dl->AddRectFilled(ImVec2(x - r * 0.8f, y - r * 0.8f), ImVec2(x + r * 0.8f, y + r * 0.8f), fill);
            dl->AddRect(ImVec2(x - r * 0.8f, y - r * 0.8f), ImVec2(x + r * 0.8f, y + r * 0.8f), edge);
            break;
        case MarkerShape::diamond: {
            const ImVec2 p[4] = {ImVec2(x, y - r), ImVec2(x + r, y), ImVec2(x, y + r), ImVec2(x - r, y)};
            dl->AddConvexPolyFilled(p, 4, fill);
            dl->AddPolyline(p, 4, edge, ImDrawFlags_Closed, 1);
            break;
        }
        case MarkerShape::cross:
            dl->AddLine(ImVec2(x - r, y - r), ImVec2(x + r, y + r), fill, t * 1.5f);
            dl->AddLine(ImVec2(x - r, y + r), ImVec2(x + r, y - r), fill, t * 1.5f);
            break;
        case MarkerShape::star: {
            ImVec2 p[10];
            for (int i = 0; i < 10; ++i) {
                const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f,
                            k = i % 2 ? r * 0.45f : r * 1.15f;
                p[i] = ImVec2(x + std::cos(a) * k, y + std::sin(a) * k);
            }
            // A star is not convex: a fan of triangles from its centre.
            for (int i = 0; i < 10; ++i)
                dl->AddTriangleFilled(ImVec2(x, y), p[i], p[(i + 1) % 10], fill);
            dl->AddPolyline(p, 10, edge, ImDrawFlags_Closed, 1);
            break;
        }
    }
}

void draw_focus_mark(float x, float y, float w, float h, const Settings& s) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float scale = scale_of(s), t = 3 * scale, g = 4 * scale, tick = std::min(w, h) * 0.3f;
    const ImU32 c = im(colour(s.palette, Role::focus));
    const ImVec2 a(x - g, y - g), b(x + w + g, y + h + g);
    dl->AddRect(a, b, c, 6 * scale, 0, t);
    // Corner ticks outside the ring: the mark is a shape, not only a colour.
    const float o = g + 2 * t;
    dl->AddLine(ImVec2(x - o, y - o), ImVec2(x - o + tick, y - o), c, t);
    dl->AddLine(ImVec2(x - o, y - o), ImVec2(x - o, y - o + tick), c, t);
    dl->AddLine(ImVec2(x + w + o, y + h + o), ImVec2(x + w + o - tick, y + h + o), c, t);
    dl->AddLine(ImVec2(x + w + o, y + h + o), ImVec2(x + w + o, y + h + o - tick), c, t);
}

}  // namespace commando::desktop
