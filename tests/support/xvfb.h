// A virtual X server (Xvfb) of one run's own, on a display number it picks itself (-displayfd): runs
// side by side never share a screen, so a click always lands in its own window.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace commando::testing {

class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes its display number once it takes connections; reading waits for that.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not start (is the xvfb package installed? scripts/setup.sh installs it)";
            return;
        }
        display_ = ":" + number;
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool up() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }
    // What a shell command line needs in front to draw in it (the system's GL and X libraries keep
    // memory to the end: no leak report under a sanitizer build).
    std::string env() const {
        return "DISPLAY=" + display_ +
               " ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ";
    }

  private:
    pid_t pid_ = -1;
    std::string display_, error_;
};

}  // namespace commando::testing
