// The input sink: the player's controls for one step, as a small value, and applying them to the
// engine before the step through the same entries the console and the autoplay use (on-screen
// presses, the shooter kit's player inputs, the back key, the ad stand-ins).
//
// A PlayerInput compares and copies as plain data; a recorder writes only the fields that changed
// from the previous step's input.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.h"

namespace commando::platform {
class Engine;
}
namespace commando::state {
struct GameState;
}

namespace commando::view {

// Bits of PlayerInput::buttons. Held ones apply while set; the others act once in the step they
// are set in.
namespace buttons {
inline constexpr uint16_t Sprint = 1u << 0;  // held
inline constexpr uint16_t Fire = 1u << 1;    // held
inline constexpr uint16_t Use = 1u << 2;     // presses the context button shown, else uses what is aimed at
inline constexpr uint16_t Reload = 1u << 3;
inline constexpr uint16_t NextWeapon = 1u << 4;
inline constexpr uint16_t Back = 1u << 5;  // the back key: the menus go back (a mission pauses by its button)
inline constexpr uint16_t CloseAd = 1u << 6;  // closes the interstitial on screen
inline constexpr uint16_t SkipAd = 1u << 7;   // skips the rewarded video playing
inline constexpr uint16_t Held = Sprint | Fire;
inline constexpr uint16_t All = 0xff;
}  // namespace buttons

struct PlayerInput {
    // -1..1: x strafes right, z walks forward.
    float move_x = 0;
    float move_z = 0;
    // Degrees to turn in this step: yaw to the right, pitch up.
    float yaw_delta = 0;
    float pitch_delta = 0;
    uint16_t buttons = 0;
    // The widget to press in this step (a button or toggle); an empty handle presses nothing.
    platform::ObjHandle press;

    bool held(uint16_t bit) const { return (buttons & bit) != 0; }
    bool has_press() const { return press.slot != UINT32_MAX; }
    bool operator==(const PlayerInput&) const = default;
};

// What applying an input did, for the front end's feedback and the recorder's checks.
struct InputResult {
    bool pressed = false;  // the widget was pressed
    bool used = false;     // Use pressed a context button or used a pickup
    bool fired = false;    // a shot went off at once (held fire keeps firing in the kit's steps)
    bool ad_closed = false;
    bool ad_skipped = false;
    // Why a press was refused ("'btnRetry' is locked"), empty when it was not.
    std::string refused;
};

// Applies the input before the next step. Movement and aim reach the player of a mission scene;
// without one (the menu) they are ignored. The player's move and held buttons stay as set until the
// next input is applied, as the kit reads them in its steps.
InputResult apply_input(platform::Engine& engine, state::GameState& state, const PlayerInput& input);
// The same, reusing `result` (its `refused` keeps its memory).
void apply_input(platform::Engine& engine, state::GameState& state, const PlayerInput& input,
                 InputResult& result);

// The pitch range the player's aim is held within, degrees.
inline constexpr float kMaxPitch = 85.0f;

}  // namespace commando::view
