// The page's game: the desktop front end on WebGL2, its frame called by the browser. The content and
// font come in the preloaded data; the save, settings and replays live in /save, which the page keeps
// in IndexedDB (site.js mounts it before this starts and flushes it when asked).
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "apps/save_open.h"
#include "content/content_check.h"
#include "content/mission_data.h"
#include "desktop/play.h"
#include "mission/catalogue.h"
#include "view/scene_view.h"

extern "C" void commando_keep_sdl_helpers();

namespace {

// clang-format off
EM_JS(void, commando_flush_save, (), { if (Module.commandoFlushSave) Module.commandoFlushSave(); });
EM_JS(int, commando_wants_timing, (), { return Module.commandoTiming ? 1 : 0; });
EM_JS(void, commando_show_error, (const char* text), {
    if (Module.commandoShowError) Module.commandoShowError(UTF8ToString(text));
});
// clang-format on

// The durable save, copied to IndexedDB after each commit that changed its files.
class FlushedSave : public commando::platform::PrefStore {
  public:
    explicit FlushedSave(std::unique_ptr<commando::platform::SqlitePrefStore> store)
        : store_(std::move(store)) {}
    bool has(std::string_view key) const override { return store_->has(key); }
    int32_t get(std::string_view key) const override { return store_->get(key); }
    void set(std::string_view key, int32_t value) override { store_->set(key, value); }
    void remove(std::string_view key) override { store_->remove(key); }
    std::vector<std::pair<std::string, int32_t>> entries() const override { return store_->entries(); }
    void commit() override {
        store_->commit();
        const std::string mark = files_mark();
        if (mark == mark_) return;
        mark_ = mark;
        commando_flush_save();
    }
    commando::platform::SqlitePrefStore& store() { return *store_; }

  private:
    // The save's files as they stand: what a commit changed shows in their sizes and times.
    std::string files_mark() const {
        std::string mark;
        for (const char* suffix : {"", "-wal", ".lock"}) {
            struct stat st {};
            if (::stat((store_->path() + suffix).c_str(), &st) == 0)
                mark += std::to_string(st.st_size) + ':' + std::to_string(st.st_mtime) + ':' +
                        std::to_string(st.st_mtim.tv_nsec) + ' ';
            else
                mark += "- ";
        }
        return mark;
    }

    std::unique_ptr<commando::platform::SqlitePrefStore> store_;
    std::string mark_;
};

struct Site {
    commando::desktop::PlayOptions options;
    std::unique_ptr<FlushedSave> save;
    std::unique_ptr<commando::desktop::PlaySession> session;
    std::string probe;
    bool first_frame = true;
    std::string ending = "The game has ended. Reload the page to play again.";
    int missions_checked = 0;
    float resolution = 1;  // the share of the canvas's pixels drawn
};

Site* site = nullptr;

// clang-format off
EM_JS(void, commando_first_frame, (), {
    Module.commandoFirstFrame = performance.now();
    if (Module.commandoShown) Module.commandoShown();
});
EM_JS(void, commando_set_resolution, (float scale), {
    if (Module.commandoSetResolution) Module.commandoSetResolution(scale);
});
EM_JS(void, commando_mark, (const char* name), {
    if (Module.commandoMarks) Module.commandoMarks[UTF8ToString(name)] = performance.now() - Module.commandoScriptStart;
});
// clang-format on

void frame(void* arg) {
    Site& s = *static_cast<Site*>(arg);
    bool more = s.session->frame();
    // The settings' resolution (picked in a mission's first frames, or the player's) sizes the canvas's
    // drawing buffer; the page's size stays, and the browser stretches the picture over it.
    if (const float r = s.session->resolution(); r != s.resolution) {
        s.resolution = r;
        commando_set_resolution(r);
    }
    if (s.first_frame) {
        s.first_frame = false;
        commando_first_frame();
    } else if (more && s.missions_checked < commando::mission::kMissionCount) {
        // The mission files are checked as a run checks them before it starts, but a file a frame
        // once the menu is up (it reads none of them), so the first frame does not wait for them all.
        std::string error;
        if (!commando::content::check_mission_file(commando::content::missions_dir(), s.missions_checked++,
                                                   error)) {
            std::cerr << error << '\n';
            more = false;
            s.ending = "The game's content is damaged; see the console.";
        }
    }
    if (more) return;
    emscripten_cancel_main_loop();
    s.session.reset();
    if (s.save) s.save->commit();
    commando_show_error(s.ending.c_str());
}

int fail(const std::string& message) {
    std::cerr << message << '\n';
    commando_show_error(message.c_str());
    return 1;
}

}  // namespace

// The page is being hidden (another tab, the phone's home screen, closing): what changed is written now.
extern "C" EMSCRIPTEN_KEEPALIVE void commando_page_hidden() {
    if (site && site->save) site->save->commit();
    commando_flush_save();
}

// What the page's tests read of the game, as JSON: the step, the screen, the mission's figures, the
// player, and the buttons that take a press now with where they are drawn (page pixels).
extern "C" EMSCRIPTEN_KEEPALIVE const char* commando_probe() {
    if (!site || !site->session) return "null";
    const commando::view::SceneView& v = site->session->view();
    std::string& j = site->probe;
    auto num = [&j](const char* key, double value) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "\"%s\":%.6g,", key, value);
        j += buf;
    };
    j = "{";
    num("frame", static_cast<double>(v.frame));
    num("scene", v.scene_index);
    num("time", v.time);
    num("time_scale", v.time_scale);
    num("kills", v.hud.kills);
    num("cash", site->save ? site->save->get("Cash") : 0);
    num("enemies_needed", v.hud.enemies_needed);
    j += std::string("\"mission\":") + (v.hud.mission ? "true," : "false,");
    j += std::string("\"cleared\":") + (v.hud.cleared ? "true," : "false,");
    j += std::string("\"lost\":") + (v.hud.lost ? "true," : "false,");
    j += "\"player\":{";
    num("hp", v.player.hit_points);
    num("shots", v.player.shots_fired);
    num("bullets", v.player.bullets);
    num("x", v.camera.eye.x);
    num("y", v.camera.eye.y);
    num("z", v.camera.eye.z);
    num("yaw", v.camera.yaw);
    num("pitch", v.camera.pitch);
    j += std::string("\"present\":") + (v.player.present ? "true" : "false") + "},";
    j += "\"enemies\":[";
    bool first_enemy = true;
    for (const commando::view::Actor& a : v.actors) {
        if (a.kind != commando::view::Kind::Enemy || !a.active || !a.alive) continue;
        j += first_enemy ? "{" : ",{";
        first_enemy = false;
        num("x", a.position.x);
        num("y", a.position.y);
        num("z", a.position.z);
        j.back() = '}';
    }
    j += "],";
    j += "\"buttons\":[";
    bool first = true;
    for (const commando::view::Widget& w : v.widgets) {
        float x = 0, y = 0;
        if (!w.interactable || !site->session->widget_centre(w.name, x, y)) continue;
        j += first ? "" : ",";
        first = false;
        j += "{\"name\":\"" + w.name + "\",";
        num("x", x);
        num("y", y);
        j.back() = '}';
    }
    j += "]}";
    return j.c_str();
}

// The browser let the pointer go (its own Escape, which the page never sees): a mission pauses.
extern "C" EMSCRIPTEN_KEEPALIVE void commando_pointer_released() {
    if (site && site->session) site->session->pointer_released();
}

int main() {
    commando_mark("main");
    commando_keep_sdl_helpers();
    // The places the desktop build reads from the environment, inside the page's file system.
    ::setenv("COMMANDO_CONTENT_DIR", "/content", 1);
    ::setenv("HOME", "/save", 1);
    ::setenv("XDG_DATA_HOME", "/save", 1);
    ::setenv("XDG_CONFIG_HOME", "/save/config", 1);
    ::setenv("XDG_STATE_HOME", "/save/state", 1);
    std::string error;
    if (!commando::content::content_found(error)) {
        std::cerr << error << '\n';
        return fail("The game's content is damaged; see the console.");
    }
    commando_mark("content");

    site = new Site;
    int status = 0;
    const std::string path = commando::platform::default_save_path(&error);
    auto store = path.empty() ? nullptr : commando::apps::open_save(path, error, &std::cerr, status);
    if (!store) return fail("The save cannot be opened: " + error);
    site->save = std::make_unique<FlushedSave>(std::move(store));
    site->options.prefs = site->save.get();

    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size("#canvas", &css_w, &css_h);
    site->options.width = css_w >= 320 ? static_cast<int>(css_w) : 1280;
    site->options.height = css_h >= 200 ? static_cast<int>(css_h) : 720;
    // The benchmark's frame times, one line a frame.
    if (commando_wants_timing()) site->options.timing_file = "/timing.txt";
    site->options.page_scales = true;
    site->options.shown_on_return = true;
    commando_mark("save");
    site->session = std::make_unique<commando::desktop::PlaySession>(site->options, std::cout, std::cerr);
    commando_mark("window");
    if (!site->session->opened()) return fail("No WebGL2 here: the game needs a browser with WebGL2.");
    emscripten_set_main_loop_arg(frame, site, 0, 0);
    return 0;
}
