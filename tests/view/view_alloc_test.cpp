// Reading the view during a fight: once warm it allocates nothing, and it reports the fight's
// sounds and effects exactly once each.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/script.h"
#include "content/layout.h"
#include "platform/kit/kit_world.h"
#include "support/alloc_counter.h"
#include "view/scene_view.h"

namespace commando::view {
namespace {

// Mission 34 (scene 35): the panel skipped, then the enemies come for the player, who stands still.
constexpr const char* kFight = R"(load 0
frame 3
pref set Load_Things 34
load 35
frame
wait 0.2
press btnSkip
wait 12
)";

TEST(ViewAllocation, AWarmViewOfAFightAllocatesNothing) {
    std::string error;
    std::optional<content::Layout> layout = content::load_layout(content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    ViewOptions options;
    options.layout = &*layout;

    SceneView view;
    int frames = 0;
    int64_t measured = 0, allocations = 0;
    std::size_t sounds = 0, shots = 0, widgets_with_rect = 0;
    uint64_t first_total = 0, last_total = 0, reported = 0;
    bool first = true;
    std::string pause_action;
    apps::ScriptOptions o;
    o.after_frame = [&](content::Game& g) {
        ++frames;
        const bool warm = g.engine().scene_index() == 35 && frames > 120;
        const int64_t before = testing::heap_counts().total_allocations;
        read_view(g.engine(), options, view);
        if (warm) {
            allocations += testing::heap_counts().total_allocations - before;
            ++measured;
        }
        sounds += view.sounds.size();
        for (const Effect& e : view.effects)
            if (e.kind == EffectKind::EnemyShot) ++shots;
        const auto* w = g.engine().find_ext<platform::kit::KitWorld>();
        const uint64_t total = w ? w->effects.total() : 0;
        if (first) {
            first_total = total;  // the first read only takes note
            first = false;
        } else {
            reported += view.effects.size();
        }
        last_total = total;
        widgets_with_rect = 0;
        for (const Widget& w : view.widgets) {
            widgets_with_rect += w.has_rect;
            if (w.name == "btnPause")
                pause_action = std::string(w.action_class) + "." + std::string(w.action);
        }
    };
    std::istringstream in(kFight);
    std::ostringstream out, err;
    ASSERT_EQ(apps::run_script(o, in, "fight.scn", out, err), 0) << err.str();

    ASSERT_GT(measured, 500);
    EXPECT_EQ(allocations, 0) << "over " << measured << " warm reads";
    // Every effect the kit recorded after the first read was reported once; the shots were heard.
    EXPECT_EQ(reported, last_total - first_total);
    EXPECT_GT(shots, 0u);
    EXPECT_GE(sounds, shots);
    EXPECT_GT(widgets_with_rect, 0u);
    // A front end finds the pause by what it does, not by its name.
    EXPECT_EQ(pause_action, "gamecontroler.pausebutton");
}

}  // namespace
}  // namespace commando::view
