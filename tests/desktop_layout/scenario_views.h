// Every frame of the console's flow and front-end scenario scripts read into a scene view, for checks
// that must hold on every screen as the game shows it, without a window.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "apps/script.h"
#include "content/game.h"
#include "content/layout.h"
#include "support/script_run.h"
#include "view/scene_view.h"

namespace commando::testing {

// The faults a walk found, one a line, for the message of a failed check.
inline std::string fault_lines(const std::set<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    return all;
}

// Calls `on_view(view, script_file_name)` after every frame of every such script.
template <class OnView>
void for_each_scenario_view(const content::Layout& layout, OnView&& on_view) {
    namespace fs = std::filesystem;
    for (const char* dir : {"flows", "frontend"})
        for (const auto& entry : fs::directory_iterator(fs::path(COMMANDO_TEST_DATA) / "scenarios" / dir)) {
            if (entry.path().extension() != ".scn") continue;
            std::ifstream file(entry.path());
            apps::ScriptOptions o = script_options(file);
            view::ViewOptions vo;
            vo.layout = &layout;
            vo.alternate_frontend = o.frontend == content::Frontend::Alternate;
            view::SceneView view;
            const std::string name = entry.path().filename().string();
            o.after_frame = [&](content::Game& game) {
                view::read_view(game.engine(), vo, view);
                on_view(view, name);
            };
            std::stringstream script;
            script << std::ifstream(entry.path()).rdbuf();
            std::ostringstream out, err;
            apps::run_script(o, script, entry.path().string(), out, err);
        }
}

}  // namespace commando::testing
