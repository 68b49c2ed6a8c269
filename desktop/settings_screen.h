// The settings screen: every setting and binding, drawn with Dear ImGui over the game (the game's own
// panels are left as they are), driven by mouse, keyboard or controller. Each change applies at once and
// is saved; display changes reach the window here. Also the captions and the focus mark, drawn over
// everything.
#pragma once

#include <SDL.h>

#include <span>
#include <string>

#include "desktop/captions.h"
#include "desktop/input_mapper.h"
#include "desktop/palette.h"
#include "desktop/screens.h"
#include "desktop/settings.h"

struct ImDrawList;

namespace commando::desktop {

class SettingsScreen {
  public:
    // Seconds a binding waits for an input before it gives up and keeps the old one: every key and button
    // can be bound (Escape too), so a keyboard or a controller alone has no other way out.
    static constexpr float kCaptureSeconds = 5.0f;

    explicit SettingsScreen(SettingsStore& store) : store_(store) {}

    bool open() const { return open_; }
    // A binding is waiting for its input.
    bool capturing() const { return capture_action_ >= 0; }
    void show();
    void close();

    // While open: takes pointer events for the screen and, while waiting for a binding, the next key,
    // button or stick push. True when the event was the screen's (the game must not see it). Releases are
    // never taken, so the controls do not think a key that started a binding is still held.
    bool event(const SDL_Event& e);
    // Gives ImGui the pointer and the menu side of the controls (so a remapped key or the d-pad moves the
    // screen's focus) while open. Call before ImGui::NewFrame.
    // `presses`: the last step's, the first frame after it (a tap shorter than a step still moves).
    void before_frame(const InputMapper& held, const StepControls* presses);
    // Draws the screen (between ImGui::NewFrame and ImGui::Render) for a window of `width` x `height`,
    // closing it on cancel. Window mode, size and vsync changes go to `window` at once. Allocates nothing
    // once open (the bindings' labels are made again only when the bindings change).
    void draw(SDL_Window* window, float width, float height);

  private:
    struct Display {
        bool fullscreen;
        int width, height;
        bool vsync;
    };
    void apply_display(SDL_Window* window, const Display& before);
    // The row's control; true when it changed the setting.
    bool setting(SDL_Window* window, const SettingRow& row, Settings& s);
    void saved(bool discrete);
    void bindings();
    void relabel();
    void capture_prompt(float width, float height, float scale);
    void stop_capture() { capture_action_ = -1; }

    SettingsStore& store_;
    bool open_ = false;
    bool just_opened_ = false;
    bool unsaved_ = false;  // stepped by left or right, saved when they are let go
    // The binding being waited for: the action and slot, or -1; and the seconds it still waits.
    int capture_action_ = -1;
    int capture_slot_ = 0;
    float capture_left_ = 0;
    // The Cancel button shown while a binding waits, in window pixels (a click there is not a binding).
    float cancel_x0_ = 0, cancel_y0_ = 0, cancel_x1_ = 0, cancel_y1_ = 0;
    float mouse_x_ = 0, mouse_y_ = 0;
    bool mouse_down_ = false;
    float wheel_ = 0;
    bool cancel_ = false;           // cancel was pressed in the last step
    bool popup_was_open_ = false;   // a list was open at the end of the last frame (cancel closed it)
    bool item_was_active_ = false;  // so was a slider taken by confirm
    // Left or right this frame (-1, 0, 1) for the focused slider or list, and the hold's repeat.
    static constexpr float kRepeatAfter = 0.4f, kRepeatEvery = 0.08f;
    int nudge_ = 0;
    float nudge_held_ = 0, nudge_next_ = 0;
    bool nudge_holding_ = false;

    // The bindings' button texts and conflicts, for the bindings they were made from.
    static constexpr std::size_t kShownConflicts = 24;
    Keymap labelled_{};
    bool labels_ready_ = false;
    char labels_[kActionCount][kMaxInputsPerAction][32] = {};
    bool clash_[kActionCount][kMaxInputsPerAction] = {};
    std::size_t conflict_count_ = 0;
    char conflict_lines_[kShownConflicts][112] = {};
};

// The captions, bottom centre, each on a backing, scaled with the interface.
// Draws the captions shown, centred low on the screen, or as near there as they keep clear of `avoid`.
void draw_captions(const Captions& captions, const Settings& s, float width, float height,
                   std::span<const Area> avoid = {});
// The crosshair in the chosen style at the window's centre; on a target it changes colour and grows a
// ring, so the change reads without colour.
void draw_crosshair(const Settings& s, bool on_target, float width, float height);
// A marker of `shape` centred at (x, y), `r` its half size, filled in `c` with a dark outline so it reads
// on any ground.
void draw_marker(ImDrawList* dl, MarkerShape shape, float x, float y, float r, Rgba c);
// A ring round the focused widget's window rectangle, in the palette's focus colour and with corner
// ticks, so it reads without its colour.
void draw_focus_mark(float x, float y, float w, float h, const Settings& s);

}  // namespace commando::desktop
