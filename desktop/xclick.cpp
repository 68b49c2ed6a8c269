/*
 * Sends synthetic input and window requests to the X server over the connection SDL already holds.
 * The public functions share one course: x11_of() fetches the display and window, the key and
 * click paths also probe for XTest, then the requests are issued and XSync() pushes them out. A
 * non-empty result is returned before any of those requests is made. Nothing is kept between
 * calls, and the display stays SDL's, so it is not closed here.
 */
#include "desktop/xclick.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace commando::desktop {

namespace {

// Sets both outputs only on success; under another video driver, such as Wayland, it returns false
// and leaves them untouched.
bool x11_of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo wm;
    // SDL checks this version to learn the struct's layout, so it must be filled in before the
    // query.
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    display = wm.info.x11.display;
    xwindow = wm.info.x11.window;
    return true;
}

// The X key symbol of the key at an SDL scancode, in the X server's own layout: SDL's key for it, whose
// printable codes are the symbols' own, and a table for the rest. 0 when there is none.
KeySym keysym_of(int scancode) {
    const SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    switch (k) {
        case SDLK_RETURN:
            return XK_Return;
        case SDLK_ESCAPE:
            return XK_Escape;
        case SDLK_BACKSPACE:
            return XK_BackSpace;
        case SDLK_TAB:
            return XK_Tab;
        case SDLK_DELETE:
            return XK_Delete;
        default:
            break;
    }
    // Printable ASCII symbols equal their character codes: SDLK_a is 0x61, and so is XK_a. The
    // keys in the switch fall outside this range.
    if (k >= 0x20 && k < 0x7f) return static_cast<KeySym>(k);
    // Both sequences are consecutive, so F5 gives XK_F1 + 4, which is XK_F5.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return XK_F1 + (scancode - SDL_SCANCODE_F1);
    struct Pair {
        int scancode;
        KeySym sym;
    };
    static constexpr Pair kOthers[] = {
        {SDL_SCANCODE_LEFT, XK_Left},       {SDL_SCANCODE_RIGHT, XK_Right},
        {SDL_SCANCODE_UP, XK_Up},           {SDL_SCANCODE_DOWN, XK_Down},
        {SDL_SCANCODE_PAGEUP, XK_Prior},    {SDL_SCANCODE_PAGEDOWN, XK_Next},
        {SDL_SCANCODE_HOME, XK_Home},       {SDL_SCANCODE_END, XK_End},
        {SDL_SCANCODE_INSERT, XK_Insert},   {SDL_SCANCODE_LCTRL, XK_Control_L},
        {SDL_SCANCODE_RCTRL, XK_Control_R}, {SDL_SCANCODE_LSHIFT, XK_Shift_L},
        {SDL_SCANCODE_RSHIFT, XK_Shift_R},  {SDL_SCANCODE_LALT, XK_Alt_L},
        {SDL_SCANCODE_RALT, XK_Alt_R},      {SDL_SCANCODE_KP_ENTER, XK_KP_Enter}};
    for (const Pair& p : kOthers)
        if (p.scancode == scancode) return p.sym;
    return 0;
}

}  // namespace

std::string x11_key(SDL_Window* window, int scancode, bool down) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w)) return "a key through the window system needs an X11 window";
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor))
        return "the X server has no XTest extension";
    const KeySym sym = keysym_of(scancode);
    // Zero covers both a scancode without a symbol and a symbol the server's keymap lacks.
    const KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
    if (code == 0) return "the X server's keyboard has no key for scancode " + std::to_string(scancode);
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    // Xlib buffers requests; this flushes them and waits for the server. False keeps queued events
    // for SDL to read.
    XSync(d, False);
    return {};
}

std::string x11_click(SDL_Window* window, int x, int y) {
    Display* d = nullptr;
    Window w = 0;
    if (!x11_of(window, d, w)) return "'click' needs an X11 window";
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor))
        return "the X server has no XTest extension";
    // The warp must come first: the button events carry no position and land wherever the pointer
    // is.
    SDL_WarpMouseInWindow(window, x, y);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return {};
}

// When focus is given back the window must be viewable, or the server answers with BadMatch.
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
    // Both sizes must be positive: the server rejects zero, and a negative value would wrap to a
    // huge unsigned one.
    XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(d, False);
    return {};
}

}  // namespace commando::desktop
