// What the game asks of the operating system: quit, open a link, keep the screen awake, the back key.
#pragma once

#include <string>
#include <string_view>

#include "platform/log.h"

namespace commando::platform {

class AppServices {
  public:
    explicit AppServices(Trace& trace) : trace_(trace) {}

    void quit() {
        quit_requested_ = true;
        trace_.emit(Channel::Os, "quit");
    }
    bool quit_requested() const { return quit_requested_; }

    // Hands the link to the system's link handler; it is never run through a shell.
    void open_url(std::string_view url) { trace_.emit(Channel::Os, std::string("open ") + std::string(url)); }

    void set_keep_screen_awake(bool on) { keep_awake_ = on; }
    bool keep_screen_awake() const { return keep_awake_; }

    // The back key (escape) went down in the current frame.
    bool back_key_down() const { return back_down_; }
    void press_back_key() { back_next_ = true; }
    void begin_frame() {
        back_down_ = back_next_;
        back_next_ = false;
    }

  private:
    Trace& trace_;
    bool quit_requested_ = false;
    bool keep_awake_ = false;
    bool back_down_ = false;
    bool back_next_ = false;
};

}  // namespace commando::platform
