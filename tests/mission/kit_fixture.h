// A mission scene built in code for the kit hooks and the item objectives: the game controller, the
// mission controller, the player with six weapons, an enemy group and an objective object (inactive)
// holding the target phase, its dummies and the sniper gun pickup.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mission/Mission_control.h"
#include "mission/WeaponManager.h"
#include "mission/catalogue.h"
#include "mission/gamecontroler.h"
#include "mission/kit_actions.h"
#include "mission/kit_rules.h"
#include "mission/targets.h"
#include "platform/engine.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "platform/minimap.h"
#include "state/game_state.h"
#include "tests/support/rig.h"

namespace mission_kit_test {

using namespace commando;
using namespace commando::platform;
using namespace commando::platform::kit;
using mission::gamecontroler;
using mission::Mission_control;
using mission::targets;

// Weapon list indices.
enum { Pistol, Mp4, Mp5, Ak47, Shotgun, Sniper };

// Switches for load(). The defaults give mission 3 with all parts present; a part switched off
// leaves its pointers in MissionScene null, so such a test must not use them.
struct MissionOptions {
    int mission = 3;
    int enemies = 3;
    // Built by a lambda so that only accuracy and walk speed depart from EnemySpec's own defaults;
    // a test can change one more field on top, such as ragdoll_bodies.
    EnemySpec enemy = [] {
        EnemySpec s;
        s.accuracy = 0;
        s.walk_speed = 0;
        return s;
    }();
    bool controller = true;
    bool mission_control = true;
    bool target_phase = true;
    int dummies = 5;
    // Called last in the scene builder, when the player, the groups and the controllers exist. It
    // is copied with the options, so anything it captures by reference must outlive the scene.
    std::function<void(Engine&)> extra;
};

// Raw pointers into the loaded scene, filled while it is built. They are good only for that scene;
// a reload replaces them.
struct MissionScene {
    PlayerRig rig;
    gamecontroler* gc = nullptr;
    Mission_control* mc = nullptr;
    targets* tg = nullptr;
    SceneObject* objective = nullptr;
    std::vector<ShooterEnemy*> enemies;
    std::vector<Breakable*> dummies;
    WeaponPickup* sniper_pickup = nullptr;
    mission::WeaponManager* weapon_manager = nullptr;
};

// The order of the names must match the enum above, because this function and the tests index the
// weapons by it.
inline std::vector<WeaponSpec> mission_weapons() {
    std::vector<WeaponSpec> v;
    const char* names[] = {"Pistol", "Mp4", "Mp5", "Ak47", "Shotgun", "Sniper"};
    for (const char* n : names) {
        WeaponSpec s;
        s.name = n;
        v.push_back(s);
    }
    v[Pistol].owned = true;
    v[Shotgun].pellets = 8;
    v[Shotgun].spread = 3;
    // Starts empty, while magazine and maximum leave room for 5, the number passed to the pickup
    // in load().
    v[Sniper].bullets = 0;
    v[Sniper].magazine = 5;
    v[Sniper].reserve = 0;
    v[Sniper].max_ammo = 5;
    v[Sniper].fire_interval = 1.0f;
    return v;
}

class MissionKitTest : public ::testing::Test, public commando::testing::Rig {
  protected:
    MissionScene s;

    // The constructor runs before the test body, so the hooks are in place before the first scene
    // is loaded.
    MissionKitTest() { mission::install_kit_hooks(engine()); }

    // Builds the scene of the mission, loads it and runs its first frame.
    void load(const MissionOptions& o = {}) {
        // The preference holds the mission and the build index is one higher: mission 3 loads
        // scene 4, "Level 4". Both come from o.mission, so that scene and stored mission agree.
        prefs().set(state::keys::Load_Things, o.mission);
        engine().register_scene(
            o.mission + 1, "Level " + std::to_string(o.mission + 1), [this, o](Engine& e) {
                // The builder runs again when a test reloads the scene, so it clears the old
                // pointers first; otherwise the vectors would hold the enemies and dummies of both
                // scenes. For the same reason the options are captured by value.
                s = MissionScene{};
                SceneObject* player_obj = nullptr;
                s.rig = build_player(e, {}, 0, mission_weapons());
                player_obj = s.rig.object;
                if (o.controller) {
                    s.gc = &e.add<gamecontroler>(e.create("GameController"));
                    s.gc->player = player_obj;
                }
                SceneObject& group = e.create("Enemies");
                // Inactive before the enemies are added under it. The mission controller is handed
                // the group through its Enemies list; in a scene without that controller the else
                // branch below activates it.
                group.set_active(false);
                for (int i = 0; i < o.enemies; ++i)
                    s.enemies.push_back(&build_enemy(e, "Enemy" + std::to_string(i),
                                                     Vec3{-20.0f + 5.0f * static_cast<float>(i), 0, 40},
                                                     o.enemy, &group));
                SceneObject& objective = e.create("Objective");
                objective.set_active(false);
                s.objective = &objective;
                if (o.target_phase) {
                    SceneObject& t = e.create("Targets", &objective);
                    s.tg = &e.add<targets>(t);
                    for (int i = 0; i < o.dummies; ++i) {
                        s.dummies.push_back(&build_dummy(e, "Dummy" + std::to_string(i),
                                                         Vec3{10.0f + 2.0f * static_cast<float>(i), 0, 10},
                                                         &objective));
                        s.tg->target.push_back(&s.dummies.back()->object());
                    }
                    s.tg->gun = &s.rig.weapons[Sniper]->object();
                    s.sniper_pickup = &build_pickup(e, "SniperGun", {0, 0, 6}, Sniper, 5, &objective);
                }
                if (o.mission_control) {
                    s.mc = &e.add<Mission_control>(e.create("MissionControl"));
                    // Full-length lists with null in the slots of the other missions; for mission
                    // 3 only slot 3 is filled.
                    s.mc->Enemies.assign(mission::kMissionCount, nullptr);
                    s.mc->missions.assign(mission::kMissionCount, nullptr);
                    // Keeps a mission number outside the catalogue from indexing past the lists;
                    // their slots then all stay null.
                    if (mission::in_catalogue(o.mission)) {
                        s.mc->Enemies[o.mission] = &group;
                        s.mc->missions[o.mission] = &objective;
                    }
                } else {
                    group.set_active(true);
                }
                SceneObject& wm = e.create("WeaponManager");
                s.weapon_manager = &e.add<mission::WeaponManager>(wm);
                // Indices 1 to 4: the pistol and the sniper gun stay out of this list.
                for (int i = Mp4; i <= Shotgun; ++i)
                    s.weapon_manager->weapons.push_back(&s.rig.weapons[i]->object());
                if (o.extra) o.extra(e);
            });
        engine().load_scene(o.mission + 1);
        frames(1);
    }

    ShooterPlayer& player() { return *s.rig.player; }

    // Runs a console command on the loaded scene. The callback lets the command advance the game
    // by one frame. error_out is overwritten on success too, with whatever text the action left.
    bool kit(std::vector<std::string> words, std::string* error_out = nullptr) {
        std::string error;
        bool ok = mission::kit_action(
            engine(), words, [this] { frames(1); }, error);
        if (error_out) *error_out = error;
        return ok;
    }
};

}  // namespace mission_kit_test
