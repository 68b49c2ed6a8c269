// Per-mission data, read from one TOML file per mission that a designer can edit without
// recompiling: the walkable world, the player's start, the enemy group and the objective.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/colour.h"
#include "content/material.h"
#include "platform/math.h"

namespace commando::content {

struct Box {
    platform::Vec3 min, max;
};

enum class ObjectiveKind {
    Sniper,     // missions 0-19: the sniper gun pickup, then targets
    Pickup,     // take an item (key, briefcase, laptop, flask, time bomb, weapon box)
    Proximity,  // reach a spot (civilians, businessman) and press the button there
    Explosive,  // set off an explosive object (oil supply)
    Blast,      // an explosive flings metal into a trigger that blows up its object (spaceship)
    Mines,      // set off a number of mines
    Hacking,    // start hacking a server
};

enum class TargetKind { Dummies, Enemies };

// How the enemies of one group fight (the kit's enemy settings).
struct EnemyStats {
    float hit_points = 100;
    float damage = 4;
    float accuracy = 0.25f;  // chance that a shot hits
    float fire_interval = 1.5f;
    float sight = 45;      // they see the player within this distance, walls permitting
    float stand_off = 10;  // and walk up to this distance
    float walk_speed = 2.5f;
    int ragdoll_bodies = 11;  // more than one: the kit kills by ragdoll
};

struct EnemyGroup : EnemyStats {
    int count = 0;
    std::vector<platform::Vec3> spawns;
};

// A breakable bullet-proof pane (door, glass) between the player and the objective.
struct Barrier {
    Box box;
    float hit_points = 90;
};

struct Objective;
// The barrier of a mines mission is bullet-proof glass; every other mission's a bullet-proof door.
bool glass_barrier(const Objective& o);

struct Objective {
    ObjectiveKind kind = ObjectiveKind::Sniper;
    std::string item;  // what the briefing calls it ("key", "laptop", ...)
    platform::Vec3 position;
    // sniper: the gun pickup stands at `position`
    int bullets = 0;
    TargetKind targets = TargetKind::Dummies;
    std::vector<platform::Vec3> target_positions;
    EnemyStats target_enemy;  // enemy targets
    // mines
    std::vector<platform::Vec3> mines;
    int required = 0;
    // blast: the explosive stands at `position`; its metal lands in the trigger around `trigger`
    platform::Vec3 trigger;
    platform::Vec3 trigger_half_extents{4, 4, 4};
    // a breakable barrier in front of the objective (a bullet-proof door or glass)
    std::optional<Barrier> barrier;
};

// The colours, surfaces and light a mission is drawn in.
struct Theme {
    Colour sky{0x8f, 0xb8, 0xde, 255};
    Colour ground{0x6b, 0x7a, 0x4a, 255};
    Colour wall{0x8a, 0x83, 0x73, 255};
    Material ground_material = Material::None;
    Material wall_material = Material::None;
    // The sun: its colour, its height above the horizon and its bearing (from +z toward +x), degrees.
    Colour sun{0xff, 0xf4, 0xe0, 255};
    float sun_elevation = 50;
    float sun_azimuth = 35;
    bool stars = false;  // a night sky
};

// A piece of scenery: a box of a kind from the looks table ("building", "crate", ...). A solid piece
// collides and stops rays like a wall; decor is only drawn.
struct Scenery {
    std::string kind;
    Box box;
    bool solid = false;
    int line = 0;  // in the mission file, for messages about it
};

struct MissionData {
    std::string path;
    int index = 0;
    float ground_half_extent = 100;
    std::vector<Box> walls;
    platform::Vec3 player_start;
    float player_yaw = 0;  // degrees, 0 looks along +z
    EnemyGroup enemies;
    // Rounds that each of the player's weapons carries in the enemy phase (missions 15-19); 0: no limit.
    int bullet_limit = 0;
    Objective objective;
    Theme theme;
    std::vector<Scenery> scenery;
};

// Reads and checks one mission file. On a fault: nullopt, and `error` is "PATH:LINE:COLUMN: what".
// `expected_enemies` is the catalogue's count for the file's mission index (-1: not checked).
std::optional<MissionData> load_mission_data(const std::string& path, int expected_index,
                                             int expected_enemies, std::string& error);

// The same, from text already read; `path` names it in messages.
std::optional<MissionData> parse_mission_data(std::string_view text, const std::string& path,
                                              int expected_index, int expected_enemies, std::string& error);

// The folder that holds the mission files: missions/ in the content folder (content/content_dir.h).
std::string missions_dir();
std::string mission_file(int index);

const char* objective_kind_name(ObjectiveKind k);

// How far a mine's blast reaches (the kit's mine): mines stand farther apart than this.
inline constexpr float kMineBlastRadius = 4.0f;

}  // namespace commando::content
