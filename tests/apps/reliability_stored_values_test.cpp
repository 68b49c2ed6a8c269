// Odd values in the save: indices out of range, weapons the list does not hold, unlock levels below
// and far above the missions. The game uses them unchanged where its rules say so, never indexes
// past a scene's arrays, writes only the keys its rules write, and keeps running.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include "content/game.h"
#include "mission/Mission_control.h"
#include "mission/catalogue.h"
#include "mission/gamecontroler.h"
#include "platform/engine.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/weapon_set.h"
#include "platform/sqlite_prefs.h"
#include "state/game_state.h"
#include "state/missions.h"
#include "support/script_run.h"

using namespace commando;
using commando::testing::has_line;
using commando::testing::lines_starting;
using commando::testing::run_console;
namespace fs = std::filesystem;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

void run_for(platform::Engine& e, double seconds) {
    const int n = static_cast<int>(std::ceil(seconds / kDt));
    for (int i = 0; i < n; ++i)
        e.run_frame(kDt);
}

std::vector<std::string> error_lines(platform::Engine& e) {
    std::vector<std::string> errors;
    for (const auto& l : e.log().captured())
        if (l.channel == platform::Channel::Error) errors.push_back(l.text);
    return errors;
}

int active_elements(const std::vector<platform::SceneObject*>& list) {
    int n = 0;
    for (const auto* o : list)
        if (o && o->alive() && o->active_self()) ++n;
    return n;
}

// ------------------------------------------------------------------ "Load_Things" out of range

// A mission scene with an index outside 0..34 keeps what the scene holds (its own mission's enemy
// count and texts), activates no element of its per-mission arrays, plays by the range rules that the
// index meets, and a clear unlocks and pays by the scene, not the index.
TEST(StoredMissionIndex, OutOfRangeIndexPlaysByTheSceneAndTheRangeRules) {
    const int32_t indices[] = {35, 99, -1, -35, kMin, kMax};
    const int scenes[] = {1, 11, 16, 21, 35};
    for (int32_t index : indices)
        for (int scene : scenes) {
            SCOPED_TRACE("Load_Things " + std::to_string(index) + " in scene " + std::to_string(scene));
            content::Game game;
            platform::Engine& e = game.engine();
            e.log().set_capture(true);
            game.prefs().set(state::keys::Load_Things, index);
            e.load_scene(scene);
            e.run_frame(kDt);
            ASSERT_EQ(e.scene_index(), scene);
            auto& st = game.state();
            auto* mc = st.Mission_control.instance.as<mission::Mission_control>(e);
            ASSERT_NE(mc, nullptr);
            EXPECT_EQ(st.Mission_control.mission_index, index);
            const int32_t own = scene - 1;
            EXPECT_EQ(mc->total_enemy, *mission::enemy_count(own));
            ASSERT_TRUE(mc->desc1 && mc->desc2);
            EXPECT_EQ(mc->desc1->text, mission::descriptions(own)->first);
            EXPECT_EQ(mc->desc2->text, mission::descriptions(own)->second);
            EXPECT_EQ(active_elements(mc->Enemies), 0);

            run_for(e, 0.2);
            mc->skip();
            EXPECT_EQ(mc->timer->active_self(), mission::timed_mission(index));
            EXPECT_EQ(mc->bullets->active_self(), mission::bullet_limited_mission(index));
            mc->Die_enemy = mc->total_enemy;
            e.run_frame(kDt);
            EXPECT_TRUE(st.Mission_control.died);
            EXPECT_EQ(active_elements(mc->missions), 0);
            EXPECT_EQ(st.gamecontroler.gun, mission::sniper_mission(index));

            // The first description, closed in good health; then the item is taken (or every target
            // shot).
            run_for(e, 2.2);
            EXPECT_EQ(e.clock().time_scale(), 0.0f);
            auto* gc = st.gamecontroler.instance.as<mission::gamecontroler>(e);
            auto* player = st.ShooterPlayer.instance.as<platform::kit::ShooterPlayer>(e);
            ASSERT_TRUE(gc && player);
            player->hitPoints = 150;
            gc->crossdesc1();
            game.prefs().set(state::keys::Unlocked_level, 3);
            st.gamecontroler.item_picked = true;
            run_for(e, 3.3);
            EXPECT_TRUE(st.gamecontroler.isgmeclear);
            EXPECT_EQ(game.prefs().get(state::keys::Unlocked_level), scene >= 4 ? 4 : 3);
            EXPECT_EQ(game.prefs().get(state::keys::Cash), mission::coins_for_scene(scene));
            // "Level" (absent, so 0) rises only in the scene right above it.
            EXPECT_EQ(game.prefs().has(state::keys::Level), scene == 1);
            EXPECT_TRUE(error_lines(e).empty());

            // The next button: at most 33 goes on to the index + 1 (a scene that may not exist); above
            // that nothing is written and nothing loads.
            gc->gotnext();
            e.run_frame(kDt);
            if (index <= 33) {
                EXPECT_EQ(game.prefs().get(state::keys::Load_Things), index + 1);
                const int64_t asked = int64_t{index} + 2;
                if (commando::state::in_catalogue(asked - 1)) {
                    EXPECT_EQ(e.scene_index(), asked);
                } else {
                    EXPECT_EQ(e.scene_index(), scene);
                    ASSERT_EQ(error_lines(e).size(), 1u);
                    EXPECT_EQ(error_lines(e)[0], "Scene with build index " + std::to_string(asked) +
                                                     " couldn't be loaded because it has not been added "
                                                     "to the build settings");
                }
            } else {
                EXPECT_EQ(game.prefs().get(state::keys::Load_Things), index);
                EXPECT_EQ(e.scene_index(), scene);
                EXPECT_TRUE(error_lines(e).empty());
            }
            EXPECT_FALSE(game.prefs().has(state::keys::next));
            EXPECT_FALSE(game.prefs().has(state::keys::home));
            EXPECT_FALSE(game.prefs().has(state::keys::Weapon));
            EXPECT_EQ(game.prefs().get(state::keys::Auto), 0);  // written by closing the description
        }
}

// The briefing's start (and the alternate store's) loads "Load_Things" + 1: a scene that does not
// exist writes an error line and the menu stays; -1 asks for the menu itself, which loads again.
TEST(StoredMissionIndex, BriefingStartForAMissingSceneKeepsTheMenu) {
    struct Case {
        int32_t index;
        const char* run_start;  // the commands that press the start of the mission
        content::Frontend frontend;
        int64_t asked;
    } cases[] = {
        {35, "press btnBattle", content::Frontend::Classic, 36},
        {99, "press btnBattle", content::Frontend::Classic, 100},
        {kMax, "press btnBattle", content::Frontend::Classic, -1},
        {-1, "press btnBattle", content::Frontend::Classic, 0},
        {35, "call Store.Battle", content::Frontend::Alternate, 36},
        {kMax, "call Store.Battle", content::Frontend::Alternate, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Load_Things " + std::to_string(c.index) + ": " + c.run_start);
        const bool classic = c.frontend == content::Frontend::Classic;
        std::string script =
            classic ? "pref set home 1\nload 0\nframe\npress btnPlay\nframe\npress "
                      "btnLevel0\nframe\npref set Load_Things " +
                          std::to_string(c.index) + "\npress btnStart\nframe\n"
                    : "load 0\nframe\npref set Load_Things " + std::to_string(c.index) + "\nframe\n";
        script += std::string(c.run_start) + "\nframe 3\nscene\n";
        if (c.asked == 0) script += "expect MainmenuManager.splash self=true effective=true\n";
        apps::ScriptOptions o;
        o.frontend = c.frontend;
        auto r = run_console(script, o);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has_line(r.out, "scene 0 \"Menu\"")) << r.out;
        auto errors = lines_starting(r.out, "error ");
        if (c.asked == 0) {
            EXPECT_TRUE(errors.empty()) << r.out;
        } else {
            ASSERT_EQ(errors.size(), 1u) << r.out;
            EXPECT_EQ(errors[0], "error Scene with build index " + std::to_string(c.asked) +
                                     " couldn't be loaded because it has not been added to the build "
                                     "settings");
        }
    }
}

// ------------------------------------------------------------------ "Weapon" outside the list

// The weapon set starts with weapon 0 when "Weapon" names no weapon of its list (with an error line)
// or one that is not owned (silently); the stored value is left as it was.
TEST(StoredWeapon, OutsideTheListFallsBackToWeaponZeroWithAnErrorLine) {
    struct Case {
        int32_t stored;
        int32_t expected;
        bool error;
    } cases[] = {{7, 0, true},    {-2, 0, true}, {5, 0, true},  {kMin, 0, true},
                 {kMax, 0, true}, {3, 0, false}, {2, 2, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Weapon " + std::to_string(c.stored));
        content::GameOptions go;
        go.register_content = false;
        content::Game game(go);
        platform::Engine& e = game.engine();
        platform::kit::WeaponSet* set = nullptr;
        e.register_scene(1, "Weapons", [&set](platform::Engine& en) {
            std::vector<platform::kit::WeaponSpec> specs(5);
            specs[0].owned = true;
            specs[2].owned = true;
            set = platform::kit::build_player(en, {0, 0, 0}, 0, specs).set;
        });
        e.log().set_capture(true);
        game.prefs().set(state::keys::Weapon, c.stored);
        e.load_scene(1);
        e.run_frame(kDt);
        e.run_frame(kDt);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->current_index(), c.expected);
        EXPECT_EQ(game.prefs().get(state::keys::Weapon), c.stored);
        auto errors = error_lines(e);
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "Weapon set: no weapon at index " + std::to_string(c.stored) +
                                     " (the list holds 5); starting with weapon 0");
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

// The same through the mission scenes' own weapon list, as a script sees it.
TEST(StoredWeapon, MissionSceneStartsWithWeaponZero) {
    for (int32_t stored : {7, -2}) {
        SCOPED_TRACE("Weapon " + std::to_string(stored));
        auto r =
            run_console("pref set Weapon " + std::to_string(stored) +
                        "\nload 0\nframe 3\npref set Load_Things 4\nload 5\nframe 2\nget WeaponSet.current\n"
                        "expect pref Weapon " +
                        std::to_string(stored) + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has_line(r.out, "WeaponSet.current = 0")) << r.out;
        auto errors =
            lines_starting(r.out, "error Weapon set: no weapon at index " + std::to_string(stored) + " ");
        EXPECT_EQ(errors.size(), 1u) << r.out;
    }
}

// ------------------------------------------------------------------ unlock levels

// Each lock is hidden when its index is not above the stored level: none for a negative level, all
// for one at or above the last mission. A covered mission button cannot be pressed.
TEST(StoredUnlockLevel, LocksFollowTheStoredLevelInBothFrontEnds) {
    struct Case {
        content::Frontend frontend;
        const char* key;
        int32_t stored;
        int hidden;  // locks 0 .. hidden-1 are hidden, the rest show
    } cases[] = {
        {content::Frontend::Classic, "Unlocked_level", -5, 0},
        {content::Frontend::Classic, "Unlocked_level", kMin, 0},
        {content::Frontend::Classic, "Unlocked_level", 0, 1},
        {content::Frontend::Classic, "Unlocked_level", 34, 35},
        {content::Frontend::Classic, "Unlocked_level", 1000, 35},
        {content::Frontend::Classic, "Unlocked_level", kMax, 35},
        {content::Frontend::Alternate, "Level", -5, 0},
        {content::Frontend::Alternate, "Level", 1000, 35},
        {content::Frontend::Alternate, "Level", kMax, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        const bool classic = c.frontend == content::Frontend::Classic;
        content::GameOptions go;
        go.frontend = c.frontend;
        content::Game game(go);
        platform::Engine& e = game.engine();
        game.prefs().set(c.key, c.stored);
        game.prefs().set(state::keys::home, 1);
        e.load_scene(0);
        e.run_frame(kDt);
        // Open the mission list; its start runs in the next frame.
        auto* list = e.find_by_name(classic ? "levelsPanel" : "MissionPanel");
        ASSERT_NE(list, nullptr);
        list->set_active(true);
        e.run_frame(kDt);
        e.run_frame(kDt);
        for (int i = 0; i < commando::state::kMissionCount; ++i) {
            auto* lock = e.find_by_name("Lock" + std::to_string(i));
            ASSERT_NE(lock, nullptr);
            EXPECT_EQ(lock->active_self(), i >= c.hidden) << "lock " << i;
        }
        EXPECT_EQ(game.prefs().get(c.key), c.stored);
    }

    auto r = run_console(
        "pref set Unlocked_level -5\npref set home 1\nload 0\nframe\npress btnPlay\nframe\npress "
        "btnLevel0\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.scn:7: 'btnLevel0' is locked\n");
}

// ------------------------------------------------------------------ "Auto" neither 0 nor 1

// "Auto" 2: not off for the auto-fire button's animation, and not on for the player's auto fire.
TEST(StoredAutoFire, TwoIsNeitherOffNorOn) {
    for (int32_t stored : {0, 1, 2, -1}) {
        SCOPED_TRACE("Auto " + std::to_string(stored));
        content::Game game;
        platform::Engine& e = game.engine();
        game.prefs().set(state::keys::Auto, stored);
        game.prefs().set(state::keys::Load_Things, 25);
        e.load_scene(26);
        e.run_frame(kDt);
        run_for(e, 0.2);
        auto* mc = game.state().Mission_control.instance.as<mission::Mission_control>(e);
        ASSERT_NE(mc, nullptr);
        mc->skip();
        e.run_frame(kDt);
        ASSERT_TRUE(mc->btnAutoFire && mc->btnAutoFire->animator);
        EXPECT_TRUE(mc->btnAutoFire->active_in_hierarchy());
        EXPECT_EQ(mc->btnAutoFire->animator->enabled, stored == 0);
        EXPECT_EQ(game.prefs().get(state::keys::Auto), stored);
    }

    // Aimed at an enemy, only exactly 1 fires.
    for (int32_t stored : {1, 2}) {
        SCOPED_TRACE("auto fire with Auto " + std::to_string(stored));
        auto r = run_console(
            "pref set Auto " + std::to_string(stored) +
            "\npref set Load_Things 0\nload 1\nframe\nwait 0.2\npress btnSkip\nget "
            "ShooterWeapon.bulletsLeft\nkit aim enemy\nframe 120\nget ShooterWeapon.bulletsLeft\n");
        ASSERT_EQ(r.status, 0) << r.err;
        auto counts = lines_starting(r.out, "ShooterWeapon.bulletsLeft = ");
        ASSERT_EQ(counts.size(), 2u);
        if (stored == 1)
            EXPECT_NE(counts[0], counts[1]) << r.out;
        else
            EXPECT_EQ(counts[0], counts[1]) << r.out;
    }
}

// ------------------------------------------------------------------ what reaches the save

// Every odd-value scenario, run on a durable save: when it ends, the save file holds exactly the keys
// and values that the same run in memory ends with, and no key that the game does not know. The
// scenario with "Load_Things" 35 holds exactly what its rules wrote.
TEST(StoredValuesSave, ScenariosLeaveExactlyTheirKeysInTheSave) {
    static const char* const keys[] = {"Load_Things", "Unlocked_level", "Level",    "Cash", "Weapon", "Mp4",
                                       "Mp5",         "Ak47",           "Shootgun", "Auto", "next",   "home",
                                       "Game Type"};
    const fs::path scenarios = fs::path(COMMANDO_TEST_DATA) / "scenarios" / "reliability";
    const fs::path dir = fs::temp_directory_path() / ("commando-h8-saves-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int ran = 0;
    for (const auto& entry : fs::directory_iterator(scenarios)) {
        if (entry.path().extension() != ".scn") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string script = text.str();
        apps::ScriptOptions o;
        if (script.rfind("# options: --frontend alternate", 0) == 0) {
            o.frontend = content::Frontend::Alternate;
            o.dt = 0.05;
        }
        for (const char* k : keys)
            script += std::string("pref get \"") + k + "\"\n";

        auto memory = run_console(script, o);
        ASSERT_EQ(memory.status, 0) << memory.err;
        std::map<std::string, int32_t> expected;
        for (const char* k : keys) {
            const std::string prefix = std::string("pref ") + k + " = ";
            for (const auto& line : lines_starting(memory.out, prefix))
                expected[k] = std::stoi(line.substr(prefix.size()));
        }

        o.save_path = (dir / (entry.path().stem().string() + ".db")).string();
        auto durable = run_console(script, o);
        ASSERT_EQ(durable.status, 0) << durable.err;
        EXPECT_EQ(durable.out, memory.out);
        std::string error;
        auto store = platform::SqlitePrefStore::open(o.save_path, error, false);
        ASSERT_TRUE(store) << error;
        std::map<std::string, int32_t> saved;
        for (const auto& [k, v] : store->entries())
            saved[k] = v;
        EXPECT_EQ(saved, expected);
        if (entry.path().filename() == "load_things_35.scn") {
            EXPECT_EQ(saved, (std::map<std::string, int32_t>{{"Ak47", 0},
                                                             {"Auto", 0},
                                                             {"Cash", 3000},
                                                             {"Load_Things", 35},
                                                             {"Mp4", 0},
                                                             {"Mp5", 0},
                                                             {"Shootgun", 0},
                                                             {"Unlocked_level", 1},
                                                             {"Weapon", 0},
                                                             {"home", 0}}));
        }
        ++ran;
    }
    EXPECT_GE(ran, 8);
    fs::remove_all(dir);
}

}  // namespace
