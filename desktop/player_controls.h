// What the window's loop asks of the player's side of the front end, in one place: the settings and
// their screen, devices (keyboard, mouse, controllers with hot-plug) through the bindings into each
// step's input, the menu focus, captions, and device input for window scripts.
#pragma once

#include <utility>

#include <SDL.h>

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/aim.h"
#include "desktop/captions.h"
#include "desktop/controller.h"
#include "desktop/input_mapper.h"
#include "desktop/menu_focus.h"
#include "desktop/settings.h"
#include "desktop/settings_screen.h"
#include "desktop/sound_cues.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::desktop {

class Screens;
struct Area;

// Where the front end's Settings button stands (bottom centre) in a window of that size.
Area settings_button_area(const Settings& s, float width, float height);
// Whether it shows over this view: over the menus and dialogs, never over a full-screen ad.
bool settings_button_shown(const view::SceneView& v);

class PlayerControls {
  public:
    // Reads the settings file ($XDG_CONFIG_HOME/commando/settings.toml); its faults go to `err`.
    explicit PlayerControls(std::ostream& err);

    // After SDL has started: the controllers. A failure is reported and play goes on without them.
    void init();
    const Settings& settings() const { return store_.settings(); }
    bool screen_open() const { return screen_.open(); }
    // The sights, stepped with each step's input.
    const Aim& aim() const { return aim_; }
    // Once a frame: the graphics preset and its details kept agreeing (the file written when they
    // change); `picked` and `picked_resolution`, unless automatic, replace an automatic preset and
    // resolution with the ones the game chose.
    void keep_graphics(GraphicsPreset picked = GraphicsPreset::automatic,
                       Resolution picked_resolution = Resolution::automatic);

    // One window event. True when it was taken here (the settings screen's, a controller coming or
    // going, the settings button) and the loop's own handling must skip it. `captured`: the pointer is
    // held for mouse look, so its motion turns the view.
    bool event(const SDL_Event& e, bool captured);
    // The next step's input from the devices, with the pointer's click press (found by the loop) kept.
    // Nothing reaches the game while the settings screen is up.
    void next_input(const view::SceneView& v, float dt, view::PlayerInput& in);
    // The window lost the focus: every key, button and stick is let go and toggles go off, as their
    // releases may go to another window.
    void focus_lost() { mapper_.release_all(); }
    // After each step: captions for the sounds it started.
    void after_step(const view::SceneView& v, float dt);
    // Each kind of sound's share of full loudness, by the volume settings.
    SoundLevels sound_levels() const;

    // Before ImGui::NewFrame.
    void before_frame() {
        screen_.before_frame(mapper_, fresh_ ? &last_ : nullptr);
        fresh_ = false;
    }
    // True once after a button of the front end's own was pressed, so it clicks as the game's do.
    bool take_click() { return std::exchange(clicked_, false); }
    // Between ImGui::NewFrame and ImGui::Render, after the game's screens: the focus mark, the
    // settings button, captions and the settings screen.
    void draw(SDL_Window* window, const view::SceneView& v, const Screens& screens, float width,
              float height);

    // "input: scene S player X Z yaw Y shots N focus NAME": what a window script's "input report" prints,
    // for tests to follow the player and the menu focus.
    std::string report(const view::SceneView& v) const;
    // What "input scene" prints, to plan a script's moves: the eye and aim, then one line per enemy
    // ("input: enemy NAME X Z hp H alive 0|1") and per prop ("input: prop NAME X Z active 0|1").
    std::string report_scene(const view::SceneView& v) const;
    // A window script's "input ..." line (see ScriptDevices), and its check before the first frame.
    std::string script(const std::vector<std::string_view>& words) { return devices_.run(words); }
    static std::string check_script(const std::vector<std::string_view>& words) {
        return ScriptDevices::check(words);
    }

  private:
    std::ostream& err_;
    SettingsStore store_;
    InputMapper mapper_;
    Controllers pads_;
    MenuFocus focus_;
    Captions captions_;
    SettingsScreen screen_;
    ScriptDevices devices_;
    Aim aim_;
    bool menu_up_ = false;  // the last view had a menu or panel up
    StepControls last_;     // the last step's, for the settings screen's first frame after it
    bool fresh_ = false;
    // The settings button over menus and panels, in window pixels (empty until drawn).
    float button_x_ = 0, button_y_ = 0, button_w_ = 0, button_h_ = 0;
    bool button_shown_ = false;
    // The front end's own buttons (the settings button, the settings screen's controls) pressed since
    // the last take_click(), and whether one of the screen's controls was held at the last frame.
    bool clicked_ = false;
    bool ui_held_ = false;
    bool scoped_once_ = false;  // the scope was looked through in this scene
    GraphicsPreset graphics_was_ = GraphicsPreset::automatic;
    GraphicsDetail graphics_had_{};
};

}  // namespace commando::desktop
