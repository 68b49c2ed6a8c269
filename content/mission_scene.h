// The mission scenes: a template shared by all 35 (the controllers, the player with his weapons, the
// panels, labels, buttons and toggle that the mission behaviours reference, wired by field, with the
// buttons bound to their operations) plus each mission's own content from its data file: the world's
// walls, the enemy group, and the objective (the sniper gun and its targets, or the item objective).
//
// The player's weapon list, by index (the value of "Weapon" that selects it at the start):
//   0 the free pistol, 1 Mp4, 2 Mp5, 3 Ak47, 4 Shotgun (the classic store's guns 1-4, whose owned
//   keys "Mp4", "Mp5", "Ak47", "Shootgun" the weapon manager reads), 5 M16 (the alternate store's
//   fifth gun: that store writes gun i as weapon i + 1), 6 the special sniper, obtained only from
//   its pickup. A weapon is in hand from the start when its key holds 1, and so is the one that
//   "Weapon" names (1..5): both stores write "Weapon" only for a gun the player has, and the
//   alternate store writes no owned key. Any other "Weapon" value starts with the pistol.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/mission_data.h"
#include "content/mission_pane.h"
#include "content/mission_terminal.h"
#include "mission/Mission_control.h"
#include "mission/WeaponManager.h"
#include "mission/gamecontroler.h"
#include "mission/objectives.h"
#include "mission/targets.h"
#include "mission/timer.h"
#include "monetisation/FireBaseAnalytics.h"
#include "platform/engine.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"

namespace commando::content {

// The weapon list's indices.
namespace weapons {
inline constexpr int Pistol = 0, Mp4 = 1, Mp5 = 2, Ak47 = 3, Shotgun = 4, M16 = 5, Sniper = 6;
inline constexpr int kCount = 7;
}  // namespace weapons

// The player's weapons before the saved keys are applied, only the pistol owned. With a
// `bullet_limit` above 0 each gun carries that many rounds in all; the sniper holds none until its
// pickup brings the mission's bullets.
std::array<platform::kit::WeaponSpec, weapons::kCount> player_weapons(int bullet_limit);

struct MissionTemplateOptions {
    // The mission the scene is built for (its build index - 1): the enemy count and the texts that
    // the scene holds before the mission controller fills them; -1 leaves them empty.
    int mission_index = -1;
    // The sniper gun's bullets and the number of dummy targets.
    int bullets = 1;
    int targets = 1;
    platform::Vec3 player_start{0, 0, 0};
    platform::Vec3 gun_position{6, 0, 18};
};

// The objects of the last mission scene built from data, one per piece of its scenery in the data's
// order: how a front end's view tells which of the world's boxes are scenery it draws by its look.
struct SceneryObjects {
    std::vector<platform::ObjHandle> pieces;
};

// Everything the template made, by role.
struct MissionScene {
    platform::SceneObject* controller_object = nullptr;
    mission::gamecontroler* game = nullptr;
    platform::SceneObject* mission_object = nullptr;
    mission::Mission_control* mission = nullptr;
    monetisation::FireBaseAnalytics* analytics = nullptr;

    platform::SceneObject* player = nullptr;
    platform::kit::ShooterPlayer* shooter = nullptr;
    platform::kit::WeaponSet* weapon_set = nullptr;
    std::vector<platform::kit::ShooterWeapon*> weapons;  // by the indices above
    mission::WeaponManager* weapon_manager = nullptr;
    platform::SceneObject* sniper_gun = nullptr;  // the pickup, tagged "Usable"
    platform::kit::ShooterWeapon* sniper_weapon = nullptr;
    platform::SceneObject* target_phase_object = nullptr;  // the game controller's `targetss`
    mission::targets* target_phase = nullptr;
    std::vector<platform::SceneObject*> dummies;
    platform::SceneObject* countdown_panel = nullptr;
    mission::timer* countdown = nullptr;

    platform::SceneObject* map = nullptr;
    platform::SceneObject* door = nullptr;
    platform::SceneObject* arrow = nullptr;
    std::vector<platform::SceneObject*> enemy_groups;  // `Enemies`, one per mission index
    std::vector<platform::SceneObject*> objectives;    // `missions`, one per mission index

    // The mission's own content (empty in the bare template).
    std::vector<platform::kit::Collider*> walls;
    // One object per piece of scenery, in the data's order; the solid ones carry a wall's collider.
    std::vector<platform::SceneObject*> scenery;
    std::vector<platform::kit::ShooterEnemy*> enemies;         // of the enemy group, in scene order
    std::vector<platform::kit::ShooterEnemy*> target_enemies;  // sniper targets of missions 5-19
    platform::kit::WeaponPickup* item = nullptr;               // the item of a pickup mission
    platform::SceneObject* barrier = nullptr;                  // a bullet-proof door or glass
    platform::kit::ExplosiveObject* explosive = nullptr;       // oil supply, oil tank
    platform::SceneObject* metal = nullptr;                    // the oil tank's debris, tagged "Metal"
    platform::SceneObject* blast_target = nullptr;             // the spaceship with its trigger
    std::vector<platform::kit::Mine*> mines;
    platform::SceneObject* spot = nullptr;  // the proximity objective's place (civilians, businessmen)
    mission::objectives* proximity = nullptr;
    platform::SceneObject* do_button = nullptr;
    platform::SceneObject* server = nullptr;  // carries `hacking`
    HackingTerminal* terminal = nullptr;
    platform::SceneObject* hack_button = nullptr;

    // The HUD.
    platform::SceneObject* canvas = nullptr;
    platform::SceneObject* controls = nullptr;
    platform::SceneObject* fire_button = nullptr;
    platform::SceneObject* pause_button = nullptr;
    platform::SceneObject* autofire_toggle = nullptr;
    platform::SceneObject* mission_panel = nullptr;
    platform::SceneObject* enemy_counter = nullptr;
    platform::SceneObject* health_bar = nullptr;
    platform::SceneObject* bullets_panel = nullptr;
    platform::SceneObject* target_counter = nullptr;
    platform::SceneObject* pick_button = nullptr;
    platform::SceneObject* desc1_panel = nullptr;
    platform::SceneObject* desc2_panel = nullptr;
    platform::SceneObject* health_panel = nullptr;
    platform::SceneObject* health_text = nullptr;
    platform::SceneObject* poor_text = nullptr;
    platform::SceneObject* pause_panel = nullptr;
    platform::SceneObject* gameover_panel = nullptr;
    platform::SceneObject* gameclear_panel = nullptr;
};

// The bare template, in scene order: no walls or enemies; the sniper pickup stands active at the
// root and the dummies wait under the target phase object. For tests of the controllers.
MissionScene build_mission_template(platform::Engine& e, const MissionTemplateOptions& o);

// A mission's scene from its checked data, in scene order: the template's parts, the walls, the
// enemy group (under `Enemies` element `data.index`) and the objective (under `missions` element
// `data.index`). The other array elements stay empty.
MissionScene build_mission_scene(platform::Engine& e, const MissionData& data);

// The name of mission scene `build_index`: "Level 11 zorun" .. "Level 20 zorun" for 11..20.
std::string mission_scene_name(int build_index);

// The template options of mission scene `build_index` (1..35).
MissionTemplateOptions mission_template_options(int build_index);

}  // namespace commando::content
