// A real click through the X server (its test extension): the pointer moves to a point of the window
// and the left button goes down and up as a person's would. Kept apart because X11's headers define
// macros (None, Status, Bool) that clash with the game's names.
#pragma once

#include <string>

struct SDL_Window;

namespace commando::desktop {

// "" when the click was sent, else why it could not be.
std::string x11_click(SDL_Window* window, int x, int y);

}  // namespace commando::desktop
