#include "desktop/play.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "content/layout.h"
#include "content/looks.h"
#include "desktop/controls.h"
#include "desktop/cubes.h"
#include "desktop/feedback.h"
#include "desktop/gl.h"
#include "desktop/icon_art.h"
#include "desktop/particle_pass.h"
#include "desktop/player_controls.h"
#include "desktop/screens.h"
#include "desktop/sound.h"
#include "desktop/surfaces.h"
#include "desktop/touch.h"
#include "desktop/ui_render.h"
#include "desktop/world.h"
#include "desktop/world_target.h"
#include "desktop/xclick.h"
#include "platform/replace_file.h"
#include "replay/recorder.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::desktop {

namespace {

// Game time per engine step. Steps have this length whatever the screen's refresh rate, so drawing
// speed changes how many steps a frame runs and not how the game behaves.
constexpr double kStep = 1.0 / 60.0;
// A stall longer than this is not made up: the game slows rather than running fast to catch up.
constexpr double kMaxFrame = 0.25;
// Bounds the work of one drawn frame: 8 steps are about 133 ms of game time. Without a bound,
// steps slower than real time would lengthen the next frame and so ask for still more steps.
constexpr int kMaxStepsPerFrame = 8;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// When the program's own code began (its libraries loaded), for the time to the first frame.
const Clock::time_point kProgramStart = Clock::now();

// A script line's words after its command, split at blanks.
std::vector<std::string_view> split_words(const std::string& text) {
    // The words are views into `text`, so the caller's string must outlive them. Blanks in a row
    // give no empty words: for "down  key:W" the second blank has j == i and is skipped. At the
    // last word `find` gives npos, which `min` turns into the text's length.
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t j = std::min(text.find(' ', i), text.size());
        if (j > i) words.emplace_back(text.data() + i, j - i);
        i = j + 1;
    }
    return words;
}

// The signal that asked the run to end. SDL's own handlers would turn it into a quit event that only
// the interactive loop reads; with ours a script's run ends at its next frame too.
volatile std::sig_atomic_t g_stop_signal = 0;
extern "C" void on_stop_signal(int sig) {
    g_stop_signal = sig;
}

// The picture goes to a temporary file in the folder and is renamed over the name: a failed write
// leaves no part of a picture, and a link planted at the name is replaced, never followed.
std::string write_png(const std::filesystem::path& dir, const std::string& name, int w, int h,
                      const unsigned char* rgb) {
    std::string png;
    stbi_flip_vertically_on_write(1);  // GL rows run bottom up; PNG rows top down
    const auto sink = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    const std::string path = (dir / (name + ".png")).string();
    if (!stbi_write_png_to_func(sink, &png, w, h, 3, rgb, w * 3)) return "cannot write " + path;
    const int e = platform::replace_file(path, png, 0644);
    if (e == 0) return {};
    return "cannot write " + path + ": " + std::strerror(e);
}

const char* kNoWindowAdvice =
    "Without a screen, 'commando autoplay' plays the whole campaign headless, and 'commando script' runs a "
    "scenario.";

// What a played session keeps between drawn frames.
struct Session {
    explicit Session(const content::GameOptions& go) : game(go), recorder(game.engine()) {}
    content::Game game;
    replay::Recorder recorder;
    double acc = 0;
    Clock::time_point last = Clock::now();
    long long after = 0;
};

// Everything a window needs; one per run.
class Window {
  public:
    // The options and both streams are held by reference, so they must outlive the window.
    Window(const PlayOptions& o, std::ostream& out, std::ostream& err) : o_(o), out_(out), err_(err) {}
    // Runs after a failed `open` too, so `shutdown` has to cope with a window, context or
    // interface that was never made.
    ~Window() { shutdown(); }

    // False (and a message) when there is no display or no OpenGL 3.3 core.
    bool open();
    int play_interactive();
    // The same, a drawn frame at a time (the browser calls each): begin, frames until one says the
    // player is done, end.
    void begin_interactive();
    bool interactive_frame();
    void end_interactive();
    const view::SceneView& view() const { return view_; }
    const Settings& settings() const { return player_.settings(); }
    bool widget_centre(const std::string& name, float& x, float& y);
    void pointer_released();
    int play_script();
    int play_replay();

  private:
    void shutdown();
    void bind(content::Game& game);
    void after_step();
    // The next step's input from the pointer and the devices (and the touches, in play), with the pause a
    // lost focus left.
    void take_input(bool touch = false);
    // One game step, the same on every path (play, a window script, a click): `input_` applied, the
    // frame run, the view read and heard; `recorder`, when there is one, notes the input and the step.
    // A refused press is in `result_.refused`; with `refusal_stops` nothing more runs then.
    void step(content::Game& game, replay::Recorder* recorder, bool refusal_stops = false);
    // After an input is applied: an ad closed or skipped is heard (a button's press, however it came,
    // the view reports).
    void note_press() { cue_.pressed = result_.ad_closed || result_.ad_skipped; }
    void take_view();
    void pump(bool scripted);
    void on_event(const SDL_Event& e, bool scripted);
    void focus_lost();
    // In a mission, the next step presses its pause button (false elsewhere).
    bool press_pause();
    std::string await_window_event(Uint8 kind, const char* what);
    std::string window_command(const std::vector<std::string_view>& words);
    std::string key_through_x(const std::vector<std::string_view>& words);
    void device_frame(content::Game& game);
    void draw(float alpha, double world_time);
    void present();
    // The graphics settings kept agreeing and applied to the renderer; an automatic preset picked
    // from the first frames of a mission.
    void apply_graphics();
    // The start's work left for after the first frame: the world's textures given to the renderers once
    // made, then the driver's shader variants built by drawing once. `now`: all of what is left (the
    // frame draws the world), else the next piece.
    void settle(bool now);
    void update_capture();
    LockstepHooks::Outcome screenshot(const std::string& name);
    std::string click(const std::string& name);
    void log_frame(double frame_ms, double step_ms, double view_ms, double draw_ms, double present_ms,
                   int steps);

    const PlayOptions& o_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<Session> session_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool imgui_ = false;
    int width_ = 0, height_ = 0;
    std::optional<content::Layout> layout_;
    std::optional<content::Looks> looks_;
    content::Game* game_ = nullptr;
    view::ViewOptions view_options_;
    view::SceneView view_;
    view::PlayerInput input_;
    glm::mat4 world_vp_{1.0f};     // the world's camera of the frame being drawn
    view::ObjHandle focus_press_;  // pressed in the next step (the pause, when focus went away)
    view::InputResult result_;
    PlayerControls player_{err_};  // settings, bindings, controllers, captions
    World world_{player_.settings()};
    Surfaces surfaces_;
    Cubes cubes_, gun_, store_;
    Feedback feedback_;
    ParticlePass particles_;
    Screens screens_{player_.settings()};
    UiRenderer ui_;
    Sound sound_;
    SoundCues cues_;
    CueStep cue_;  // what the step was besides the view: set before it, heard after it
    KeyState controls_;
    Touch touch_;
    bool quit_ = false;
    bool focused_ = true;
    bool held_ = false;  // the game waits for focus to return
    double view_ms_ = 0;
    double scene_ms_ = 0;  // the renderer's part of reading the views of this frame
    std::unique_ptr<std::ofstream> timing_;
    Clock::time_point last_shown_ = Clock::now();
    double world_ms_ = 0;
    // The world's drawing in the first frames of a mission, while the preset or the resolution is
    // automatic.
    std::array<double, 24> pick_ms_{};
    std::size_t picks_ = 0;
    GraphicsPreset picked_ = GraphicsPreset::automatic;
    Resolution picked_resolution_ = Resolution::automatic;
    WorldTarget world_target_;
    long long drawn_ = 0;
    // This frame's drawing is split into its passes for the timing figures (see `timing_passes`).
    bool split_ = false;
    // Milliseconds from the program's start to open(), to its window's OpenGL, to its end.
    std::array<double, 3> start_ms_{};
    int warmed_ = 0;        // parts of the warm-up drawn: the world, the gun, the store, particles
    bool devices_ = false;  // a script feeds device input: its events are the player's
    // The interface's clock (key repeat, a binding's wait): real time in play, a step a frame in lockstep.
    float ui_dt_ = static_cast<float>(kStep);
};

bool Window::open() {
    start_ms_[0] = ms_since(kProgramStart);
    g_stop_signal = 0;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        err_ << "commando play: no display to open a window on (" << SDL_GetError() << ").\n"
             << kNoWindowAdvice << '\n';
        return false;
    }
    // With no display SDL falls back to a driver that shows nothing: only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        err_ << "commando play: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set).\n"
             << kNoWindowAdvice << '\n';
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kContextMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kContextMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        kContextEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Touch::init();
    // A browser shows a page its game controllers only once a button on one is pressed: there they are
    // looked for after the first frame, with the sound.
    if (!o_.shown_on_return) player_.init();
    // The settings file's window, unless the command line asked for one (or the run is a test's).
    const Settings& st = player_.settings();
    const bool as_set = !o_.lockstep && o_.width == 1280 && o_.height == 720 && !o_.fullscreen && o_.vsync;
    // High-DPI: the drawable is in the screen's own pixels (a browser's canvas at its pixel ratio).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (as_set ? st.fullscreen : o_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ =
        SDL_CreateWindow("commando", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         as_set ? st.window_width : o_.width, as_set ? st.window_height : o_.height, flags);
    if (!window_) {
        err_ << "commando play: cannot open a window with OpenGL (" << SDL_GetError() << ").\n"
             << kNoWindowAdvice << '\n';
        return false;
    }
    // The window's own icon, the package's picture drawn at a size window managers scale down well;
    // SDL keeps a copy of the pixels.
    {
        constexpr int kIcon = 64;
        std::vector<std::uint8_t> icon = draw_icon(kIcon);
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), kIcon, kIcon, 32, kIcon * 4,
                                                                SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(window_, s);
            SDL_FreeSurface(s);
        }
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        err_
            << "commando play: OpenGL 3.3 core is not available here (" << SDL_GetError()
            << "). Update the graphics driver, or try LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software renderer.\n"
            << kNoWindowAdvice << '\n';
        return false;
    }
    start_ms_[1] = ms_since(kProgramStart);
    SDL_GL_SetSwapInterval((as_set ? st.vsync : o_.vsync) && !o_.lockstep ? 1 : 0);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);

    std::string error;
    // Made after the first frame; the renderers draw plain colours until `settle` gives them the
    // textures.
    surfaces_.prepare(texture_texels(player_.settings()));
    Quality in_hand;
    in_hand.shadow_size = 0;
    in_hand.sky = false;
    in_hand.ground_occlusion = false;
    in_hand.textures = World::quality(player_.settings()).textures;
    for (Cubes* c : {&cubes_, &gun_, &store_})
        c->set_boxes_from_texture(o_.boxes_from_texture);
    if (!cubes_.init(error, surfaces_.texture(), World::quality(player_.settings()), surfaces_.size()) ||
        !gun_.init(error, surfaces_.texture(), in_hand, surfaces_.size()) ||
        !store_.init(error, surfaces_.texture(), in_hand, surfaces_.size())) {
        err_ << "commando play: " << error << '\n';
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!screens_.init(error)) err_ << "commando play: " << error << '\n';
    if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
        err_ << "commando play: the interface renderer does not start on this OpenGL\n";
        return false;
    }
    imgui_ = true;
    if (!ui_.init(error)) {
        err_ << "commando play: " << error << '\n';
        return false;
    }
    if (!particles_.init(error)) err_ << "commando play: " << error << "; drawing no particles\n";

    layout_ = content::load_layout(content::layout_dir(), error);
    if (!layout_) {
        err_ << error << '\n';
        return false;
    }
    view_options_.layout = &*layout_;
    // The looks are content like the missions: a looks file that cannot be read stops the window.
    looks_ = content::load_looks(content::looks_file(), error);
    if (!looks_) {
        err_ << error << '\n';
        return false;
    }
    view_options_.alternate_frontend = o_.frontend == content::Frontend::Alternate;
    world_.set_seed(o_.seed);
    screens_.set_layout(&*layout_);
    screens_.set_looks(&*looks_);

    if (!o_.timing_file.empty()) {
        timing_ = std::make_unique<std::ofstream>(o_.timing_file);
        *timing_
            << "frame_ms step_ms view_ms draw_ms present_ms steps scene_changed world_ms scene_ms shadow_ms "
               "opaque_ms sky_ms clear_ms\n";
    }
    start_ms_[2] = ms_since(kProgramStart);
    return true;
}

void Window::shutdown() {
    if (timing_) {
        // Resident memory now and at its peak, for the benchmark.
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0)
                *timing_ << "# " << line << '\n';
        timing_.reset();
    }
    sound_.close();
    if (imgui_) {
        ui_.shutdown();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
    }
    world_target_.shutdown();
    cubes_.shutdown();
    particles_.shutdown();
    gun_.shutdown();
    store_.shutdown();
    surfaces_.shutdown();
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    gl_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

void Window::bind(content::Game& game) {
    // Script commands call this before they work, since one may run before any frame was shown.
    // For the game already bound it costs nothing and leaves the view alone.
    if (game_ == &game) return;
    game_ = &game;
    auto t = Clock::now();
    view::read_view(game.engine(), view_options_, view_);
    // Set, not added to, as this read starts the count afresh. The first view of a game comes from
    // here without `after_step`, so no sounds are played for it.
    view_ms_ = ms_since(t);
    scene_ms_ = 0;
    take_view();
}

// The renderer's part of reading a view: a new scene's look (colours, scenery), then what the step did.
void Window::take_view() {
    const auto t = Clock::now();
    if (view_.scene_changed) {
        world_.set_theme(view_.theme, &*looks_);
        const ThemeSound heard =
            view_.theme.mission ? theme_sound(view_.theme.sky, view_.theme.ground) : ThemeSound{};
        cue_.ambience = heard.ambience;
        cue_.ground = heard.ground;
    }
    world_.after_read(view_);
    feedback_.after_read(view_, player_.settings(), world_);
    scene_ms_ += ms_since(t);
}

// After each game step: the view is read, and what the step started is heard and seen.
void Window::take_input(bool touch) {
    next_input(controls_, view_, screens_, static_cast<float>(width_), static_cast<float>(height_), input_);
    player_.next_input(view_, static_cast<float>(kStep), input_);
    if (touch) touch_.next_input(view_, player_.settings(), input_);
    if (focus_press_.slot != UINT32_MAX) {
        // The window lost focus in play: the next step presses the pause button.
        input_.press = focus_press_;
        focus_press_ = {};
    }
}

void Window::step(content::Game& game, replay::Recorder* recorder, bool refusal_stops) {
    view::apply_input(game.engine(), game.state(), input_, result_);
    note_press();
    if (refusal_stops && !result_.refused.empty()) return;
    if (recorder) {
        recorder->input(input_);
        recorder->before_step();
    }
    game.engine().run_frame(kStep);
    if (recorder) recorder->after_step();
    after_step();
}

void Window::after_step() {
    world_.before_read(view_);
    auto t = Clock::now();
    view::read_view(game_->engine(), view_options_, view_);
    view_ms_ += ms_since(t);
    take_view();
    if (Mixer* m = sound_.mixer()) {
        cue_.levels = player_.sound_levels();
        cue_.fire_held = input_.held(view::buttons::Fire);
        cues_.step(view_, cue_, *m);
    }
    cue_.pressed = false;
    player_.after_step(view_, static_cast<float>(kStep));
}

void Window::update_capture() {
    const bool want = view_.camera.present && !Screens::panel_up(view_) && focused_ && !view_.player.dead &&
                      !player_.screen_open() && !touch_.active();
    if (o_.lockstep) {
        // A lockstep run leaves the pointer free (a test's display shares it), but in play its motion
        // and buttons look and fire as a held pointer's would, so a script can aim by mouse.
        if (want != controls_.captured) controls_.fire = false;
        controls_.captured = want;
        return;
    }
    if (want != controls_.captured) {
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        controls_.captured = want;
        controls_.fire = false;
    }
}

void Window::pump(bool scripted) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    controls_.pixel_scale = w > 0 && width_ > 0 ? static_cast<float>(width_) / static_cast<float>(w) : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        on_event(e, scripted);
    if (g_stop_signal) quit_ = true;
}

void Window::on_event(const SDL_Event& e, bool scripted) {
    if (e.type == SDL_QUIT) quit_ = true;
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
            SDL_GL_GetDrawableSize(window_, &width_, &height_);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) focus_lost();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focused_ = true;
            held_ = false;
        }
    }
    if ((!scripted || devices_) && touch_.event(e, view_, screens_, static_cast<float>(width_),
                                                static_cast<float>(height_), controls_.pixel_scale))
        return;
    if ((!scripted || devices_) && !player_.event(e, controls_.captured)) map_event(e, controls_);
}

void Window::focus_lost() {
    focused_ = false;
    // What was held or toggled on is let go: its release may never reach an unfocused window.
    player_.focus_lost();
    const bool captured = controls_.captured;
    const float sensitivity = controls_.sensitivity;
    const float pixel_scale = controls_.pixel_scale;
    controls_ = KeyState{};
    controls_.captured = captured;
    controls_.sensitivity = sensitivity;
    controls_.pixel_scale = pixel_scale;
    // In a mission the player comes back to the pause panel; elsewhere the game waits.
    if (!press_pause()) held_ = true;
}

bool Window::press_pause() {
    const view::Widget* pause = nullptr;
    for (const view::Widget& w : view_.widgets)
        if (w.interactable && w.role == view::WidgetRole::Pause) pause = &w;
    if (!pause || !view_.camera.present || Screens::panel_up(view_)) return false;
    focus_press_ = pause->handle;
    return true;
}

void Window::pointer_released() {
    if (controls_.captured) press_pause();
}

// The X server's events come back through SDL's queue (a focus change after SDL's short settling
// time): waits for the one asked for, handling whatever arrives meanwhile as the loop does.
std::string Window::await_window_event(Uint8 kind, const char* what) {
    // Real time, however many other events come meanwhile; generous for a loaded machine.
    const Uint64 deadline = SDL_GetTicks64() + 5000;
    SDL_Event e;
    while (SDL_GetTicks64() < deadline) {
        // Waits in slices of 20 ms, so the deadline is looked at even when no event arrives.
        if (!SDL_WaitEventTimeout(&e, 20)) continue;
        // Handled before it is compared, so `focused_` and the pixel size are already up to date
        // when the caller gets its answer.
        on_event(e, true);
        if (e.type == SDL_WINDOWEVENT && e.window.event == kind) return {};
    }
    return std::string("the window was not told of ") + what;
}

// A script's key goes through the X server as a keyboard's would, so it reaches the window only while
// the window has the focus and comes back through SDL's own keyboard handling. "no" when the line is
// not a key's, or the server's keyboard has no such key (then it goes in as an SDL event).
std::string Window::key_through_x(const std::vector<std::string_view>& w) {
    // The result has three meanings: "no" hands the line back to the caller to try another way, an
    // empty string means it was done, and other text is an error for the script.
    if (w.size() != 2 || (w[0] != "down" && w[0] != "up" && w[0] != "tap") || w[1].rfind("key:", 0) != 0)
        return "no";
    // Comes before the name is looked up, so a line that is refused ends with its message and the
    // optional below is not read for it.
    if (std::string e = PlayerControls::check_script(w); !e.empty()) return e;
    const Input in = *input_from_name(w[1]);
    for (const bool down : {true, false}) {
        // The first pass presses and the second releases. "down" skips the second, "up" skips the
        // first, and "tap" goes through both.
        if (w[0] == (down ? "up" : "down")) continue;
        if (!x11_key(window_, in.code, down).empty()) return "no";
        // Taken in after each half, so the press of a tap has been handled before its release is
        // sent.
        pump(true);
    }
    return {};
}

// "window focus out|in", "window size W H": the window system's own events, through the X server.
std::string Window::window_command(const std::vector<std::string_view>& w) {
    if (w.size() == 2 && w[0] == "focus" && (w[1] == "out" || w[1] == "in")) {
        const bool on = w[1] == "in";
        // Asking for the state the window is already in would bring no event, and the wait below
        // would run to its deadline.
        if (on == focused_)
            return on ? "the window has the focus already" : "the window has no focus to lose";
        if (std::string e = x11_focus(window_, on); !e.empty()) return e;
        return await_window_event(on ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST,
                                  on ? "the focus coming back" : "the focus going");
    }
    if (w.size() == 3 && w[0] == "size") {
        int size[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const std::string_view t = w[static_cast<std::size_t>(i) + 1];
            const auto r = std::from_chars(t.data(), t.data() + t.size(), size[i]);
            // The whole word must be a number: "800px" stops at the "p", so `r.ptr` falls short of
            // the end and the word is refused, as are 63 and 8193.
            if (r.ec != std::errc{} || r.ptr != t.data() + t.size() || size[i] < 64 || size[i] > 8192)
                return "'window size' takes a width and a height in pixels, 64 to 8192, not '" +
                       std::string(t) + "'";
        }
        int now_w = 0, now_h = 0;
        SDL_GetWindowSize(window_, &now_w, &now_h);
        // The window has this size already, so no event would follow; it counts as done at once.
        if (now_w == size[0] && now_h == size[1]) return {};
        if (std::string e = x11_resize(window_, size[0], size[1]); !e.empty()) return e;
        return await_window_event(SDL_WINDOWEVENT_SIZE_CHANGED, "its new size");
    }
    return "'window' takes focus out, focus in or size W H";
}

// One step of a window script whose input comes from the devices, as in play: while the game is held
// for the focus the frame is drawn and the game waits.
void Window::device_frame(content::Game& game) {
    update_capture();
    pump(true);
    if (!held_) {
        take_input();
        step(game, nullptr);
    }
    draw(1.0f, view_.time);
    present();
}

void Window::apply_graphics() {
    player_.keep_graphics(picked_, picked_resolution_);
    picked_ = GraphicsPreset::automatic;
    picked_resolution_ = Resolution::automatic;
    const Settings& s = player_.settings();
    const int texels = texture_texels(s);
    if (texels != surfaces_.size()) {
        // Made again at the new size; plain colours until they are there.
        for (Cubes* c : {&cubes_, &gun_, &store_})
            c->set_textures(0, texels);
        surfaces_.prepare(texels);
    }
    Quality q = World::quality(s);
    if (q == cubes_.quality()) return;
    std::string error;
    if (!cubes_.set_quality(q, error)) err_ << "commando play: " << error << '\n';
    for (Cubes* c : {&gun_, &store_}) {
        Quality in_hand = c->quality();
        in_hand.textures = q.textures;
        if (!c->set_quality(in_hand, error)) err_ << "commando play: " << error << '\n';
    }
}

void Window::settle(bool now) {
    if (!surfaces_.done()) {
        if (!now && !surfaces_.step()) return;
        if (!surfaces_.finish())
            err_ << "commando play: the world's textures do not load; drawing plain colours\n";
        for (Cubes* c : {&cubes_, &gun_, &store_})
            c->set_textures(surfaces_.texture(), surfaces_.size());
        if (!now) return;
    }
    // Draw once with every state the frames use, so the driver builds its shader variants before the
    // first frame of a mission (a software renderer compiles them on first use), with the textures
    // they will read; a part a frame while there is time.
    for (const int until = now ? 4 : warmed_ + 1; warmed_ < until; ++warmed_) {
        glViewport(0, 0, width_, height_);
        const glm::mat4 warm = glm::mat4(1.0f);
        if (warmed_ < 3) {
            Cubes& c = warmed_ == 0 ? cubes_ : warmed_ == 1 ? gun_ : store_;
            c.add_box(glm::vec3(0), glm::vec3(0.1f), glm::vec4(1));
            c.add_box(glm::vec3(0), glm::vec3(0.1f), glm::vec4(1, 1, 1, 0.5f));
            c.draw(warm, glm::vec3(0), world_.lighting(), true);
        } else {
            auto one = std::make_unique<Particles>();
            one->muzzle(glm::vec3(0), glm::vec3(0, 0, 1), 0, false);
            particles_.draw(*one, 0.01, warm, glm::vec3(0, 0, -1), world_.lighting());
        }
    }
}

void Window::draw(float alpha, double world_time) {
    apply_graphics();
    split_ = timing_ && drawn_ % std::max(o_.timing_passes, 1) == 0;
    world_ms_ = 0;
    cubes_.set_timed(split_);
    // What the start left for later: all of it now when the frame shows the world (or the store's
    // gun), else a piece after the first frame is shown.
    const bool world_now = view_.camera.present || view_.store.shown;
    if ((!surfaces_.done() || warmed_ < 4) && (world_now || drawn_ > 0)) settle(world_now);
    glViewport(0, 0, width_, height_);
    // The world at the resolution's share of the window's pixels, stretched over the window by the 2D
    // layer, which draws the rest of itself at all of them.
    const float scale = o_.page_scales ? 1.0f : resolution_scale(player_.settings().resolution);
    const int world_w = WorldTarget::scaled(width_, scale), world_h = WorldTarget::scaled(height_, scale);
    const bool scaled = view_.camera.present && scale < 1 && width_ > 0 && height_ > 0 &&
                        world_target_.begin(world_w, world_h);
    Lighting light = world_.lighting();
    light.time = static_cast<float>(world_time);
    light.pixel = 2 * std::tan(glm::radians(player_.settings().field_of_view) / 2) /
                  static_cast<float>(std::max(scaled ? world_h : height_, 1));
    if (view_.camera.present)
        glClearColor(light.sky.r, light.sky.g, light.sky.b, 1);
    else
        glClearColor(0.08f, 0.1f, 0.13f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto world_start = Clock::now();
    if (view_.camera.present && width_ > 0 && height_ > 0) {
        glm::vec3 eye;
        const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
        const Settings& st = player_.settings();
        CameraNudge nudge = feedback_.nudge(player_.aim(), st.field_of_view, st.reduce_shake, world_time);
        glm::mat4 vp = world_.view_proj(view_, alpha, aspect, eye, nudge);
        world_vp_ = vp;
        // The gun in hand keeps the player's own field of view while the sights narrow the world's.
        nudge.fov = 0;
        const glm::mat4 gun_vp = world_.view_proj(view_, alpha, aspect, eye, nudge);
        world_.build(view_, alpha, world_time, cubes_, gun_);
        // Behind the scope the gun is out of sight.
        if (player_.aim().scoped()) gun_.clear();
        // The gun in hand takes the nearest slice of depth, so it never sinks into a wall. All opaque,
        // it is drawn first: the world behind it then fails the depth test instead of being shaded and
        // painted over (the picture is the same).
        const bool gun_first = !gun_.has_transparent();
        if (gun_first) {
            depth_range(0.0, 0.02);
            gun_.draw(gun_vp, eye, light, true);
        }
        depth_range(0.02, 1.0);
        cubes_.draw(vp, eye, light, true);
        particles_.draw(feedback_.particles(), world_time, vp, eye, light);
        if (!gun_first) {
            depth_range(0.0, 0.02);
            gun_.draw(gun_vp, eye, light, true);
        }
        depth_range(0.0, 1.0);
    }
    if (scaled) world_target_.end(width_, height_);
    // An automatic preset and resolution are picked by how fast the world draws (at medium, and at all
    // of the window's pixels) over a mission's first frames (not in lockstep, whose pictures must
    // repeat: it keeps medium and all the pixels).
    const Settings& now = player_.settings();
    const bool picking =
        (now.graphics == GraphicsPreset::automatic || now.resolution == Resolution::automatic) &&
        !o_.lockstep && view_.camera.present && !view_.scene_changed;
    if (split_ || picking) {
        // Split the frame's drawing between the world and the 2D layer for the figures.
        finish_drawing();
        world_ms_ = ms_since(world_start);
    }
    if (picking && picks_ < pick_ms_.size()) {
        pick_ms_[picks_++] = world_ms_;
        if (picks_ == pick_ms_.size()) {
            // The first few frames build the driver's shader variants: the median of the rest.
            std::sort(pick_ms_.begin() + 4, pick_ms_.end());
            const double median = pick_ms_[4 + (pick_ms_.size() - 4) / 2];
            picked_ = median < 3.0   ? GraphicsPreset::high
                      : median < 7.0 ? GraphicsPreset::medium
                                     : GraphicsPreset::low;
            // Slower than medium wants (a software renderer), a page's pixels go too, each step about a
            // half of them. A window keeps them all: stretching its own smaller target costs a software
            // renderer about what the world's pixels do, while the page's canvas is stretched by the
            // browser as it composites it anyway.
            picked_resolution_ = !o_.page_scales || median < 7.0 ? Resolution::full
                                 : median < 14.0                 ? Resolution::r70
                                                                 : Resolution::half;
            const GraphicsPreset drawn =
                now.graphics == GraphicsPreset::automatic ? GraphicsPreset::medium : now.graphics;
            if (now.graphics != GraphicsPreset::automatic) picked_ = GraphicsPreset::automatic;
            if (now.resolution != Resolution::automatic) picked_resolution_ = Resolution::automatic;
            err_ << "commando play: graphics: "
                 << kGraphicsNames[static_cast<int>(picked_ == GraphicsPreset::automatic ? now.graphics
                                                                                         : picked_)]
                 << ", resolution "
                 << kResolutionNames[static_cast<int>(
                        picked_resolution_ == Resolution::automatic ? now.resolution : picked_resolution_)]
                 << " (the world drew in " << median << " ms a frame at "
                 << kGraphicsNames[static_cast<int>(drawn)] << ")\n";
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
    io.DeltaTime = ui_dt_;
    player_.before_frame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    if (scaled)
        ImGui::GetBackgroundDrawList()->AddImage(
            reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(world_target_.texture())), ImVec2(0, 0),
            ImVec2(static_cast<float>(width_), static_cast<float>(height_)), ImVec2(0, 1), ImVec2(1, 0));
    std::array<Area, 64> hud{};
    const std::size_t huds =
        screens_.hud_areas(view_, static_cast<float>(width_), static_cast<float>(height_), hud);
    feedback_.draw(ImGui::GetBackgroundDrawList(), view_, player_.aim(), world_vp_,
                   static_cast<float>(width_), static_cast<float>(height_), world_time,
                   std::span<const Area>(hud.data(), huds));
    screens_.set_scoped(player_.aim().scoped());
    screens_.draw(view_, static_cast<float>(width_), static_cast<float>(height_), view_.unscaled_time,
                  controls_.captured, store_, height_);
    player_.draw(window_, view_, screens_, static_cast<float>(width_), static_cast<float>(height_));
    if (player_.take_click())
        if (Mixer* m = sound_.mixer()) m->play(Clip::Click, player_.sound_levels().interface);
    touch_.draw(ImGui::GetForegroundDrawList(), view_, player_.settings(), static_cast<float>(width_),
                static_cast<float>(height_));
    ImGui::Render();
    ui_.draw(ImGui::GetDrawData());
}

void Window::present() {
    SDL_GL_SwapWindow(window_);
    if (drawn_ == (o_.shown_on_return ? 1 : 0)) {
        // The sound device opens once the first frame is up: the player sees the game a little sooner,
        // and hears it from the next step on.
        std::string why;
        if (!sound_.open(why)) err_ << "commando play: no sound device (" << why << "); playing silent.\n";
        if (o_.shown_on_return) player_.init();
    }
    if (drawn_++ == 0 && timing_) {
        // The time to the first frame shown, and where it went; and the moment, for a script to add
        // the loading of the libraries before the program's code began.
        const double shown = ms_since(kProgramStart);
        const auto epoch = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        char line[320];
        std::snprintf(
            line, sizeof line,
            "# first frame shown %.1f ms after the program began: before the window %.1f, the window "
            "and its OpenGL %.1f, the renderers, interface and content %.1f, the first frame %.1f\n"
            "# first frame shown at %lld us since the epoch\n",
            shown, start_ms_[0], start_ms_[1] - start_ms_[0], start_ms_[2] - start_ms_[1],
            shown - start_ms_[2], static_cast<long long>(epoch.count()));
        *timing_ << line;
    }
}

void Window::log_frame(double frame_ms, double step_ms, double view_ms, double draw_ms, double present_ms,
                       int steps) {
    if (!timing_) return;
    char line[224];
    const Cubes::Timings t = view_.camera.present ? cubes_.timings() : Cubes::Timings{};
    std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f %.4f %d %d %.4f %.4f %.4f %.4f %.4f %.4f\n",
                  frame_ms, step_ms, view_ms, draw_ms, present_ms, steps, view_.scene_changed ? 1 : 0,
                  world_ms_, scene_ms_, t.shadow, t.opaque, t.sky, t.clear);
    *timing_ << line;
}

void Window::begin_interactive() {
    content::GameOptions go;
    go.seed = o_.seed;
    go.frontend = o_.frontend;
    go.prefs = o_.prefs;  // null: the game keeps its own in memory
    session_ = std::make_unique<Session>(go);
    content::Game& game = session_->game;
    replay::Recorder& recorder = session_->recorder;
    const bool open_links = !o_.lockstep;
    game.engine().log().set_sink([this, open_links](platform::Channel ch, std::string_view text) {
        out_ << platform::channel_prefix(ch) << ' ' << text << '\n';
        if (open_links && ch == platform::Channel::Os && text.rfind("open https://", 0) == 0)
            SDL_OpenURL(std::string(text.substr(5)).c_str());
    });
    replay::record_session(recorder, game.engine(), o_.record_path, "play",
                           o_.frontend == content::Frontend::Alternate ? "alternate" : "classic", o_.seed,
                           kStep, err_);
    replay::hands::load_scene(game.engine(), 0);
    recorder.before_step();
    game.engine().run_frame(kStep);
    recorder.after_step();
    bind(game);
    session_->last = Clock::now();
}

bool Window::interactive_frame() {
    content::Game& game = session_->game;
    replay::Recorder& recorder = session_->recorder;
    double& acc = session_->acc;
    if (quit_ || game.engine().app().quit_requested()) return false;
    {
        auto frame_start = Clock::now();
        double dt = std::chrono::duration<double>(frame_start - session_->last).count();
        if (!o_.lockstep) ui_dt_ = static_cast<float>(std::clamp(dt, 1e-4, kMaxFrame));
        session_->last = frame_start;
        pump(false);
        update_capture();
        int steps = 0;
        auto t = Clock::now();
        view_ms_ = 0;
        scene_ms_ = 0;
        if (o_.lockstep) {
            steps = held_ ? 0 : 1;
            acc = 0;
        } else if (!held_) {
            acc += std::min(dt, kMaxFrame);
            while (acc >= kStep && steps < kMaxStepsPerFrame) {
                acc -= kStep;
                ++steps;
            }
            if (steps == kMaxStepsPerFrame) acc = 0;
        }
        for (int i = 0; i < steps; ++i) {
            if (i == 0) {
                take_input(true);
            } else {
                // Later steps of one drawn frame keep what is held; one-shot presses went with the first.
                input_.buttons &= view::buttons::Held;
                input_.press = {};
                input_.yaw_delta = input_.pitch_delta = 0;
            }
            step(game, &recorder);
        }
        const double step_ms = ms_since(t) - view_ms_ - scene_ms_;
        const float alpha = o_.lockstep ? 1.0f : static_cast<float>(acc / kStep);
        const double world_time = view_.time - (1.0 - alpha) * kStep * view_.time_scale;
        t = Clock::now();
        draw(alpha, world_time);
        if (split_) finish_drawing();
        const double draw_ms = ms_since(t);
        t = Clock::now();
        present();
        const double present_ms = ms_since(t);
        log_frame(ms_since(frame_start), step_ms, view_ms_, draw_ms, present_ms, steps);
        if (o_.frames > 0 && ++session_->after >= o_.frames) return false;
    }
    return true;
}

void Window::end_interactive() {
    if (!session_) return;
    std::string error;
    session_->game.engine().log().set_sink(nullptr);
    if (!session_->recorder.finish(error)) err_ << "warning: " << error << '\n';
    session_.reset();
}

int Window::play_interactive() {
    begin_interactive();
    while (interactive_frame()) {
    }
    end_interactive();
    return 0;
}

LockstepHooks::Outcome Window::screenshot(const std::string& name) {
    if (o_.screenshot_dir.empty()) return std::string("'screenshot' needs --screenshot DIR");
    // The back buffer is undefined after a swap: draw the same picture again and read it before showing.
    draw(1.0f, view_.time);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                                      3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::error_code ec;
    std::filesystem::create_directories(o_.screenshot_dir, ec);
    if (std::string e = write_png(o_.screenshot_dir, name, width_, height_, pixels.data()); !e.empty())
        return LockstepHooks::Outcome::failed(e);
    present();
    return {};
}

std::string Window::click(const std::string& name) {
    Area a;
    if (!screens_.widget_area(view_, name, static_cast<float>(width_), static_cast<float>(height_), a))
        return "no widget '" + name + "' is on screen";
    const int x = static_cast<int>(a.x + a.w / 2), y = static_cast<int>(a.y + a.h / 2);
    if (std::string e = x11_click(window_, x, y); !e.empty()) return e;
    bool down = false, up = false;
    SDL_Event e;
    for (int tries = 0; tries < 200 && !up; ++tries) {
        if (!SDL_WaitEventTimeout(&e, 20)) continue;
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            down = true;
            controls_.clicked = true;
            controls_.click_x = static_cast<float>(e.button.x);
            controls_.click_y = static_cast<float>(e.button.y);
        }
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) up = down;
    }
    if (!up) return "the click on '" + name + "' did not reach the window";
    next_input(controls_, view_, screens_, static_cast<float>(width_), static_cast<float>(height_), input_);
    const uint16_t ad_buttons = view::buttons::CloseAd | view::buttons::SkipAd;
    if (!input_.has_press() && !(input_.buttons & ad_buttons)) {
        if (view_.ads.interstitial || view_.ads.rewarded)
            return "the click on '" + name +
                   "' met the ad over the screen (close it with 'click ad:close', skip a "
                   "video with 'click ad:skip')";
        return "the click on '" + name + "' found no button that takes it";
    }
    step(*game_, nullptr, true);
    if (!result_.refused.empty()) return result_.refused;
    draw(1.0f, view_.time);
    present();
    return {};
}

int Window::play_script() {
    LockstepHooks hooks;
    hooks.commands.push_back(
        {"screenshot", [this](content::Game& game, const std::string& name) -> LockstepHooks::Outcome {
             if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." ||
                 name == "..")
                 return "'screenshot' takes a file name without folders, got '" + name + "'";
             bind(game);
             pump(true);
             return screenshot(name);
         }});
    hooks.commands.push_back({"click", [this](content::Game& game, const std::string& name) {
                                  bind(game);
                                  pump(true);
                                  return click(name);
                              }});
    // Where a widget is drawn (and clicked) in the window, in pixels: "area NAME x y w h".
    hooks.commands.push_back({"area", [this](content::Game& game, const std::string& name) {
                                  bind(game);
                                  pump(true);
                                  Area a;
                                  if (!screens_.widget_area(view_, name, static_cast<float>(width_),
                                                            static_cast<float>(height_), a))
                                      return "no widget '" + name + "' is on screen";
                                  char line[192];
                                  std::snprintf(line, sizeof line, "area %s %.1f %.1f %.1f %.1f",
                                                name.c_str(), static_cast<double>(a.x),
                                                static_cast<double>(a.y), static_cast<double>(a.w),
                                                static_cast<double>(a.h));
                                  out_ << line << '\n';
                                  return std::string();
                              }});
    // Device input as a person's arrives ("input down key:W", "input pad plug", ...), and "input frames
    // N": N frames whose input comes from the devices through the bindings, as in play (a frame held for
    // the focus does not step the game).
    hooks.commands.push_back(
        {"input",
         [this](content::Game& game, const std::string& argument) {
             bind(game);
             devices_ = true;
             update_capture();
             const std::vector<std::string_view> words = split_words(argument);
             if (words.size() == 2 && words[0] == "frames") {
                 const long long n = std::atoll(std::string(words[1]).c_str());
                 if (n <= 0 || n > 1000000) return std::string("'input frames' takes a count");
                 for (long long k = 0; k < n && !quit_; ++k)
                     device_frame(game);
                 return std::string();
             }
             if (words.size() == 1 && (words[0] == "report" || words[0] == "scene")) {
                 out_ << (words[0] == "report" ? player_.report(view_) : player_.report_scene(view_)) << '\n';
                 return std::string();
             }
             if (std::string e = key_through_x(words); e != "no") return e;
             std::string e = player_.script(words);
             if (e.empty()) pump(true);
             return e;
         },
         1, 3});
    hooks.commands.push_back({"window",
                              [this](content::Game& game, const std::string& argument) {
                                  bind(game);
                                  pump(true);
                                  const std::vector<std::string_view> words = split_words(argument);
                                  std::string e = window_command(words);
                                  if (e.empty()) {
                                      draw(1.0f, view_.time);
                                      present();
                                  }
                                  return e;
                              },
                              2, 3});
    hooks.after_frame = [this](content::Game& game) {
        auto frame_start = Clock::now();
        // The runner stepped the game since the last frame was shown.
        const double step_ms = std::chrono::duration<double, std::milli>(frame_start - last_shown_).count();
        if (game_ != &game) {
            bind(game);
        } else {
            view_ms_ = 0;
            scene_ms_ = 0;
            after_step();
        }
        pump(true);
        auto t = Clock::now();
        draw(1.0f, view_.time);
        if (split_) finish_drawing();
        const double draw_ms = ms_since(t);
        t = Clock::now();
        present();
        const double present_ms = ms_since(t);
        log_frame(ms_since(frame_start) + step_ms, step_ms, view_ms_, draw_ms, present_ms, 1);
        last_shown_ = Clock::now();
    };
    hooks.stop = [this] { return quit_; };
    last_shown_ = Clock::now();
    int status = o_.script_runner(hooks);
    if (status == 0 && game_ && o_.frames > 0) {
        // Hold the last picture on screen for the frames asked (the game does not step).
        for (long long i = 0; i < o_.frames && !quit_; ++i) {
            pump(true);
            draw(1.0f, view_.time);
            present();
        }
    }
    return status;
}

int Window::play_replay() {
    content::Game& game = *o_.replay_game;
    bind(game);
    bool paused = false, ended = false;
    double speed = 1, acc = 0;
    bool was[6] = {};
    // a key that went down since the last frame
    auto pressed = [&was](const Uint8* keys, int slot, std::initializer_list<SDL_Scancode> codes) {
        bool down = false;
        for (SDL_Scancode c : codes)
            down |= keys[c] != 0;
        const bool edge = down && !was[slot];
        was[slot] = down;
        return edge;
    };
    auto last = Clock::now();
    long long after = 0;
    while (!quit_) {
        const auto frame_start = Clock::now();
        const double dt = std::chrono::duration<double>(frame_start - last).count();
        last = frame_start;
        pump(true);
        // SDL brings this array up to date while events are pumped, so it is read after `pump`.
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        if (pressed(keys, 0, {SDL_SCANCODE_ESCAPE})) break;
        if (pressed(keys, 1, {SDL_SCANCODE_SPACE})) paused = !paused;
        const bool one = pressed(keys, 2, {SDL_SCANCODE_PERIOD, SDL_SCANCODE_RIGHT});
        // Doubles up to 16 times and halves down to an eighth, so from normal speed four presses
        // reach the top and three the bottom.
        if (pressed(keys, 3, {SDL_SCANCODE_EQUALS, SDL_SCANCODE_KP_PLUS})) speed = std::min(speed * 2, 16.0);
        if (pressed(keys, 4, {SDL_SCANCODE_MINUS, SDL_SCANCODE_KP_MINUS})) speed = std::max(speed / 2, 0.125);
        int steps = 0;
        if (o_.lockstep) {
            steps = 1;
        } else if (paused) {
            // While paused, the period or right arrow key moves on by one step. The time gathered
            // is cleared, so playback does not jump when it goes on.
            steps = one ? 1 : 0;
            acc = 0;
        } else {
            acc += std::min(dt, kMaxFrame) * speed;
            // The bound is 16 times that of live play, to leave room for the top speed: at 60
            // frames a second, 16 times normal speed needs about 16 steps a frame, well under the
            // 128 allowed.
            while (acc >= kStep && steps < kMaxStepsPerFrame * 16) {
                acc -= kStep;
                ++steps;
            }
        }
        auto t = Clock::now();
        view_ms_ = 0;
        scene_ms_ = 0;
        for (int i = 0; i < steps && !ended; ++i) {
            // False means the replay has no more steps. The window then keeps showing the last
            // state until it is closed, Escape is pressed or the frame limit is reached; a
            // lockstep run leaves the loop.
            if (!o_.replay_step()) {
                ended = true;
                break;
            }
            after_step();
        }
        const double step_ms = ms_since(t) - view_ms_ - scene_ms_;
        t = Clock::now();
        draw(1.0f, view_.time);
        const double draw_ms = ms_since(t);
        t = Clock::now();
        present();
        log_frame(ms_since(frame_start), step_ms, view_ms_, draw_ms, ms_since(t), steps);
        if (ended && o_.lockstep) break;
        if (o_.frames > 0 && ++after >= o_.frames) break;
    }
    return 0;
}

}  // namespace

int stop_signal() {
    return g_stop_signal;
}

// Returns 2 for options that do not go together, found before any window is opened, 1 when the
// window cannot be opened, and otherwise the status of the mode that ran. A script takes
// precedence over a replay.
int run_play(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.script.empty() && !options.lockstep) {
        err << "commando play: --script needs --lockstep (a script steps the game itself)\n";
        return 2;
    }
    if (!options.script.empty() && !options.script_runner) {
        err << "commando play: scripts are not available in this build\n";
        return 2;
    }
    // Lives for the whole run, so its destructor closes the window and the sound on each way out
    // below.
    Window w(options, out, err);
    if (!w.open()) return 1;
    if (!options.script.empty()) return w.play_script();
    if (options.replay_step) return w.play_replay();
    return w.play_interactive();
}

bool Window::widget_centre(const std::string& name, float& x, float& y) {
    Area a;
    if (!screens_.widget_area(view_, name, static_cast<float>(width_), static_cast<float>(height_), a))
        return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const float sx = w > 0 ? static_cast<float>(w) / static_cast<float>(width_) : 1.0f;
    const float sy = h > 0 ? static_cast<float>(h) / static_cast<float>(height_) : 1.0f;
    x = (a.x + a.w / 2) * sx;
    y = (a.y + a.h / 2) * sy;
    return true;
}

struct PlaySession::Impl {
    Impl(const PlayOptions& o, std::ostream& out, std::ostream& err) : window(o, out, err) {}
    Window window;
    bool opened = false;
    bool running = false;
};

PlaySession::PlaySession(const PlayOptions& options, std::ostream& out, std::ostream& err)
    : impl_(std::make_unique<Impl>(options, out, err)) {
    impl_->opened = impl_->window.open();
    if (impl_->opened) impl_->window.begin_interactive();
    impl_->running = impl_->opened;
}

PlaySession::~PlaySession() {
    if (impl_->running) impl_->window.end_interactive();
}

bool PlaySession::opened() const {
    return impl_->opened;
}

const view::SceneView& PlaySession::view() const {
    return impl_->window.view();
}

bool PlaySession::widget_centre(const std::string& name, float& x, float& y) const {
    return impl_->window.widget_centre(name, x, y);
}

void PlaySession::pointer_released() {
    impl_->window.pointer_released();
}

float PlaySession::resolution() const {
    return resolution_scale(impl_->window.settings().resolution);
}

bool PlaySession::frame() {
    if (!impl_->running) return false;
    if (impl_->window.interactive_frame()) return true;
    impl_->window.end_interactive();
    impl_->running = false;
    return false;
}

}  // namespace commando::desktop
