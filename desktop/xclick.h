// The window system's own events, made through the X server as a person's or a window manager's would
// arrive: a click (the test extension moves the pointer and presses the left button), the input focus
// going to another window and back, a key, the window resized. Kept apart because X11's headers define macros
// (None, Status, Bool) that clash with the game's names.
#pragma once

#include <string>

struct SDL_Window;

namespace commando::desktop {

// Each returns "" when the request reached the X server, else why it could not be sent. The events it
// causes come back to the window through SDL's queue, as any other.

// A left click at (x, y) of the window.
std::string x11_click(SDL_Window* window, int x, int y);
// A key (by SDL's scancode) going down or up on the keyboard, to whichever window has the focus; "" also
// when the X server's keymap has no key for it.
std::string x11_key(SDL_Window* window, int scancode, bool down);
// The keyboard focus taken from the window (to no window, as when the player switches to another
// program), or given back to it.
std::string x11_focus(SDL_Window* window, bool on);
// The window resized to `width` x `height`, as when the player drags its border.
std::string x11_resize(SDL_Window* window, int width, int height);

}  // namespace commando::desktop
