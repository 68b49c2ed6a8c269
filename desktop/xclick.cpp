#include "desktop/xclick.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace commando::desktop {

namespace {

bool x11_of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    display = wm.info.x11.display;
    xwindow = wm.info.x11.window;
    return true;
}

}  // namespace

std::string x11_click(SDL_Window* window, int x, int y) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w)) return "'click' needs an X11 window";
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor))
        return "the X server has no XTest extension";
    SDL_WarpMouseInWindow(window, x, y);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return {};
}

std::string x11_focus(SDL_Window* window, bool on) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w)) return "'window focus' needs an X11 window";
    // Focus on no window at all: the server tells the window it lost it, as a switch to another
    // program does.
    XSetInputFocus(d, on ? w : static_cast<Window>(0), RevertToNone, CurrentTime);
    XSync(d, False);
    return {};
}

std::string x11_resize(SDL_Window* window, int width, int height) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w)) return "'window size' needs an X11 window";
    XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(d, False);
    return {};
}

}  // namespace commando::desktop
