// What the view says so a front end never needs an object's name or a mission file: each widget's role
// from what it presses or shows, each enemy's look, the barrier's look, the mission's theme and decor
// (with the world's boxes that are its solid pieces), and the store's gun models by gun.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "apps/script.h"
#include "content/layout.h"
#include "content/mission_files.h"
#include "mission/targets.h"
#include "view/scene_view.h"

namespace commando::view {
namespace {

// The view after `script` ran, read with the shipped layout; `inspect` sees the game at the end too.
template <class Inspect>
SceneView view_after(const std::string& script, Inspect&& inspect,
                     content::Frontend frontend = content::Frontend::Classic) {
    std::string error;
    // The layout is static, so it is loaded on the first call and shared by later ones;
    // `options.layout` points into it and stays valid for every test.
    static const std::optional<content::Layout> layout = content::load_layout(content::layout_dir(), error);
    EXPECT_TRUE(layout) << error;
    ViewOptions options;
    options.layout = layout ? &*layout : nullptr;
    options.alternate_frontend = frontend == content::Frontend::Alternate;
    // One view is read again after each frame, so its memo carries over from read to read, and
    // what is returned is the state after the script's last frame.
    SceneView view;
    apps::ScriptOptions o;
    o.frontend = frontend;
    o.after_frame = [&](content::Game& g) {
        read_view(g.engine(), options, view);
        inspect(g, view);
    };
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(apps::run_script(o, in, "t.scn", out, err), 0) << err.str();
    return view;
}

// Mission N is played in scene N + 1: mission(5) sets Load_Things to 5 and loads scene 6. Scene 0
// gets a frame first, and the last read comes after the mission's second frame.
std::string mission(int index) {
    return "load 0\nframe\npref set Load_Things " + std::to_string(index) + "\nload " +
           std::to_string(index + 1) + "\nframe 2\n";
}

TEST(ViewRoles, EachMissionControlHasTheRoleOfWhatItPressesOrShowsAndNoOtherWidgetHasOne) {
    const SceneView v = view_after(mission(5), [](content::Game&, const SceneView&) {});
    const std::map<std::string, WidgetRole> expected = {
        {"Canvas/Controls/btnFire", WidgetRole::Fire},
        {"Canvas/btnPause", WidgetRole::Pause},
        {"Canvas/AutoFireToggle", WidgetRole::AutoFire},
        {"Canvas/btnPick", WidgetRole::Use},
        {"Canvas/PausePanel/btnResume", WidgetRole::Resume},
        {"Canvas/HealthBar/HealthSlider", WidgetRole::Health},
    };
    // Counts the expected paths that were met. Without it, a widget missing from the view would go
    // unnoticed, because the loop only checks widgets that exist.
    std::size_t found = 0;
    for (const Widget& w : v.widgets) {
        const auto it = expected.find(w.path);
        EXPECT_EQ(w.role, it == expected.end() ? WidgetRole::None : it->second) << w.path;
        found += it != expected.end();
        // Resume and Health are roles but not play controls, so play_control must be false for
        // them as well as for widgets without a role.
        EXPECT_EQ(play_control(w.role),
                  w.role != WidgetRole::None && w.role != WidgetRole::Resume && w.role != WidgetRole::Health)
            << w.path;
    }
    EXPECT_EQ(found, expected.size());

    // The objective's own buttons are what the use key presses.
    for (const auto& [index, path] :
         {std::pair<int, const char*>{24, "Canvas/btnDo"}, {29, "Canvas/btnHack"}}) {
        // A fresh view for each mission; the pairs are a mission index and the path of the button
        // that its objective offers.
        const SceneView m = view_after(mission(index), [](content::Game&, const SceneView&) {});
        const Widget* w = m.widget(path);
        ASSERT_NE(w, nullptr) << path;
        EXPECT_EQ(w->role, WidgetRole::Use) << path;
    }
}

TEST(ViewRoles, TheStoreModelsAreItsGunsInTheStoresOrder) {
    const SceneView v = view_after("load 0\nframe 2\n", [](content::Game&, const SceneView&) {});
    // Doubles as the next expected gun number: the first model met must be gun 0, the second gun
    // 1, so a gap or a swapped pair fails at once.
    int models = 0;
    for (const Widget& w : v.widgets) {
        if (w.role != WidgetRole::StoreGun) {
            // Any widget that is not a store model must keep the -1 that means no gun.
            EXPECT_EQ(w.gun, -1) << w.path;
            continue;
        }
        EXPECT_EQ(w.path.rfind("Canvas/Store/GunsModel/", 0), 0u) << w.path;
        EXPECT_EQ(w.gun, models) << w.path;
        ++models;
    }
    EXPECT_EQ(models, 5);
}

TEST(ViewLooks, TargetEnemiesWearTheTargetLookAndTheRestTheSoldiers) {
    std::vector<ObjHandle> targets;
    // The callback runs after every frame, so the list is emptied and rebuilt each time and ends
    // as the last frame's targets. Handles are kept because they can be compared after the run
    // without touching the objects.
    const SceneView v = view_after(mission(5), [&](content::Game& g, const SceneView&) {
        // The target phase's own list, though its object waits inactive until the phase begins.
        targets.clear();
        for (const platform::SceneObject* o : g.engine().objects())
            if (const auto* t = o->get<mission::targets>())
                for (const platform::SceneObject* target : t->target)
                    targets.push_back(target->handle());
    });
    // Both kinds are counted so that the look check cannot pass on a mission that has only
    // targets, only soldiers or no enemies.
    int target_looks = 0, soldiers = 0;
    for (const Actor& a : v.actors) {
        if (a.kind != Kind::Enemy) continue;
        const bool is_target = std::find(targets.begin(), targets.end(), a.handle) != targets.end();
        EXPECT_EQ(a.look, is_target ? ActorLook::Target : ActorLook::Soldier) << a.name;
        (is_target ? target_looks : soldiers)++;
    }
    EXPECT_GT(target_looks, 0);
    EXPECT_GT(soldiers, 0);
}

TEST(ViewLooks, TheThemeAndDecorAreTheMissionFilesAndTheSolidPiecesAreKnownAmongTheBoxes) {
    for (int index : {5, 25, 31}) {
        SCOPED_TRACE(index);
        // The pointer only tells whether the last frame had mission data; the contents are
        // compared through `copy`, taken while the game was still running.
        const content::MissionData* data = nullptr;
        content::MissionData copy;
        const SceneView v = view_after(mission(index), [&](content::Game& g, const SceneView&) {
            data = content::loaded_mission_data(static_cast<const platform::Engine&>(g.engine()));
            if (data) copy = *data;
        });
        ASSERT_NE(data, nullptr);
        const content::MissionData& d = copy;
        const SceneTheme& t = v.theme;
        EXPECT_TRUE(t.mission);
        EXPECT_EQ(t.sky, (Colour{d.theme.sky.r, d.theme.sky.g, d.theme.sky.b, d.theme.sky.a}));
        EXPECT_EQ(t.ground, (Colour{d.theme.ground.r, d.theme.ground.g, d.theme.ground.b, d.theme.ground.a}));
        EXPECT_EQ(t.wall, (Colour{d.theme.wall.r, d.theme.wall.g, d.theme.wall.b, d.theme.wall.a}));
        EXPECT_EQ(t.ground_half_extent, d.ground_half_extent);
        EXPECT_EQ(t.item, d.objective.item);
        EXPECT_EQ(t.blast, d.objective.kind == content::ObjectiveKind::Blast);
        ASSERT_EQ(t.decor.size(), d.scenery.size());
        // Counts the solid pieces in the mission file, to be matched below against the boxes that
        // claim a piece. Requiring at least one keeps that match from being an empty 0 == 0.
        std::size_t solid = 0;
        for (std::size_t i = 0; i < d.scenery.size(); ++i) {
            EXPECT_EQ(t.decor[i].kind, d.scenery[i].kind);
            EXPECT_EQ(t.decor[i].solid, d.scenery[i].solid);
            solid += d.scenery[i].solid;
        }
        ASSERT_GT(solid, 0u);
        std::size_t boxes = 0, barriers = 0;
        for (const Box& b : v.boxes) {
            if (b.kind == Kind::Barrier) {
                ++barriers;
                EXPECT_EQ(b.barrier, d.objective.kind == content::ObjectiveKind::Mines ? BarrierLook::Glass
                                                                                       : BarrierLook::Door);
            }
            // A negative index marks a box that is no scenery piece, such as a barrier or a
            // trigger, so only the others are compared with the decor.
            if (b.decor < 0) continue;
            ++boxes;
            const Decor& piece = t.decor[static_cast<std::size_t>(b.decor)];
            EXPECT_TRUE(piece.solid);
            // A piece is stored by its corners and a box by its centre and half size: x from 2 to
            // 6 gives centre 4, and z from 1 to 4 gives half 1.5.
            EXPECT_FLOAT_EQ(b.centre.x, (piece.min.x + piece.max.x) / 2);
            EXPECT_FLOAT_EQ(b.half.z, (piece.max.z - piece.min.z) / 2);
        }
        // Equal counts show that no solid piece lacks its box; the loop has already shown that no
        // box points at a piece that is not solid.
        EXPECT_EQ(boxes, solid);
        EXPECT_EQ(barriers, d.objective.barrier ? 1u : 0u);
    }
    // The menu has no mission theme.
    const SceneView menu = view_after("load 0\nframe\n", [](content::Game&, const SceneView&) {});
    // The scene 0 view must hold the theme's defaults, with the mission flag off and no decor.
    EXPECT_FALSE(menu.theme.mission);
    EXPECT_TRUE(menu.theme.decor.empty());
}

}  // namespace
}  // namespace commando::view
