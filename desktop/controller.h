// The window system's input for the input mapper: SDL events as plain input events, and the game
// controllers, opened through SDL's game-controller API as they are plugged in and closed as they go.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "desktop/input_mapper.h"

namespace commando::desktop {

// Keys (by scancode, so by position whatever the layout), mouse buttons, wheel notches, mouse motion and
// controller buttons and axes as the mapper's events; up to two events (a wheel notch is a down and an up).
// Returns how many were written.
int input_events(const SDL_Event& e, InputEvent (&out)[2]);

class Controllers {
  public:
    Controllers() = default;
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;
    ~Controllers();

    // Starts SDL's game-controller part and opens the controllers already plugged in. False, with SDL's
    // reason in `error`, when it cannot start (play goes on with keyboard and mouse).
    bool init(std::string& error);
    // Opens a controller plugged in, closes one pulled out. True when `e` was such an event; when the
    // last one went, `released` is set so the mapper lets go of its buttons and sticks.
    bool handle(const SDL_Event& e, bool& released);
    int count() const { return static_cast<int>(open_.size()); }
    // The first controller's name, or null.
    const char* name() const;

  private:
    void open(int device_index);

    bool started_ = false;
    std::vector<SDL_GameController*> open_;
};

// Device input for window scripts, through SDL as a person's would come: keys and mouse as SDL events,
// the controller as SDL's virtual joystick (so the game-controller API, its mapping and hot-plug are the
// real ones). One line's words after "input":
//   down NAME | up NAME | tap NAME    NAME as in the settings file: key:W, mouse:left, pad:a, pad:lefty-
//   move DX DY                        mouse motion in pixels
//   pad plug | pad unplug             a virtual controller comes or goes
// A pad name needs a plugged pad. Returns "" or what is wrong with the line.
class ScriptDevices {
  public:
    ScriptDevices() = default;
    ScriptDevices(const ScriptDevices&) = delete;
    ScriptDevices& operator=(const ScriptDevices&) = delete;
    ~ScriptDevices();

    std::string run(const std::vector<std::string_view>& words);
    // Well formed (names known, numbers numbers), without doing it: for checking a script first.
    static std::string check(const std::vector<std::string_view>& words);

  private:
    std::string set(Input in, bool down);

    SDL_Joystick* pad_ = nullptr;
    int pad_index_ = -1;
};

}  // namespace commando::desktop
