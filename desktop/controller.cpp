/*
 * Translates SDL events into the mapper's input events, keeps the plugged-in game controllers
 * open, and plays scripted input. input_events() converts one event and holds no state, while
 * Controllers follows the devices as SDL announces them. ScriptDevices checks a command's words
 * and then acts through SDL itself, pushing events or moving a virtual pad, so that scripted input
 * arrives through SDL's event queue as a real device's does.
 */
#include "desktop/controller.h"
#include "platform/compat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace commando::desktop {

// The mapper's codes are SDL's numbering; these pin the few the defaults name.
static_assert(SDL_SCANCODE_W == key::w && SDL_SCANCODE_ESCAPE == key::escape &&
              SDL_SCANCODE_LSHIFT == key::left_shift);
static_assert(SDL_BUTTON_LEFT == mouse::left && SDL_BUTTON_RIGHT == mouse::right &&
              SDL_BUTTON_X2 == mouse::forward);
static_assert(SDL_CONTROLLER_BUTTON_A == pad::a && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == pad::dpad_right);
static_assert(SDL_CONTROLLER_AXIS_LEFTX == pad::left_x &&
              SDL_CONTROLLER_AXIS_TRIGGERRIGHT == pad::right_trigger);

// Returns how many entries of `out` were filled, 0 to 2; the others are left as they were.
int input_events(const SDL_Event& e, InputEvent (&out)[2]) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The scancode is the key's place on the keyboard, so a binding stays on the same
            // physical key in any layout.
            out[0] = button_event(key_input(static_cast<std::uint16_t>(e.key.keysym.scancode)),
                                  e.type == SDL_KEYDOWN);
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out[0] = button_event(mouse_input(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            return 1;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its values reversed, so the sign is turned back. A purely
            // sideways scroll has y 0 and gives no event.
            int y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y == 0) return 0;
            const Input notch = mouse_input(y > 0 ? mouse::wheel_up : mouse::wheel_down);
            // A wheel has no release of its own, so one event gives a press and a release
            // together, whatever the size of y.
            out[0] = button_event(notch, true);
            out[1] = button_event(notch, false);
            return 2;
        }
        case SDL_MOUSEMOTION:
            out[0] = motion_event(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
            return 1;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out[0] = button_event(pad_button_input(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            return 1;
        case SDL_CONTROLLERAXISMOTION:
            // The raw range is lopsided, -32768 to 32767: the low end divides to just under -1,
            // and the clamp brings it back.
            out[0] = axis_event(e.caxis.axis,
                                std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f));
            return 1;
        default:
            return 0;
    }
}

// The controllers are closed while the subsystem still runs. It is quit only if init() started it,
// which keeps SDL's count of its users even.
Controllers::~Controllers() {
    for (SDL_GameController* c : open_)
        SDL_GameControllerClose(c);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Calling it again after a success does nothing; after a failure it tries afresh.
bool Controllers::init(std::string& error) {
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no game controllers (") + SDL_GetError() + ")";
        return false;
    }
    started_ = true;
    // The ones plugged in before the start also arrive as added events; opening twice is harmless, as
    // open() skips a controller it holds.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) open(i);
    return true;
}

// A device index can shift as devices come and go, so held controllers are compared by instance
// id, which stays the same while a device is connected. One that SDL cannot open is skipped.
void Controllers::open(int device_index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    for (SDL_GameController* c : open_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(device_index)) open_.push_back(c);
}

bool Controllers::handle(const SDL_Event& e, bool& released) {
    released = false;
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // `which` is a device index in an added event but an instance id in a removed one, hence
        // the different handling below.
        open(e.cdevice.which);
        return true;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                // The erase makes `it` invalid, so the loop must end here.
                open_.erase(it);
                break;
            }
        // Any controller going lets go of the sticks: a button held on it would otherwise stay down.
        released = true;
        return true;
    }
    return false;
}

// The controller opened earliest among those still held, or null when there is none.
const char* Controllers::name() const {
    return open_.empty() ? nullptr : SDL_GameControllerName(open_.front());
}

namespace {

// True only if the whole text is one finite number: "12x" leaves a character over and is refused.
bool number(std::string_view text, float& out) {
    const auto r = platform::parse_number(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// The joystick is closed before its device is detached. The two are tested apart because the index
// can be set while pad_ is null, when attaching worked but opening did not.
ScriptDevices::~ScriptDevices() {
    if (pad_) SDL_JoystickClose(pad_);
    if (pad_index_ >= 0) SDL_JoystickDetachVirtual(pad_index_);
}

// Returns an empty string for a good command and the message otherwise. It touches no device, and
// run() relies on it for the word counts and names.
std::string ScriptDevices::check(const std::vector<std::string_view>& w) {
    if (w.empty()) return "'input' needs down, up, tap, move or pad";
    if (w[0] == "down" || w[0] == "up" || w[0] == "tap") {
        if (w.size() != 2) return "'input " + std::string(w[0]) + "' takes one input name";
        if (!input_from_name(w[1]))
            return "'" + std::string(w[1]) + "' is not an input name (key:W, mouse:left, pad:a)";
        return {};
    }
    if (w[0] == "move") {
        float x = 0, y = 0;
        if (w.size() != 3 || !number(w[1], x) || !number(w[2], y)) return "'input move' takes two numbers";
        return {};
    }
    if (w[0] == "pad") {
        if (w.size() != 2 || (w[1] != "plug" && w[1] != "unplug")) return "'input pad' takes plug or unplug";
        return {};
    }
    return "'input' needs down, up, tap, move or pad, not '" + std::string(w[0]) + "'";
}

// Sends one press or release, and returns an empty string on success. Keys and mouse buttons are
// pushed as events; for the pad only the virtual device's state is set, and SDL makes the events.
std::string ScriptDevices::set(Input in, bool down) {
    SDL_Event e{};
    switch (in.device) {
        case Device::key:
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = static_cast<SDL_Scancode>(in.code);
            e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
            break;
        case Device::mouse:
            if (in.code == mouse::wheel_up || in.code == mouse::wheel_down) {
                // input_events() draws both press and release from the one wheel event, so the
                // release half of a tap sends nothing.
                if (!down) return {};
                e.type = SDL_MOUSEWHEEL;
                e.wheel.y = in.code == mouse::wheel_up ? 1 : -1;
            } else {
                e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = static_cast<Uint8>(in.code);
                e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
            }
            break;
        case Device::pad_button:
        case Device::pad_axis: {
            if (!pad_) return "no controller is plugged in ('input pad plug')";
            int r = 0;
            if (in.device == Device::pad_button) {
                r = SDL_JoystickSetVirtualButton(pad_, in.code, down ? 1 : 0);
            } else {
                // Each axis has two codes, the even one for its negative direction and the odd one
                // for its positive: code 5 is axis 2 pushed to 32767.
                const int axis = in.code / 2;
                const bool positive = in.code % 2 == 1;
                const bool trigger = axis == pad::left_trigger || axis == pad::right_trigger;
                const Sint16 full = positive ? 32767 : -32768;
                // A released stick goes back to the centre, but a trigger to its low end, where 0
                // would mean half pulled.
                r = SDL_JoystickSetVirtualAxis(pad_, axis, down ? full : (trigger ? -32768 : 0));
            }
            if (r != 0) return std::string("the virtual controller refused it (") + SDL_GetError() + ")";
            // Setting a virtual button or axis only stores the value; the update makes SDL read it
            // and queue the event.
            SDL_JoystickUpdate();
            return {};
        }
        case Device::none:
            return "no input";
    }
    if (SDL_PushEvent(&e) < 0) return std::string("SDL refused the event (") + SDL_GetError() + ")";
    return {};
}

std::string ScriptDevices::run(const std::vector<std::string_view>& w) {
    if (std::string e = check(w); !e.empty()) return e;
    if (w[0] == "move") {
        float x = 0, y = 0;
        number(w[1], x);
        number(w[2], y);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // SDL's motion fields are whole numbers, so the fraction is dropped: 2.7 moves by 2.
        e.motion.xrel = static_cast<Sint32>(x);
        e.motion.yrel = static_cast<Sint32>(y);
        return SDL_PushEvent(&e) < 0 ? std::string("SDL refused the event") : std::string();
    }
    if (w[0] == "pad") {
        if (w[1] == "plug") {
            if (pad_) return "a controller is already plugged in";
            // A game-controller type with SDL's button and axis count: SDL maps it as a standard pad.
            pad_index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, pad::axis_count,
                                                   pad::button_count, 0);
            if (pad_index_ < 0) return std::string("no virtual controller (") + SDL_GetError() + ")";
            pad_ = SDL_JoystickOpen(pad_index_);
            if (!pad_) return std::string("the virtual controller does not open (") + SDL_GetError() + ")";
            // Triggers rest at their low end.
            SDL_JoystickSetVirtualAxis(pad_, pad::left_trigger, -32768);
            SDL_JoystickSetVirtualAxis(pad_, pad::right_trigger, -32768);
            SDL_JoystickUpdate();
            return {};
        }
        if (!pad_) return "no controller is plugged in";
        SDL_JoystickClose(pad_);
        pad_ = nullptr;
        SDL_JoystickDetachVirtual(pad_index_);
        // With the index back at -1 the destructor does not detach a second time.
        pad_index_ = -1;
        return {};
    }
    // check() has already shown that the name is known, so the optional holds a value here.
    const Input in = *input_from_name(w[1]);
    if (w[0] == "tap") {
        // If the press fails, its message is returned and no release is sent.
        if (std::string e = set(in, true); !e.empty()) return e;
        return set(in, false);
    }
    return set(in, w[0] == "down");
}

}  // namespace commando::desktop
