#include "desktop/xclick.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace commando::desktop {

std::string x11_click(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11)
        return "'click' needs an X11 window";
    Display* d = wm.info.x11.display;
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor))
        return "the X server has no XTest extension";
    SDL_WarpMouseInWindow(window, x, y);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return {};
}

}  // namespace commando::desktop
