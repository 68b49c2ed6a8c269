// The desktop front end's own settings (look, controller, display, sound, interface, accessibility, key
// bindings) and their file, `$XDG_CONFIG_HOME/commando/settings.toml`. Apart from the game's save: the game
// never reads these. Plain logic, no SDL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/keymap.h"

namespace commando::desktop {

enum class PressMode : std::uint8_t { hold, toggle };
// How a stick's deflection past the dead zone becomes speed: linear, squared or cubed (finer aim near the
// centre).
enum class ResponseCurve : std::uint8_t { linear, quadratic, cubic };
enum class Palette : std::uint8_t { standard, colour_blind };
enum class Crosshair : std::uint8_t { cross, dot, circle, none };

struct Settings {
    // look and controls
    float mouse_sensitivity = 1.0f;  // 0.05 .. 10; 1 turns 0.1 degree per pixel
    bool invert_look = false;        // mouse and stick: pushing up looks down
    PressMode fire_mode = PressMode::hold;
    PressMode sprint_mode = PressMode::hold;
    // controller
    float look_sensitivity = 1.0f;  // 0.05 .. 10; 1 turns 180 degrees a second at full deflection
    float dead_zone = 0.15f;        // 0 .. 0.9 of a stick's travel, triggers too
    ResponseCurve response_curve = ResponseCurve::quadratic;
    // display
    bool fullscreen = false;
    int window_width = 1280;  // 320 .. 16384
    int window_height = 720;  // 240 .. 16384
    bool vsync = true;
    float field_of_view = 70.0f;  // vertical, degrees, 50 .. 110
    // sound, percent 0 .. 100
    int master_volume = 100;
    int effects_volume = 100;
    int interface_volume = 100;
    // interface and accessibility
    int interface_scale = 100;  // percent, 100 .. 200
    Palette palette = Palette::standard;
    bool captions = false;
    Crosshair crosshair = Crosshair::cross;
    bool reduce_flashes = false;
    bool reduce_shake = false;

    Keymap bindings = Keymap::defaults();

    bool operator==(const Settings&) const = default;
};

std::string_view palette_name(Palette p);  // "default", "colour-blind"
std::string_view crosshair_name(Crosshair c);
std::string_view press_mode_name(PressMode m);
std::string_view response_curve_name(ResponseCurve c);

// Where the file lives: $XDG_CONFIG_HOME/commando/settings.toml when that is an absolute path, else
// $HOME/.config/commando/settings.toml. With neither, `path` is empty and `message` says why: the front
// end then runs on the defaults and never writes.
struct SettingsPath {
    std::string path;
    std::string message;
};
SettingsPath settings_path(const char* xdg_config_home, const char* home);
SettingsPath settings_path();  // from the environment

// The settings read from `text`. Each fault is one message "PATH:LINE:COLUMN: what was wrong; what is used
// instead"; a bad entry keeps its default and every good entry is used. Text that is not TOML gives the
// defaults.
Settings parse_settings(std::string_view text, const std::string& path, std::vector<std::string>& messages);

struct LoadedSettings {
    Settings settings;
    std::vector<std::string> messages;  // faults and conflicting bindings, for the log and the screen
    bool found = false;                 // the file existed and could be read
};
// Reads the file; a missing file is no fault (the defaults, no message). Never writes.
LoadedSettings load_settings(const std::string& path);

// The file's text: every setting, commented, in a fixed order.
std::string settings_text(const Settings& s);

// Called between the steps of a save; tests use it to stop a process at each point.
enum class SaveStage : std::uint8_t { partly_written, synced, renamed };
using SaveHook = void (*)(SaveStage);

// Writes the file atomically: a temporary file in the same folder, flushed to disk, then renamed over the
// old one, so a crash leaves the old file or the new one, never part of one. Makes the folder if needed.
// False with `error` set ("PATH: cannot be written (reason)") on failure; the old file is then untouched.
bool save_settings(const std::string& path, const Settings& s, std::string& error, SaveHook hook = nullptr);

// A run's live settings and their file: read once at start, written only when the player changes a
// setting, so a file with faults stays as it is until then. Without a path it never writes.
class SettingsStore {
  public:
    explicit SettingsStore(std::string path);
    static SettingsStore from_environment();

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    const std::string& path() const { return path_; }
    // What reading found wrong, and where the file could not be written: for the log and the screen.
    const std::vector<std::string>& messages() const { return messages_; }
    // The player changed a setting: the file is rewritten now. False, with the reason among the messages,
    // when it cannot be (nothing else changes: play goes on with the settings in memory).
    bool changed();

  private:
    std::string path_;
    Settings settings_;
    std::vector<std::string> messages_;
};

}  // namespace commando::desktop
