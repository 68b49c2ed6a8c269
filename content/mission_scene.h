// The mission scene template: the objects, panels, labels, buttons and toggle that the mission
// behaviours reference, wired by field, with the buttons bound to their operations. The building
// blocks are separate functions so that a mission's own content can reuse them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mission/Mission_control.h"
#include "mission/gamecontroler.h"
#include "mission/targets.h"
#include "mission/timer.h"
#include "monetisation/FireBaseAnalytics.h"
#include "platform/engine.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"

namespace commando::content {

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

// Everything the template made, by role.
struct MissionScene {
    platform::SceneObject* controller_object = nullptr;
    mission::gamecontroler* game = nullptr;
    platform::SceneObject* mission_object = nullptr;
    mission::Mission_control* mission = nullptr;
    monetisation::FireBaseAnalytics* analytics = nullptr;

    platform::SceneObject* player = nullptr;
    platform::kit::ShooterPlayer* shooter = nullptr;
    platform::SceneObject* sniper_gun = nullptr;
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

// --- building blocks

// An object under `parent` (none: a root), active or not from the start.
platform::SceneObject& make_object(platform::Engine& e, std::string name, platform::SceneObject* parent,
                                   bool active = true);
platform::TextLabel& make_label(platform::Engine& e, std::string name, platform::SceneObject* parent,
                                std::string text = {});
// Adds a binding to a button or toggle object: the operation `op` of `target`, with no argument or a
// fixed one. An operation the class does not declare binds nothing.
void bind_op(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op);
void bind_op(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op, int32_t arg);
void bind_op(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op,
             std::string arg);
// A button object bound to `op` of `target`.
platform::SceneObject& make_button(platform::Engine& e, std::string name, platform::SceneObject* parent,
                                   platform::Behaviour& target, std::string_view op, bool active = true);

// The controllers, first in scene order so that they act on what the others raised a frame earlier.
void build_controllers(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o);
// The player, tagged "Player".
void build_player(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o);
// The minimap, the door and the direction arrow of the target phase.
void build_world(platform::Engine& e, MissionScene& s);
// The sniper gun pickup (tagged "Usable") and the target phase object with its dummies.
void build_sniper_phase(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o);
// The per-mission enemy groups and objective objects, 35 each, all inactive.
void build_mission_arrays(platform::Engine& e, MissionScene& s);
// The HUD and the panels, with their buttons bound to the controllers.
void build_hud(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o);
// Hands every reference to the behaviours that hold it.
void wire(MissionScene& s);

// The whole template, in scene order.
MissionScene build_mission_template(platform::Engine& e, const MissionTemplateOptions& o);

// The name of mission scene `build_index`: "Level 11 zorun" .. "Level 20 zorun" for 11..20.
std::string mission_scene_name(int build_index);

// The template options of mission scene `build_index` (1..35).
MissionTemplateOptions mission_template_options(int build_index);

}  // namespace commando::content
