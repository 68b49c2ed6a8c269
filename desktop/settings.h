// The desktop front end's own settings (look, controller, display, sound, interface, accessibility, key
// bindings) and their file, `$XDG_CONFIG_HOME/commando/settings.toml`. Apart from the game's save: the game
// never reads these. Plain logic, no SDL.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "desktop/keymap.h"

namespace commando::desktop {

enum class PressMode : std::uint8_t { hold, toggle };
// How a stick's deflection past the dead zone becomes speed: linear, squared or cubed (finer aim near the
// centre).
enum class ResponseCurve : std::uint8_t { linear, quadratic, cubic };
enum class Palette : std::uint8_t { standard, colour_blind };
enum class Crosshair : std::uint8_t { cross, dot, circle, none };
// The graphics presets; auto lets the game pick one from how fast the first frames of a mission draw,
// custom keeps the detail rows as the player set them.
enum class GraphicsPreset : std::uint8_t { automatic, low, medium, high, custom };
enum class ShadowSize : std::uint8_t { off, s512, s1024, s2048 };
enum class TextureSize : std::uint8_t { plain, t64, t128, t256 };
enum class ParticleAmount : std::uint8_t { few, some, many };
// How many of the window's pixels the world is drawn at (the interface always at all of them); auto is
// picked with the graphics from how fast a mission's first frames draw.
enum class Resolution : std::uint8_t { automatic, full, r85, r70, half };

// The player's settings. Each one is a member here and a row of kSettingRows below, which gives its
// default, range, file key and screen label: the file reader and writer, the settings screen and the
// tests all walk that table.
struct Settings {
    Settings();  // every row's default, and the default bindings

    // look and controls
    float mouse_sensitivity;  // 1 turns 0.1 degree per pixel
    bool invert_look;         // mouse and stick: pushing up looks down
    PressMode fire_mode;
    PressMode sprint_mode;
    // How much the look slows while aiming: 1 as much as the sights narrow the view (a pixel moves the
    // aim as far across the screen at any zoom), 0 not at all.
    float zoom_sensitivity;
    // touch screen
    float touch_sensitivity;  // 1 turns 0.25 degree per point of finger travel
    int stick_size;           // percent of the move stick's usual size
    // controller
    float look_sensitivity;  // 1 turns 180 degrees a second at full deflection
    float dead_zone;         // of a stick's travel, triggers too
    ResponseCurve response_curve;
    // display
    bool fullscreen;
    int window_width;
    int window_height;
    bool vsync;
    float field_of_view;  // vertical, degrees
    // sound, percent
    int master_volume;
    int music_volume;
    int effects_volume;
    int interface_volume;
    // interface and accessibility
    int interface_scale;  // percent
    Palette palette;
    bool captions;
    Crosshair crosshair;
    bool reduce_flashes;
    bool reduce_shake;
    // graphics: a preset, and the details it sets
    GraphicsPreset graphics;
    ShadowSize shadow_size;
    TextureSize texture_size;
    ParticleAmount particles;
    int draw_distance;  // metres, where the fog hides everything
    Resolution resolution;

    Keymap bindings = Keymap::defaults();

    bool operator==(const Settings&) const = default;
};

// How a row shows on the settings screen.
enum class SettingControl : std::uint8_t {
    slider,        // dragged, or stepped by left and right
    ratio_slider,  // logarithmic; a step multiplies by 1 + step (a sensitivity)
    checkbox,
    list,         // the row's names
    window_size,  // the window's width and height as one list of sizes, on the width's row
    none,         // in the file only
};

// A choice's value as an index into its row's names.
struct ChoiceAccess {
    int (*get)(const Settings&) = nullptr;
    void (*set)(Settings&, int) = nullptr;
    // Apart from the pointers: a sanitizer build cannot compare a function pointer in a constant
    // expression, and the table is checked as it compiles.
    bool present = false;
};
template <auto Member>
constexpr ChoiceAccess choice_of() {
    using E = std::remove_cvref_t<decltype(std::declval<Settings&>().*Member)>;
    return {[](const Settings& s) { return static_cast<int>(s.*Member); },
            [](Settings& s, int v) { s.*Member = static_cast<E>(v); }, true};
}

// One setting, described once. Exactly one of number, integer, boolean and choice is set.
struct SettingRow {
    std::string_view section{};  // the file's [section], one of kSettingSections
    std::string_view key{};      // the key in it
    std::string_view label{};    // on the settings screen
    std::string_view help{};     // the file's comment, after the range or the choices
    SettingControl control = SettingControl::slider;
    float Settings::*number = nullptr;
    int Settings::*integer = nullptr;
    bool Settings::*boolean = nullptr;
    ChoiceAccess choice{};
    std::span<const std::string_view> names{};  // a choice's values, as the file and the screen name them
    double initial = 0;                         // the default; a choice's index, a boolean's 0 or 1
    double lo = 0, hi = 0;                      // a number's range, both ends allowed
    double step = 0;                            // what left or right changes on the screen
    const char* format = nullptr;               // a slider's text, printf style
    bool on_release = false;  // taken when the slider is let go (it changes the screen under the pointer)
    bool window = false;      // reaches the window (its mode, size, sync) when changed

    constexpr bool is_number() const { return number != nullptr; }
    constexpr bool is_integer() const { return integer != nullptr; }
    constexpr bool is_boolean() const { return boolean != nullptr; }
    constexpr bool is_choice() const { return choice.present; }
};

// The file's sections, in the file's and the screen's order, with the screen's heading for each.
struct SettingSection {
    std::string_view key;
    std::string_view heading;
};
inline constexpr std::array kSettingSections{
    SettingSection{"controls", "Controls"},
    SettingSection{"controller", "Controller"},
    SettingSection{"display", "Display"},
    SettingSection{"audio", "Sound"},
    SettingSection{"interface", "Interface and accessibility"},
    SettingSection{"graphics", "Graphics"},
};

inline constexpr std::array<std::string_view, 2> kPressModeNames{"hold", "toggle"};
inline constexpr std::array<std::string_view, 3> kCurveNames{"linear", "quadratic", "cubic"};
inline constexpr std::array<std::string_view, 2> kPaletteNames{"default", "colour-blind"};
inline constexpr std::array<std::string_view, 4> kCrosshairNames{"cross", "dot", "circle", "none"};
inline constexpr std::array<std::string_view, 5> kGraphicsNames{"auto", "low", "medium", "high", "custom"};
inline constexpr std::array<std::string_view, 4> kShadowSizeNames{"off", "512", "1024", "2048"};
inline constexpr std::array<std::string_view, 4> kTextureSizeNames{"plain", "64", "128", "256"};
inline constexpr std::array<std::string_view, 3> kParticlesNames{"few", "some", "many"};
inline constexpr std::array<std::string_view, 5> kResolutionNames{"auto", "100%", "85%", "70%", "50%"};

// Every setting. Within a section, rows show and are written in this order. A new setting is a member of
// Settings, a row here, and the code that uses it.
inline constexpr std::array kSettingRows{
    SettingRow{.section = "controls",
               .key = "mouse_sensitivity",
               .label = "Mouse sensitivity",
               .help = "1 turns 0.1 degree per pixel",
               .control = SettingControl::ratio_slider,
               .number = &Settings::mouse_sensitivity,
               .initial = 1,
               .lo = 0.05,
               .hi = 10,
               .step = 0.1,
               .format = "%.2f"},
    SettingRow{.section = "controls",
               .key = "invert_look",
               .label = "Invert look",
               .help = "pushing up (mouse or stick) looks down",
               .control = SettingControl::checkbox,
               .boolean = &Settings::invert_look},
    SettingRow{.section = "controls",
               .key = "fire",
               .label = "Fire",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::fire_mode>(),
               .names = kPressModeNames},
    SettingRow{.section = "controls",
               .key = "sprint",
               .label = "Sprint",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::sprint_mode>(),
               .names = kPressModeNames},
    SettingRow{.section = "controls",
               .key = "zoom_sensitivity",
               .label = "Aim slows the look",
               .help = "while aiming: 1 as much as the view narrows, 0 not at all",
               .number = &Settings::zoom_sensitivity,
               .initial = 1,
               .lo = 0,
               .hi = 1,
               .step = 0.05,
               .format = "%.2f"},
    SettingRow{.section = "controls",
               .key = "touch_sensitivity",
               .label = "Touch look sensitivity",
               .help = "1 turns 0.25 degree per point a finger travels",
               .control = SettingControl::ratio_slider,
               .number = &Settings::touch_sensitivity,
               .initial = 1,
               .lo = 0.05,
               .hi = 10,
               .step = 0.1,
               .format = "%.2f"},
    SettingRow{.section = "controls",
               .key = "stick_size",
               .label = "Touch stick size",
               .help = "percent of the move stick's usual size",
               .integer = &Settings::stick_size,
               .initial = 100,
               .lo = 50,
               .hi = 200,
               .step = 10,
               .format = "%d %%"},
    SettingRow{.section = "controller",
               .key = "look_sensitivity",
               .label = "Look sensitivity",
               .help = "1 turns 180 degrees a second at full deflection",
               .control = SettingControl::ratio_slider,
               .number = &Settings::look_sensitivity,
               .initial = 1,
               .lo = 0.05,
               .hi = 10,
               .step = 0.1,
               .format = "%.2f"},
    SettingRow{.section = "controller",
               .key = "dead_zone",
               .label = "Dead zone",
               .help = "of the stick's travel, triggers too",
               .number = &Settings::dead_zone,
               .initial = 0.15,
               .lo = 0,
               .hi = 0.9,
               .step = 0.01,
               .format = "%.2f"},
    SettingRow{.section = "controller",
               .key = "response_curve",
               .label = "Response curve",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::response_curve>(),
               .names = kCurveNames,
               .initial = static_cast<int>(ResponseCurve::quadratic)},
    SettingRow{.section = "display",
               .key = "fullscreen",
               .label = "Fullscreen",
               .help = "false: a window of the size below",
               .control = SettingControl::checkbox,
               .boolean = &Settings::fullscreen,
               .window = true},
    SettingRow{.section = "display",
               .key = "width",
               .label = "Window size",
               .help = "pixels",
               .control = SettingControl::window_size,
               .integer = &Settings::window_width,
               .initial = 1280,
               .lo = 320,
               .hi = 16384,
               .window = true},
    SettingRow{.section = "display",
               .key = "height",
               .label = "Window height",
               .help = "pixels",
               .control = SettingControl::none,
               .integer = &Settings::window_height,
               .initial = 720,
               .lo = 240,
               .hi = 16384,
               .window = true},
    SettingRow{.section = "display",
               .key = "vsync",
               .label = "Vertical sync",
               .help = "wait for the screen's refresh",
               .control = SettingControl::checkbox,
               .boolean = &Settings::vsync,
               .initial = 1,
               .window = true},
    SettingRow{.section = "display",
               .key = "field_of_view",
               .label = "Field of view",
               .help = "vertical, degrees",
               .number = &Settings::field_of_view,
               .initial = 70,
               .lo = 50,
               .hi = 110,
               .step = 1,
               .format = "%.0f degrees"},
    SettingRow{.section = "audio",
               .key = "master_volume",
               .label = "Master volume",
               .help = "percent",
               .integer = &Settings::master_volume,
               .initial = 100,
               .lo = 0,
               .hi = 100,
               .step = 5,
               .format = "%d %%"},
    SettingRow{.section = "audio",
               .key = "music_volume",
               .label = "Music volume",
               .help = "percent",
               .integer = &Settings::music_volume,
               .initial = 100,
               .lo = 0,
               .hi = 100,
               .step = 5,
               .format = "%d %%"},
    SettingRow{.section = "audio",
               .key = "effects_volume",
               .label = "Effects volume",
               .help = "percent",
               .integer = &Settings::effects_volume,
               .initial = 100,
               .lo = 0,
               .hi = 100,
               .step = 5,
               .format = "%d %%"},
    SettingRow{.section = "audio",
               .key = "interface_volume",
               .label = "Interface volume",
               .help = "percent",
               .integer = &Settings::interface_volume,
               .initial = 100,
               .lo = 0,
               .hi = 100,
               .step = 5,
               .format = "%d %%"},
    SettingRow{.section = "interface",
               .key = "scale",
               .label = "Interface scale",
               .help = "percent",
               .integer = &Settings::interface_scale,
               .initial = 100,
               .lo = 100,
               .hi = 200,
               .step = 10,
               .format = "%d %%",
               .on_release = true},
    SettingRow{.section = "interface",
               .key = "palette",
               .label = "Colour palette",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::palette>(),
               .names = kPaletteNames},
    SettingRow{.section = "interface",
               .key = "captions",
               .label = "Captions for sounds",
               .help = "a caption for each sound",
               .control = SettingControl::checkbox,
               .boolean = &Settings::captions},
    SettingRow{.section = "interface",
               .key = "crosshair",
               .label = "Crosshair",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::crosshair>(),
               .names = kCrosshairNames},
    SettingRow{.section = "interface",
               .key = "reduce_flashes",
               .label = "Reduce flashes",
               .help = "dimmer muzzle flashes and blasts",
               .control = SettingControl::checkbox,
               .boolean = &Settings::reduce_flashes},
    SettingRow{.section = "interface",
               .key = "reduce_shake",
               .label = "Reduce camera shake",
               .help = "no camera shake",
               .control = SettingControl::checkbox,
               .boolean = &Settings::reduce_shake},
    SettingRow{.section = "graphics",
               .key = "preset",
               .label = "Graphics",
               .help = "auto: picked from how fast a mission's first frames draw; custom: the rows below",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::graphics>(),
               .names = kGraphicsNames},
    SettingRow{.section = "graphics",
               .key = "shadow_size",
               .label = "Shadow detail",
               .help = "texels a side of the sun's shadow map",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::shadow_size>(),
               .names = kShadowSizeNames,
               .initial = static_cast<int>(ShadowSize::s1024)},
    SettingRow{.section = "graphics",
               .key = "texture_size",
               .label = "Texture detail",
               .help = "texels a side of each surface; plain: colours only",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::texture_size>(),
               .names = kTextureSizeNames,
               .initial = static_cast<int>(TextureSize::t128)},
    SettingRow{.section = "graphics",
               .key = "particles",
               .label = "Particles",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::particles>(),
               .names = kParticlesNames,
               .initial = static_cast<int>(ParticleAmount::some)},
    SettingRow{.section = "graphics",
               .key = "draw_distance",
               .label = "Draw distance",
               .help = "metres",
               .integer = &Settings::draw_distance,
               .initial = 160,
               .lo = 80,
               .hi = 300,
               .step = 10,
               .format = "%d m"},
    SettingRow{.section = "graphics",
               .key = "resolution",
               .label = "Resolution",
               .help = "of the world, a share of the window's pixels a side (the interface keeps them all); "
                       "auto: picked from how fast a mission's first frames draw",
               .control = SettingControl::list,
               .choice = choice_of<&Settings::resolution>(),
               .names = kResolutionNames},
};

// The table's own rules, checked as it compiles: one accessor a row, its section known, no key twice,
// a default in range, a slider with its step and text.
constexpr bool settings_table_ok() {
    for (std::size_t i = 0; i < kSettingRows.size(); ++i) {
        const SettingRow& r = kSettingRows[i];
        if (r.is_number() + r.is_integer() + r.is_boolean() + r.is_choice() != 1) return false;
        bool known = false;
        for (const SettingSection& sec : kSettingSections)
            known = known || sec.key == r.section;
        if (!known || r.key.empty() || r.label.empty()) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kSettingRows[j].section == r.section && kSettingRows[j].key == r.key) return false;
        if ((r.is_number() || r.is_integer()) && !(r.lo <= r.initial && r.initial <= r.hi)) return false;
        if (r.is_choice() && (r.names.empty() || r.initial < 0 || r.initial >= r.names.size())) return false;
        const bool slider = r.control == SettingControl::slider || r.control == SettingControl::ratio_slider;
        if (slider && (!(r.is_number() || r.is_integer()) || r.step <= 0 || !r.format)) return false;
        if (r.control == SettingControl::checkbox && !r.is_boolean()) return false;
        if (r.control == SettingControl::list && !r.is_choice()) return false;
    }
    return true;
}
static_assert(settings_table_ok(), "a row of kSettingRows breaks the table's rules (see settings_table_ok)");

// Sets the row's setting in `s` to the row's default.
void reset(const SettingRow& row, Settings& s);

// The details a graphics preset sets (auto before its pick: medium's); custom has none of its own.
struct GraphicsDetail {
    ShadowSize shadow_size;
    TextureSize texture_size;
    ParticleAmount particles;
    int draw_distance;
    bool operator==(const GraphicsDetail&) const = default;
};
GraphicsDetail preset_detail(GraphicsPreset p);
// The share of the window's pixels a side the world is drawn at: auto before its pick draws them all.
float resolution_scale(Resolution r);
GraphicsDetail graphics_detail(const Settings& s);
// Keeps the preset and its details agreeing after a change from preset `was` with details `had`: a
// preset chosen sets its details; a detail changed makes the preset custom. True when it changed `s`.
bool follow_graphics(Settings& s, GraphicsPreset was, const GraphicsDetail& had);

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
// instead"; a bad entry keeps its default and every good entry is used. Of text that is not TOML as a
// whole, the lines that parse on their own are used.
// `whole` (when given): false when the text does not parse as a whole; its lines that parse on their own
// are read then, and the message says so.
Settings parse_settings(std::string_view text, const std::string& path, std::vector<std::string>& messages,
                        bool* whole = nullptr);

struct LoadedSettings {
    Settings settings;
    std::vector<std::string> messages;  // faults and conflicting bindings, for the log and the screen
    bool found = false;                 // the file existed and could be read
    // False when the file is there but could not be read, or read as a whole (a line that breaks the
    // file's syntax): a change is then saved beside it, never over the player's words.
    bool whole = true;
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
    // when it cannot be (nothing else changes: play goes on with the settings in memory). A file that
    // could not be read whole is left as it is: the settings go to "PATH.new", and a message says so.
    bool changed();
    // Where a change is written: the file, or the one beside it.
    const std::string& written_to() const { return write_path_; }

  private:
    std::string path_;
    std::string write_path_;
    Settings settings_;
    std::vector<std::string> messages_;
};

}  // namespace commando::desktop
