/*
 * Builds the real scenes, gathers the path of each live widget, and compares those paths with the
 * layout entries in both directions. check_layout runs this for one screen kind at a time, and
 * each kind gets a fresh game. Faults pile up in one shared list so that a single run shows them
 * all; only a layout that fails to load ends the check early. report_layout_check prints the
 * result.
 */
#include "content/layout_check.h"

#include <map>
#include <ostream>

#include "content/game.h"
#include "content/mission_scene.h"
#include "mission/catalogue.h"
#include "platform/scene_object.h"

namespace commando::content {

namespace {

// Each scene is run for one frame of this length before its widgets are read.
constexpr double kFrame = 1.0 / 60;

// The widgets of the scene that `game` has just loaded, added to `out` under `scene`.
void collect(platform::Engine& e, const std::string& scene, std::vector<SceneWidget>& out,
             std::map<std::string, std::size_t, std::less<>>& seen, std::vector<std::string>& faults) {
    // `here` counts paths within this scene, while `seen` spans the scenes and maps a path to its
    // place in `out`.
    std::map<std::string, int, std::less<>> here;
    std::string path;
    for (const platform::SceneObject* o : e.objects()) {
        if (!o->alive() || !is_widget(*o)) continue;
        object_path(*o, path);
        // Testing for exactly 2 reports a shared path once per scene, however many widgets share
        // it.
        if (++here[path] == 2)
            faults.push_back(scene + ": two widgets share the path '" + path +
                             "': a layout entry cannot tell them apart");
        if (here[path] > 1) continue;
        if (o->image && !o->image->sprite.empty() && !known_sprite(o->image->sprite))
            faults.push_back(scene + ": '" + path + "' shows sprite '" + o->image->sprite +
                             "', which no front end draws");
        // A new path is given the index that the push below will fill. A known path keeps its old
        // index, so this scene's name joins the existing entry.
        auto [it, fresh] = seen.try_emplace(path, out.size());
        if (fresh) out.push_back({path, {}});
        out[it->second].scenes.push_back(scene);
    }
}

void load(Game& game, int build_index, const std::string& scene, std::vector<std::string>& faults) {
    game.engine().load_scene(build_index);
    game.engine().run_frame(kFrame);
    // A failed load is recorded and not thrown, so the remaining scenes are still checked.
    if (game.engine().scene_index() != build_index) faults.push_back(scene + ": the scene did not load");
}

std::string scene_list(const std::vector<std::string>& scenes) {
    // Up to three scenes are named in full; 35 would read as the first "and 34 more".
    if (scenes.size() > 3) return scenes.front() + " and " + std::to_string(scenes.size() - 1) + " more";
    std::string s;
    for (std::size_t i = 0; i < scenes.size(); ++i)
        s += (i ? ", " : "") + scenes[i];
    return s;
}

}  // namespace

std::vector<SceneWidget> scene_widgets(Screen screen, std::vector<std::string>& faults) {
    std::vector<SceneWidget> out;
    std::map<std::string, std::size_t, std::less<>> seen;
    GameOptions options;
    // Mission scenes are built under the classic front end.
    options.frontend = screen == Screen::Alternate ? Frontend::Alternate : Frontend::Classic;
    Game game(options);
    std::vector<std::string> log_errors;
    game.engine().log().set_sink([&](platform::Channel c, std::string_view line) {
        // Errors logged while scenes load and run are kept and become faults below, so a scene
        // that loads but logs an error still fails the check.
        if (c == platform::Channel::Error) log_errors.emplace_back(line);
    });
    if (screen != Screen::Mission) {
        const std::string scene = std::string("menu (") + screen_name(screen) + ")";
        load(game, 0, scene, faults);
        collect(game.engine(), scene, out, seen, faults);
    } else {
        // Starts at 1 because scene 0 is the menu. The missions load one after another in the same
        // game.
        for (int n = 1; n <= mission::kMissionCount; ++n) {
            const std::string scene = "scene " + std::to_string(n) + " (" + mission_scene_name(n) + ")";
            load(game, n, scene, faults);
            collect(game.engine(), scene, out, seen, faults);
        }
    }
    for (const std::string& l : log_errors)
        faults.push_back(std::string(screen_name(screen)) + " scenes: " + l);
    return out;
}

void match_layout(const Layout& layout, Screen screen, const std::vector<SceneWidget>& widgets,
                  const std::string& dir, std::vector<std::string>& faults) {
    // Used as a set. Its keys are views into the strings of `widgets`, which outlives it.
    std::map<std::string_view, bool, std::less<>> present;
    for (const SceneWidget& w : widgets)
        present.emplace(w.path, true);
    for (const SceneWidget& w : widgets) {
        if (layout.find(screen, w.path)) continue;
        // Point at the parent's entry, where the missing one belongs.
        std::string where = dir;
        const auto slash = w.path.rfind('/');
        // For "Canvas/PausePanel/btnRetry" this looks up "Canvas/PausePanel". A widget directly
        // under the root finds no parent entry, since "Canvas" is not a valid entry path, and its
        // message names the folder.
        if (const WidgetLayout* parent = layout.find(screen, std::string_view(w.path).substr(0, slash)))
            where = parent->file + ":" + std::to_string(parent->line);
        faults.push_back(where + ": no " + screen_name(screen) + " layout entry for widget '" + w.path +
                         "' (in " + scene_list(w.scenes) + ")");
    }
    // A child keeps to its parent: inside its rectangle, and on its anchor so that a window of
    // another shape moves both alike (a stretched parent covers the whole window either way).
    for (const WidgetLayout& e : layout.widgets(screen)) {
        const auto slash = e.path.rfind('/');
        const WidgetLayout* parent = layout.find(screen, std::string_view(e.path).substr(0, slash));
        // Entries directly under the root end here, having no parent entry to be compared with.
        if (!parent) continue;
        const std::string at = e.file + ":" + std::to_string(e.line) + ": '" + e.path + "' ";
        const std::string of =
            "its parent '" + parent->path + "' (" + parent->file + ":" + std::to_string(parent->line) + ")";
        const Rect& c = e.rect;
        const Rect& p = parent->rect;
        // Both rectangles are in canvas coordinates, not relative to each other, and edges may
        // touch. With a parent at x 100 and width 200, a child at x 250 may be 50 wide, ending at
        // 300, but not 60.
        if (c.x < p.x || c.y < p.y || c.x + c.w > p.x + p.w || c.y + c.h > p.y + p.h)
            faults.push_back(at + "sticks out of " + of);
        if (parent->anchor != Anchor::Stretch && e.anchor != parent->anchor)
            faults.push_back(at + "is anchored " + anchor_name(e.anchor) + " but " + of + " " +
                             anchor_name(parent->anchor) + ": they would part when the window changes shape");
    }
    // The reverse direction: an entry whose path no scene of this kind holds, such as one left
    // behind after a widget is renamed.
    for (const WidgetLayout& e : layout.widgets(screen))
        if (!present.count(e.path))
            faults.push_back(e.file + ":" + std::to_string(e.line) + ": layout entry '" + e.path +
                             "' names no widget of the " + screen_name(screen) + " scenes");
}

std::vector<std::string> check_layout(const std::string& dir, std::size_t& entries,
                                      std::size_t& widget_count) {
    // Cleared before loading, so a layout that cannot be read leaves both counts at 0.
    entries = 0;
    widget_count = 0;
    std::vector<std::string> faults;
    std::string error;
    auto layout = load_layout(dir, error);
    if (!layout) return {error};
    for (Screen s : {Screen::Classic, Screen::Alternate, Screen::Mission}) {
        const auto widgets = scene_widgets(s, faults);
        // Counts distinct paths per screen kind: a widget found in many missions adds 1, and one
        // found in both menus adds 2.
        widget_count += widgets.size();
        entries += layout->widgets(s).size();
        match_layout(*layout, s, widgets, dir, faults);
    }
    return faults;
}

}  // namespace commando::content

namespace commando::content {

bool report_layout_check(std::ostream& out, std::ostream& err) {
    std::size_t entries = 0, widgets = 0;
    const std::string dir = layout_dir();
    const auto faults = check_layout(dir, entries, widgets);
    for (const std::string& f : faults)
        err << f << '\n';
    if (!faults.empty()) return false;
    out << "ok " << dir << " (" << entries << " layout entries for the " << widgets << " widgets of "
        << mission::kMissionCount + 1 << " scenes in both front ends)\n";
    return true;
}

}  // namespace commando::content
