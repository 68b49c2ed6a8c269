// The window tests' rig: a virtual X server (Xvfb) of each run's own, `commando play --lockstep
// --script` started in it with Mesa's software OpenGL, and the pictures it takes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/layout.h"
#include "support/xvfb.h"

namespace commando::window_rig {

namespace fs = std::filesystem;

inline const std::string kBinary = COMMANDO_BINARY;
inline const std::string kData = COMMANDO_TEST_DATA;
inline const std::string kBuild = COMMANDO_BUILD_DIR;
inline constexpr int kWidth = 640, kHeight = 360;

// A run's folder under the build, emptied, with its config folder made and `settings` (when given) as
// the front end's settings file in it.
inline fs::path fresh(const std::string& name, const std::string& settings = "") {
    fs::path d = fs::path(kBuild) / "desktop_test" / name;
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d / "config" / "commando");
    if (!settings.empty()) std::ofstream(d / "config" / "commando" / "settings.toml") << settings;
    return d;
}

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using commando::testing::Xvfb;

struct PlayRun {
    int status = -1;
    std::string out, err;
};

// Starts `commando play --lockstep` in the virtual display with the given script, extra environment and
// extra command-line arguments; finish() waits for it. Runs started together go side by side.
struct Started {
    pid_t pid = -1;
    std::unique_ptr<Xvfb> x;
    fs::path dir;
};

inline Started start(const std::string& script, const fs::path& dir, const std::vector<std::string>& env = {},
                     const std::vector<std::string>& extra = {}) {
    Started s{-1, std::make_unique<Xvfb>(), dir};
    if (!s.x->error().empty()) return s;
    fs::create_directories(dir);
    const fs::path scn = dir / "script.scn";
    std::ofstream(scn) << script;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::setenv("DISPLAY", s.x->display().c_str(), 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The window's settings file of this run's own, never the user's.
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        const std::string supp = "suppressions=" + kData + "/support/lsan.supp:print_suppressions=0";
        ::setenv("LSAN_OPTIONS", supp.c_str(), 1);
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            // Mesa unloads its driver at exit, before the leak check, and then its leaks have no module
            // name to suppress by: loading it up front keeps it mapped.
            for (const char* dri : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                    "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
                if (fs::exists(dri)) {
                    ::setenv("LD_PRELOAD", dri, 1);
                    ::setenv("ASAN_OPTIONS", (std::string(asan) + ":verify_asan_link_order=0").c_str(), 1);
                    break;
                }
        }
        for (const std::string& e : env) {
            auto eq = e.find('=');
            ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        int out = ::open((dir / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<std::string> args = {kBinary,
                                         "play",
                                         "--lockstep",
                                         "--window",
                                         std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                         "--script",
                                         scn.string(),
                                         "--screenshot",
                                         (dir / "shots").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(kBinary.c_str(), argv.data());
        ::_exit(127);
    }
    return s;
}

inline PlayRun finish(Started s) {
    PlayRun r;
    if (s.pid < 0) {
        r.err = s.x->error();
        return r;
    }
    const fs::path& dir = s.dir;
    int st = 0;
    ::waitpid(s.pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(dir / "stdout");
    r.err = slurp(dir / "stderr");
    return r;
}

inline PlayRun play(const std::string& script, const fs::path& dir,
                    const std::vector<std::string>& env = {}) {
    return finish(start(script, dir, env));
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool load(const fs::path& p) {
        int n = 0;
        unsigned char* data = stbi_load(p.c_str(), &w, &h, &n, 3);
        if (!data) return false;
        rgb.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        stbi_image_free(data);
        return true;
    }
    // Spread of brightness: a blank or single-colour picture has none.
    double spread() const {
        double sum = 0, sq = 0;
        const std::size_t n = rgb.size() / 3;
        for (std::size_t i = 0; i < n; ++i) {
            double l = 0.3 * rgb[3 * i] + 0.59 * rgb[3 * i + 1] + 0.11 * rgb[3 * i + 2];
            sum += l;
            sq += l * l;
        }
        double mean = sum / static_cast<double>(n);
        return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
    }
};

// Mean difference per channel of two pictures inside a rectangle of the layout's canvas.
inline double difference(const Picture& a, const Picture& b, const commando::content::Rect& r) {
    const float s = static_cast<float>(a.w) / commando::content::kCanvasWidth;
    const int x0 = static_cast<int>(r.x * s), y0 = static_cast<int>(r.y * s);
    const int x1 = std::min(a.w, static_cast<int>((r.x + r.w) * s));
    const int y1 = std::min(a.h, static_cast<int>((r.y + r.h) * s));
    double total = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c, ++n) {
                std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.w) + x) * 3 + c;
                total += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
            }
    return n ? total / static_cast<double>(n) : 0;
}

}  // namespace commando::window_rig
