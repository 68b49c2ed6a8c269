// A rename is one layout entry: with the pause button and the health bar renamed in the scene and in
// their layout entries, the front end still lays them out, knows them for what they do, and the pause
// key still pauses and resumes the mission.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "apps/script.h"
#include "content/layout.h"
#include "desktop/menu_focus.h"
#include "support/temp_dir.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::desktop {
namespace {

namespace fs = std::filesystem;

TEST(Rename, ARenamedObjectNeedsOnlyItsLayoutEntryAndPlayGoesOn) {
    const fs::path dir = testing::fresh_test_dir("commando-rename");
    fs::copy(content::layout_dir(), dir / "layout");
    const fs::path hud = dir / "layout" / "mission_hud.toml";
    testing::replace_first_in_file(hud, "[\"Canvas/btnPause\"]", "[\"Canvas/btnHold\"]");
    testing::replace_first_in_file(hud, "[\"Canvas/HealthBar/HealthSlider\"]",
                                   "[\"Canvas/HealthBar/LifeLine\"]");
    std::string error;
    const auto renamed = content::load_layout((dir / "layout").string(), error);
    ASSERT_TRUE(renamed) << error;
    const auto shipped = content::load_layout(content::layout_dir(), error);
    ASSERT_TRUE(shipped) << error;

    view::ViewOptions with_renamed, with_shipped;
    with_renamed.layout = &*renamed;
    with_shipped.layout = &*shipped;
    view::SceneView view, old_view;
    MenuFocus focus;
    apps::ScriptOptions o;
    o.after_frame = [&](content::Game& g) {
        view::read_view(g.engine(), with_renamed, view);
        view::read_view(g.engine(), with_shipped, old_view);
    };
    o.extra_commands.push_back(
        {"rename", 2, 2, [](content::Game& g, const apps::ScriptLine& l, std::string& m) {
             platform::SceneObject* obj = g.engine().find_by_name(l.words[1]);
             if (!obj) {
                 m = "no object " + l.words[1];
                 return 2;
             }
             obj->set_name(l.words[2]);
             return 0;
         }});
    // The pause key as the window's loop turns it into the next step's input.
    o.extra_commands.push_back(
        {"pausekey", 0, 0, [&](content::Game& g, const apps::ScriptLine&, std::string&) {
             StepControls c;
             c.pressed[static_cast<int>(Action::pause)] = true;
             view::apply_input(g.engine(), g.state(), player_input(view, c, focus));
             return 0;
         }});
    const std::string script =
        "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\n"
        "rename btnPause btnHold\nrename HealthSlider LifeLine\nframe\n"
        "pausekey\nframe 2\nexpect gamecontroler.ispause true\n"
        "pausekey\nframe 2\nexpect gamecontroler.ispause false\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    ASSERT_EQ(apps::run_script(o, in, "rename.scn", out, err), 0) << err.str() << out.str();

    for (const auto& [path, role] :
         {std::pair<const char*, view::WidgetRole>{"Canvas/btnHold", view::WidgetRole::Pause},
          {"Canvas/HealthBar/LifeLine", view::WidgetRole::Health}}) {
        const view::Widget* w = view.widget(path);
        ASSERT_NE(w, nullptr) << path;
        EXPECT_EQ(w->role, role) << path;
        EXPECT_TRUE(w->has_rect) << path;
        // Without the layout entry's rename it has no place on screen: that entry is all it takes.
        const view::Widget* old = old_view.widget(path);
        ASSERT_NE(old, nullptr) << path;
        EXPECT_FALSE(old->has_rect) << path;
    }
}

}  // namespace
}  // namespace commando::desktop
