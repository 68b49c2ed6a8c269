/*
 * Runs the settings screen on Dear ImGui and draws captions, the crosshair, markers and a focus
 * frame with the same colour helpers. While the screen is open, event() gathers mouse state or
 * takes the input for a waiting binding, before_frame() turns that state and the menu actions into
 * ImGui input, and draw() builds the window from the setting tables and edits the store's settings
 * in place. A frame needs them in that order, with before_frame() ahead of ImGui's own frame
 * start. They share capture_action_: at zero or above, the next input belongs to a binding and
 * menu navigation is off.
 */
#include "desktop/settings_screen.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

#include "desktop/controller.h"

namespace commando::desktop {

namespace {

// Packed bytes for draw list calls; im4() gives the same colour as floats from 0 to 1 for
// PushStyleColor.
ImU32 im(Rgba c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}
ImVec4 im4(Rgba c) {
    return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}
float scale_of(const Settings& s) {
    return static_cast<float>(s.interface_scale) / 100.0f;
}
// The interface scale over the size things are laid out for (1280 x 720), so they read alike in any
// window.
float scale_of(const Settings& s, float width, float height) {
    // The tighter axis decides, so nothing laid out for 1280 x 720 outgrows the window: 1920 x
    // 1080 gives 1.5, but 1280 x 1080 gives 1. The clamp holds the window's part only; the
    // player's interface scale multiplies it afterwards and can take the product outside 0.5 to 3.
    return scale_of(s) * std::clamp(std::min(width / 1280.0f, height / 720.0f), 0.5f, 3.0f);
}

struct Size {
    int w, h;
};
// The sizes offered by the window size row, which compares them with the window's present size to
// mark one as selected.
constexpr Size kSizes[] = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

// Left and right change the focused slider or list by a step at once: ImGui alone changes a slider only
// once it has been activated, which a player with a controller would not guess. `ratio`: the step
// multiplies (a sensitivity), else it adds.
bool nudge(int dir, float& v, float lo, float hi, float step, bool ratio) {
    // The focus test reads ImGui's last item, so this has to be called straight after the slider
    // it belongs to. An active slider is left alone because ImGui moves it by itself then, and one
    // press would count twice.
    if (dir == 0 || !ImGui::IsItemFocused() || ImGui::IsItemActive()) return false;
    const float was = v;
    // Rounded to hundredths so that steps there and back meet again. With a ratio step of 0.1,
    // left from 1.00 gives 0.909, kept as 0.91, and right from there gives 1.001, kept as 1.00.
    float next =
        std::round((ratio ? v * std::pow(1 + step, static_cast<float>(dir)) : v + step * dir) * 100) / 100;
    // A small ratio step can round back to where it began: 0.05 with a step of 0.05 gives 0.0525,
    // which rounds to 0.05. Moving by one hundredth instead keeps the slider from sticking.
    if (next == was) next = was + 0.01f * static_cast<float>(dir);
    v = std::clamp(next, lo, hi);
    // Compared after the clamp, so a push against either end reports no change and causes no save.
    return v != was;
}
// The whole number form needs no rounding or ratio; the same rules on focus, active items and the
// ends apply.
bool nudge(int dir, int& v, int lo, int hi, int step) {
    if (dir == 0 || !ImGui::IsItemFocused() || ImGui::IsItemActive()) return false;
    const int was = v;
    v = std::clamp(v + step * dir, lo, hi);
    return v != was;
}

// A closed list of `names`; `value` the index chosen.
bool choice(const char* label, int& value, std::span<const std::string_view> names, int dir) {
    // The list must have at least one name and `value` must be a valid index, since the name is
    // looked up before anything is checked.
    const int n = static_cast<int>(names.size());
    bool changed = false;
    // The names are table constants, each ending where the text does.
    const bool open = ImGui::BeginCombo(label, names[static_cast<std::size_t>(value)].data());
    if (!open && dir != 0 && ImGui::IsItemFocused()) {
        // Left and right step through a closed list, wrapping.
        value = (value + n + dir) % n;
        return true;
    }
    if (open) {
        for (int i = 0; i < n; ++i) {
            const bool selected = value == i;
            if (ImGui::Selectable(names[static_cast<std::size_t>(i)].data(), selected)) {
                // Picking the entry already chosen closes the list without counting as a change,
                // so the caller neither sets nor saves anything.
                changed = !selected;
                value = i;
            }
            if (selected) ImGui::SetItemDefaultFocus();
        }
        // EndCombo() may be called only when BeginCombo() returned true, hence its place inside
        // this branch.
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

// Starts from a clean state: no binding waiting, and nothing remembered from an earlier opening
// that would make draw() ignore a cancel. ImGui reads NavInputs only while both gamepad flags are
// set, so they are raised here for keyboard menu actions as well as for a controller, and close()
// lowers them again.
void SettingsScreen::show() {
    open_ = true;
    // Stays set until draw() has built the first frame. It gives the window and its Close button
    // the focus and keeps the press that opened the screen from cancelling it.
    just_opened_ = true;
    popup_was_open_ = item_was_active_ = false;
    stop_capture();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
}

// May be called from inside draw() and more than once; a second call does nothing.
void SettingsScreen::close() {
    if (!open_) return;
    open_ = false;
    stop_capture();
    // A step by left or right may still be waiting for the key to be let go. This is its last
    // chance to be saved, as draw() does nothing once the screen is closed.
    if (unsaved_) saved(true);
    unsaved_ = false;
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags &= ~ImGuiBackendFlags_HasGamepad;
    // before_frame() no longer feeds the mouse after this, so a button still down would stay down
    // for ImGui.
    io.MouseDown[0] = false;
}

// The new value is already in store_.settings() by now, because the rows edit it through a
// reference; this only tells the store about it.
void SettingsScreen::saved(bool discrete) {
    if (discrete) store_.changed();
}

// Returns true when the event is used up here. False lets the caller pass it on, which is how keys
// and controller buttons reach the screen as menu actions in before_frame().
bool SettingsScreen::event(const SDL_Event& e) {
    if (!open_) return false;
    // A binding waits. A press taken here does not touch mouse_down_ or wheel_, so the click or
    // scroll that gets bound does not also work a widget behind the prompt.
    if (capture_action_ >= 0) {
        // Left empty, it clears the slot when bound; that is what Delete does below.
        Input in{};
        switch (e.type) {
            case SDL_KEYDOWN:
                // The key that started the wait may still be held, and its repeats would otherwise
                // bind it at once.
                if (e.key.repeat) return true;
                // Delete clears the slot; every other key, Escape too, is bound.
                if (e.key.keysym.scancode != SDL_SCANCODE_DELETE)
                    in = key_input(static_cast<std::uint16_t>(e.key.keysym.scancode));
                break;
            case SDL_MOUSEBUTTONDOWN: {
                mouse_x_ = static_cast<float>(e.button.x);
                mouse_y_ = static_cast<float>(e.button.y);
                // The rectangle is the one capture_prompt() drew last. The test comes before the
                // button is made into an input, so a left click binds the left button anywhere
                // except on Cancel.
                if (e.button.button == SDL_BUTTON_LEFT && mouse_x_ >= cancel_x0_ && mouse_x_ < cancel_x1_ &&
                    mouse_y_ >= cancel_y0_ && mouse_y_ < cancel_y1_) {
                    stop_capture();
                    return true;
                }
                in = mouse_input(e.button.button);
                break;
            }
            case SDL_MOUSEWHEEL:
                // A purely sideways scroll has no up or down to bind; it is swallowed and the wait
                // goes on.
                if (e.wheel.y == 0) return true;
                in = mouse_input((e.wheel.y > 0) != (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                                     ? mouse::wheel_up
                                     : mouse::wheel_down);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                in = pad_button_input(e.cbutton.button);
                break;
            case SDL_CONTROLLERAXISMOTION: {
                // Full deflection is about 1, so the 0.6 asked for below is a raw value of about
                // 19660. Drift and light touches do not bind an axis.
                const float v = static_cast<float>(e.caxis.value) / 32767.0f;
                // Short of a push the stick's motion goes on to the controls, so a stick let go is let go.
                if (std::abs(v) < 0.6f) return false;
                in = pad::axis(e.caxis.axis, v > 0);
                // A trigger at rest reads fully negative: that is no push.
                if (input_name(in).empty()) return false;
                break;
            }
            case SDL_MOUSEMOTION:
                mouse_x_ = static_cast<float>(e.motion.x);
                mouse_y_ = static_cast<float>(e.motion.y);
                return true;
            default:
                // Releases (and all else) go on, so the key or button that started the wait is let go.
                return false;
        }
        // Only inputs the file can name are taken.
        if (in && input_name(in).empty()) return true;
        store_.settings().bindings.bind(static_cast<Action>(capture_action_), capture_slot_, in);
        // Ends the wait after bind(), which still needs the action and slot. From the next event
        // on, input drives the menu again.
        stop_capture();
        saved(true);
        return true;
    }
    // With no binding waiting, only the mouse is kept here. It is stored rather than given to
    // ImGui at once, and before_frame() hands it over.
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
            // Several wheel events can arrive between two frames, so they are summed;
            // before_frame() uses the sum and zeroes it.
            wheel_ += static_cast<float>(e.wheel.y);
            return true;
        default:
            return false;
    }
}

// `held` tells what is down now, `presses` what went down since; `presses` may be null, and then
// holding still navigates but cancel cannot close the screen.
void SettingsScreen::before_frame(const InputMapper& held, const StepControls* presses) {
    if (!open_) return;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mouse_x_, mouse_y_);
    io.MouseDown[0] = mouse_down_;
    io.MouseWheel = wheel_;
    wheel_ = 0;
    // While a binding waits, the keys are the binding's: the focus stays where it is.
    const bool live = capture_action_ < 0;
    const auto nav = [&](ImGuiNavInput n, Action a) {
        // A press counts along with a hold, so a tap that began and ended between two frames still
        // moves the focus. All six entries are written on each call, which also releases them when
        // a wait begins.
        io.NavInputs[n] = live && (held.held(a) || (presses && presses->was_pressed(a))) ? 1.0f : 0.0f;
    };
    nav(ImGuiNavInput_DpadUp, Action::menu_up);
    nav(ImGuiNavInput_DpadDown, Action::menu_down);
    nav(ImGuiNavInput_DpadLeft, Action::menu_left);
    nav(ImGuiNavInput_DpadRight, Action::menu_right);
    nav(ImGuiNavInput_Activate, Action::menu_confirm);
    nav(ImGuiNavInput_Cancel, Action::menu_cancel);
    // A press of cancel (not a key still held from opening the screen) closes it in draw().
    cancel_ = live && presses && presses->was_pressed(Action::menu_cancel) && !just_opened_;
    // Left or right: a step at the press, then repeated while held.
    nudge_ = 0;
    const bool press_left = presses && presses->was_pressed(Action::menu_left),
               press_right = presses && presses->was_pressed(Action::menu_right);
    const bool hold_left = held.held(Action::menu_left), hold_right = held.held(Action::menu_right);
    // draw() puts off saving while this is true. It is false during a wait, so a step made just
    // before is not left unsaved.
    nudge_holding_ = live && (hold_left || hold_right);
    if (!live) {
        nudge_held_ = 0;
    } else if (press_left != press_right) {
        nudge_ = press_right ? 1 : -1;
        nudge_held_ = 0;
        nudge_next_ = kRepeatAfter;
    } else if (hold_left != hold_right) {
        // Steps then follow at kRepeatAfter, kRepeatAfter + kRepeatEvery and so on of held time.
        // The threshold moves on rather than the clock going back, so the average rate does not
        // depend on the frame rate, though one frame gives at most one step.
        nudge_held_ += io.DeltaTime;
        if (nudge_held_ >= nudge_next_) {
            nudge_ = hold_right ? 1 : -1;
            nudge_next_ += kRepeatEvery;
        }
    } else {
        nudge_held_ = 0;
    }
}

// `before` holds the display settings from the start of the frame. Without a window the settings
// keep their new values and nothing is applied.
void SettingsScreen::apply_display(SDL_Window* window, const Display& before) {
    if (!window) return;
    const Settings& s = store_.settings();
    // The mode changes first, since the size below is meant for a windowed window.
    if (s.fullscreen != before.fullscreen)
        SDL_SetWindowFullscreen(window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!s.fullscreen) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        // Checked against the window itself and not `before`, so a size chosen while fullscreen
        // takes effect on the return to windowed.
        if (w != s.window_width || h != s.window_height) {
            SDL_SetWindowSize(window, s.window_width, s.window_height);
            SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    // Only when it was changed here: a run that chose its own (a test's lockstep never waits) keeps it.
    if (s.vsync != before.vsync) SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
}

// Rebuilds the button texts, clash marks and conflict lines from the present keymap. It compares
// actions with each other, so bindings() calls it only when the keymap differs from the copy in
// labelled_.
void SettingsScreen::relabel() {
    const Keymap& km = store_.settings().bindings;
    Conflict found[kShownConflicts];
    // The count can be larger than the number of entries stored, which is why each loop over
    // `found` stops at the smaller of the two.
    conflict_count_ = find_conflicts(km, found, kShownConflicts);
    for (int a = 0; a < kActionCount; ++a)
        for (int slot = 0; slot < kMaxInputsPerAction; ++slot) {
            const Input in = km.inputs[a][slot];
            bool clash = false;
            for (std::size_t i = 0; i < std::min(conflict_count_, kShownConflicts); ++i)
                clash = clash || (found[i].input == in && (found[i].first == static_cast<Action>(a) ||
                                                           found[i].second == static_cast<Action>(a)));
            // Past the shown conflicts, ask directly: every clash is still marked.
            if (in && !clash && conflict_count_ > kShownConflicts)
                for (int b = 0; b < kActionCount && !clash; ++b)
                    clash =
                        b != a &&
                        action_context(static_cast<Action>(a)) == action_context(static_cast<Action>(b)) &&
                        km.bound(static_cast<Action>(b), in);
            clash_[a][slot] = clash;
            const std::string_view text = in ? input_text(in) : std::string_view("-");
            // ImGui shows what stands before "###" and makes the id from the rest. An input whose
            // text is W gives "W###b", or "! W###b" when it clashes, and both have the same id.
            std::snprintf(labels_[a][slot], sizeof labels_[a][slot], "%s%.*s###b", clash ? "! " : "",
                          static_cast<int>(text.size()), text.data());
        }
    for (std::size_t i = 0; i < std::min(conflict_count_, kShownConflicts); ++i) {
        const std::string_view in = input_text(found[i].input), first = action_label(found[i].first),
                               second = action_label(found[i].second);
        std::snprintf(conflict_lines_[i], sizeof conflict_lines_[i],
                      "! Conflict: %.*s is bound to both %.*s and %.*s", static_cast<int>(in.size()),
                      in.data(), static_cast<int>(first.size()), first.data(),
                      static_cast<int>(second.size()), second.data());
    }
    // Copied last, once the labels match it; the next comparison in bindings() depends on this.
    labelled_ = km;
    labels_ready_ = true;
}

void SettingsScreen::bindings() {
    Settings& s = store_.settings();
    if (!labels_ready_ || !(labelled_ == s.bindings)) relabel();
    const Rgba warn = colour(s.palette, Role::health_danger);
    if (ImGui::BeginTable("bindings", kMaxInputsPerAction + 1, ImGuiTableFlags_SizingStretchSame)) {
        for (int a = 0; a < kActionCount; ++a) {
            const std::string_view label = action_label(static_cast<Action>(a));
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(label.data(), label.data() + label.size());
            for (int slot = 0; slot < kMaxInputsPerAction; ++slot) {
                ImGui::TableNextColumn();
                const bool waiting = capture_action_ == a && capture_slot_ == slot;
                // Fixed before the button runs, because a click changes capture_action_ and the
                // push and pop of the colour must still agree.
                const bool clash = clash_[a][slot] && !waiting;
                if (clash) ImGui::PushStyleColor(ImGuiCol_Text, im4(warn));
                // The same id whatever the text ("###"), so the focus stays on a slot whose input changes.
                ImGui::PushID(a * kMaxInputsPerAction + slot);
                // The button is drawn first and the wait tested second, so all slots stay visible
                // during a wait but a click then starts no other.
                if (ImGui::Button(waiting ? "press...###b" : labels_[a][slot], ImVec2(-1, 0)) &&
                    capture_action_ < 0) {
                    capture_action_ = a;
                    capture_slot_ = slot;
                    capture_left_ = kCaptureSeconds;
                }
                ImGui::PopID();
                if (clash) ImGui::PopStyleColor();
            }
        }
        ImGui::EndTable();
    }
    for (std::size_t i = 0; i < std::min(conflict_count_, kShownConflicts); ++i) {
        ImGui::PushStyleColor(ImGuiCol_Text, im4(warn));
        ImGui::TextWrapped("%s", conflict_lines_[i]);
        ImGui::PopStyleColor();
    }
    if (conflict_count_ > kShownConflicts)
        ImGui::TextWrapped("! and %d more conflicts", static_cast<int>(conflict_count_ - kShownConflicts));
    if (ImGui::Button("Restore default bindings")) {
        s.bindings = Keymap::defaults();
        // The wait was for a slot of the old keymap; left running, it would overwrite one of the
        // defaults just restored.
        stop_capture();
        saved(true);
    }
}

void SettingsScreen::capture_prompt(float width, float height, float scale) {
    if (capture_action_ < 0) {
        // An empty rectangle: no point is both at or past 0 and below 0.
        cancel_x0_ = cancel_y0_ = cancel_x1_ = cancel_y1_ = 0;
        return;
    }
    // Over everything at the window's centre, wherever the binding's row has scrolled to. Drawn rather
    // than a widget: while it waits every key and button is the binding's, and event() takes the click
    // on Cancel itself.
    const Settings& s = store_.settings();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = 22 * scale, pad = 14 * scale;
    const std::string_view label = action_label(static_cast<Action>(capture_action_));
    char first[96], second[96];
    std::snprintf(first, sizeof first, "Press an input for %.*s", static_cast<int>(label.size()),
                  label.data());
    // Rounded up, so 2.3 s left reads as 3, and 0 is not shown because draw() ends the wait before
    // this is reached.
    std::snprintf(second, sizeof second, "Delete clears it. Cancel, or wait %d s, to keep it.",
                  static_cast<int>(std::ceil(capture_left_)));
    const ImVec2 t1 = font->CalcTextSizeA(size, 1e9f, 0, first),
                 t2 = font->CalcTextSizeA(size * 0.8f, 1e9f, 0, second),
                 t3 = font->CalcTextSizeA(size, 1e9f, 0, "Cancel");
    // The five pads are one above the first line, one between the lines, one above the Cancel box,
    // one shared by the box's inside top and bottom, and one below it. Changing a position below
    // means changing this sum too.
    const float w = std::max(t1.x, t2.x) + 2 * pad, h = t1.y + t2.y + t3.y + 5 * pad;
    const float x = (width - w) / 2, y = (height - h) / 2;
    const Rgba back = colour(s.palette, Role::hud_panel), text = colour(s.palette, Role::hud_text),
               focus = colour(s.palette, Role::focus);
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), IM_COL32(back.r, back.g, back.b, 245), 8 * scale);
    dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), im(focus), 8 * scale, 0, 2 * scale);
    dl->AddText(font, size, ImVec2(x + (w - t1.x) / 2, y + pad), im(text), first);
    dl->AddText(font, size * 0.8f, ImVec2(x + (w - t2.x) / 2, y + 2 * pad + t1.y), im(text), second);
    // Kept in window coordinates for event(), which has no layout of its own. The prompt is drawn
    // in the same draw() call that starts a wait, so the rectangle is ready before the next event.
    cancel_x0_ = x + (w - t3.x) / 2 - pad;
    cancel_x1_ = x + (w + t3.x) / 2 + pad;
    cancel_y0_ = y + 3 * pad + t1.y + t2.y;
    cancel_y1_ = cancel_y0_ + t3.y + pad;
    dl->AddRect(ImVec2(cancel_x0_, cancel_y0_), ImVec2(cancel_x1_, cancel_y1_), im(text), 6 * scale, 0,
                1.5f * scale);
    dl->AddText(font, size, ImVec2(cancel_x0_ + pad, cancel_y0_ + pad / 2), im(text), "Cancel");
}

// Draws one row and returns whether its setting changed in this frame. draw() uses the answer to
// decide whether the window has to be updated.
bool SettingsScreen::setting(SDL_Window* window, const SettingRow& row, Settings& s) {
    // Labels are table constants, each ending where the text does.
    const char* label = row.label.data();
    // Sliders apply while dragged and are saved when let go; the rest are saved at once.
    // A step by left or right is saved once they are let go, not at every repeat of a hold.
    const auto slid = [&](bool dragged, bool nudged) {
        if (nudged)
            unsaved_ = true;
        else if (ImGui::IsItemDeactivatedAfterEdit() || (dragged && !ImGui::IsItemActive()))
            saved(true);
        return dragged || nudged;
    };
    const bool ratio = row.control == SettingControl::ratio_slider;
    const float lo = static_cast<float>(row.lo), hi = static_cast<float>(row.hi),
                step = static_cast<float>(row.step);
    switch (row.control) {
        case SettingControl::slider:
        case SettingControl::ratio_slider:
            if (row.is_number()) {
                // A reference into the settings, so ImGui writes the value straight in and its
                // effect shows during the drag.
                float& v = s.*row.number;
                const bool dragged = ImGui::SliderFloat(
                    label, &v, lo, hi, row.format,
                    ImGuiSliderFlags_AlwaysClamp | (ratio ? ImGuiSliderFlags_Logarithmic : 0));
                return slid(dragged, nudge(nudge_, v, lo, hi, step, ratio));
            }
            if (!row.on_release) {
                int& v = s.*row.integer;
                const bool dragged = ImGui::SliderInt(label, &v, static_cast<int>(lo), static_cast<int>(hi),
                                                      row.format, ImGuiSliderFlags_AlwaysClamp);
                return slid(dragged, nudge(nudge_, v, static_cast<int>(lo), static_cast<int>(hi),
                                           static_cast<int>(step)));
            } else {
                // Taken when the slider is let go: it changes the screen under the pointer.
                int& v = s.*row.integer;
                int shown = v;
                ImGui::SliderInt(label, &shown, static_cast<int>(lo), static_cast<int>(hi), row.format,
                                 ImGuiSliderFlags_AlwaysClamp);
                if (nudge(nudge_, shown, static_cast<int>(lo), static_cast<int>(hi),
                          static_cast<int>(step))) {
                    v = shown;
                    unsaved_ = true;
                    return true;
                }
                if (ImGui::IsItemDeactivatedAfterEdit() || (shown != v && !ImGui::IsItemActive())) {
                    v = shown;
                    saved(true);
                    return true;
                }
                return false;
            }
        case SettingControl::checkbox:
            if (!ImGui::Checkbox(label, &(s.*row.boolean))) return false;
            // A row that concerns the window is saved by draw() after apply_display(), so saving
            // it here would only do it twice.
            if (!row.window) saved(true);
            return true;
        case SettingControl::list: {
            int v = row.choice.get(s);
            if (!choice(label, v, row.names, nudge_)) return false;
            row.choice.set(s, v);
            saved(true);
            return true;
        }
        case SettingControl::window_size: {
            // The window's own size while windowed (the command line may have chosen it), else the size
            // it takes when windowed again; choosing one resizes the window now.
            int now_w = s.window_width, now_h = s.window_height;
            if (window && !s.fullscreen) SDL_GetWindowSize(window, &now_w, &now_h);
            char size[32];
            // This text is the closed list's preview, so a window size that is not in kSizes is
            // still shown. ImGui keeps no hold on it after BeginCombo(), which lets the loop reuse
            // the buffer.
            std::snprintf(size, sizeof size, "%d x %d", now_w, now_h);
            bool changed = false;
            if (ImGui::BeginCombo(label, size)) {
                for (const Size& z : kSizes) {
                    std::snprintf(size, sizeof size, "%d x %d", z.w, z.h);
                    const bool selected = z.w == now_w && z.h == now_h;
                    if (ImGui::Selectable(size, selected) && !selected) {
                        // Only stored here; draw() sees the change through the return value, then
                        // resizes and saves. While fullscreen the window is left as it is.
                        s.window_width = z.w;
                        s.window_height = z.h;
                        changed = true;
                    }
                    if (selected) ImGui::SetItemDefaultFocus();
                }
                ImGui::EndCombo();
            }
            return changed;
        }
        case SettingControl::none:
            return false;
    }
    return false;
}

// Must run inside an ImGui frame. close() may be called partway through, and the function still
// goes on to the end so that each Begin and Push meets its End and Pop.
void SettingsScreen::draw(SDL_Window* window, float width, float height) {
    if (!open_) return;
    Settings& s = store_.settings();
    const float scale = scale_of(s, width, height);
    // Copied before any row can edit the settings; apply_display() finds out what changed by
    // comparing with it.
    const Display before{s.fullscreen, s.window_width, s.window_height, s.vsync};
    // The countdown runs on frame time and keeps the old binding when it ends.
    if (capture_action_ >= 0 && (capture_left_ -= ImGui::GetIO().DeltaTime) <= 0) stop_capture();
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

    bool display = false;  // the window's mode, size or sync changed

    for (const SettingSection& section : kSettingSections) {
        heading(section.heading.data());
        if (&section == &kSettingSections.front()) {
            // The first section's heading carries a Close button, which takes the focus on opening
            // so that a controller has somewhere to start.
            if (ImGui::Button("Close")) close();
            if (just_opened_) {
                ImGui::SetItemDefaultFocus();
                just_opened_ = false;
            }
        }
        for (const SettingRow& row : kSettingRows)
            if (row.section == section.key) display |= setting(window, row, s) && row.window;
    }

    heading("Bindings");
    bindings();

    ImGui::Spacing();
    if (ImGui::Button("Restore all defaults")) {
        // Replaces everything, bindings included. bindings() notices a changed keymap on the next
        // frame and relabels.
        s = Settings{};
        stop_capture();
        display = true;
        saved(true);
    }
    ImGui::SameLine();
    // The part after "##" is not shown but gives this button an id of its own, apart from the
    // Close at the top.
    if (ImGui::Button("Close##bottom")) close();
    if (!store_.path().empty())
        ImGui::TextDisabled("Saved in %s", store_.path().c_str());
    else
        ImGui::TextDisabled("Not saved: no settings folder");
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    // Comes after the rows, so a wait that began in this frame already has its prompt and one that
    // ended has its rectangle emptied.
    capture_prompt(width, height, scale);

    if (display) {
        apply_display(window, before);
        saved(true);
    }
    // Cancel closes the screen unless a list is open or a binding is awaited. ImGui closes a list on
    // cancel before the screen is drawn, so a list open at the end of the last frame counts too.
    // The same for a slider activated by confirm, which cancel lets go of.
    const bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId), active = ImGui::IsAnyItemActive();
    if (cancel_ && capture_action_ < 0 && !popup && !popup_was_open_ && !item_was_active_) close();
    // Stored after the test above, so the next frame can still tell what was open or active before
    // ImGui handled its cancel.
    popup_was_open_ = popup;
    item_was_active_ = active;
    // A held left or right changes the value many times but is saved once, on the first frame
    // after it is let go.
    if (unsaved_ && !nudge_holding_ && open_) {
        unsaved_ = false;
        saved(true);
    }
    // One press is used for one frame only, even if it closed a list instead of the screen.
    cancel_ = false;
}

// Stacks the caption lines in the middle, in one block that keeps clear of the `avoid` areas where
// it can. The first pass measures the block, the search places it and the last pass draws it.
void draw_captions(const Captions& captions, const Settings& s, float width, float height,
                   std::span<const Area> avoid) {
    if (!s.captions || captions.shown().empty()) return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetFont();
    const float scale = scale_of(s, width, height);
    const float size = 24.0f * scale, pad = 8.0f * scale;
    char buf[64];
    // The block of lines, then the lowest place for it from near the bottom up that covers nothing.
    float block_w = 0, block_h = 0;
    for (const Caption& c : captions.shown()) {
        const std::size_t n = format_caption(c, buf);
        const ImVec2 t = font->CalcTextSizeA(size, 1e9f, 0, buf, buf + n);
        block_w = std::max(block_w, t.x + 2 * pad);
        // At scale 1 a 24 high line takes 24 + 12 = 36, so two captions make a block 72 high. Its
        // backing is 32 high, which leaves a gap of 4 between lines. The drawing loop must advance
        // by the same amount.
        block_h += t.y + pad * 1.5f;
    }
    const float low = height * 0.78f;
    // Stays here if no place is free, so captions are drawn over something rather than left out.
    float y = low;
    // At 1280 x 720 the search goes from 561.6 up to 57.6 in steps of 8. The step follows the
    // interface scale, which has to be above zero for the loop to end.
    for (float at = low; at >= height * 0.08f; at -= 8 * scale) {
        const Area block{(width - block_w) / 2, at - pad / 2, block_w, block_h};
        bool clear = block.y + block.h <= height;
        // Two rectangles overlap when they do so on both axes; areas that merely touch do not
        // count.
        for (const Area& a : avoid)
            clear = clear && !(block.x < a.x + a.w && a.x < block.x + block.w && block.y < a.y + a.h &&
                               a.y < block.y + block.h);
        if (clear) {
            y = at;
            break;
        }
    }
    for (const Caption& c : captions.shown()) {
        // Formatted again because the one buffer held each line in turn while measuring. The
        // length is passed on, so the text need not end in a null.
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
    // At scale 1 the cross's arms run from 3 to 10 away from the centre, which leaves the point
    // aimed at uncovered.
    const float scale = scale_of(s, width, height), cx = width / 2, cy = height / 2, t = 2 * scale,
                r = 10 * scale;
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
    // A ring outside each of the shapes, at radius 16 for scale 1, so being on target shows by
    // shape as well as by colour.
    if (on_target) dl->AddCircle(ImVec2(cx, cy), r * 1.6f, c, 24, t);
}

// `x`, `y` is the centre and `r` about half the marker's size, in the coordinates of the list
// passed in. Filled shapes get a dark edge to stand out from what is behind them.
void draw_marker(ImDrawList* dl, MarkerShape shape, float x, float y, float r, Rgba c) {
    const ImU32 fill = im(c), edge = IM_COL32(0, 0, 0, 200);
    // Keeps small crosses visible: at r = 2 the product is 0.6, raised to 1, and the strokes are
    // then 1.5 thick.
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
                // Starts straight up, as y grows downwards, and turns 36 degrees a point. Even
                // points lie outside at 1.15 r and odd ones inside at 0.45 r, which makes five
                // tips.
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

// Frames the rectangle from outside, so its contents stay uncovered. The scale comes from ImGui's
// display size because no window size is passed in.
void draw_focus_mark(float x, float y, float w, float h, const Settings& s) {
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const float scale = scale_of(s, screen.x, screen.y), t = 3 * scale, g = 4 * scale,
                tick = std::min(w, h) * 0.3f;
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
