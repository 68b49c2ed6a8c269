// A page has no X server to send synthetic input through: each request says so.
#include "desktop/xclick.h"

namespace commando::desktop {

namespace {
const char* kNone = "no X server in a browser";
}

std::string x11_click(SDL_Window*, int, int) {
    return kNone;
}
std::string x11_key(SDL_Window*, int, bool) {
    return kNone;
}
std::string x11_focus(SDL_Window*, bool) {
    return kNone;
}
std::string x11_resize(SDL_Window*, int, int) {
    return kNone;
}

}  // namespace commando::desktop
