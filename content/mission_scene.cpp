/*
 * Builds the scenes the missions are played in and registers them with the engine, each with a
 * step that reads the mission's file and a step that builds from it. Two builders, one for a
 * mission's file data and one for a plain template, share the same part functions. Each part
 * function adds objects to the engine and notes pointers to them in one MissionScene, which later
 * parts read. That makes the order matter: player before sniper pickup, mission arrays before
 * enemy group and objective, objective before HUD. The wiring comes last and copies the collected
 * pointers into the game's controllers.
 */
#include "content/mission_scene.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "content/mission_files.h"
#include "content/scene_builder.h"
#include "content/scenes.h"
#include "mission/Blast.h"
#include "mission/ItemBlast.h"
#include "mission/animationdisabled.h"
#include "mission/catalogue.h"
#include "mission/hacking.h"
#include "mission/hitbullet.h"
#include "monetisation/FireBaseAnalytics.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/weapon_set.h"
#include "state/game_state.h"

namespace commando::content {

namespace kit = platform::kit;
using platform::SceneObject;
using platform::Vec3;

// The array is indexed by weapon number. Fields left out of an initialiser keep the defaults of
// WeaponSpec, so a new field there needs a sensible default. The pistol is the one gun marked as
// owned here; build_player marks the others from the saved preferences.
std::array<kit::WeaponSpec, weapons::kCount> player_weapons(int bullet_limit) {
    std::array<kit::WeaponSpec, weapons::kCount> w;
    w[weapons::Pistol] = {.name = "Pistol",
                          .bullets = 15,
                          .magazine = 15,
                          .reserve = 150,
                          .max_ammo = 300,
                          .fire_interval = 0.25f,
                          .reload_time = 1.2f,
                          .damage = 35,
                          .range = 100,
                          .owned = true};
    w[weapons::Mp4] = {.name = "Mp4",
                       .bullets = 30,
                       .magazine = 30,
                       .reserve = 240,
                       .max_ammo = 360,
                       .fire_interval = 0.1f,
                       .reload_time = 1.5f,
                       .damage = 22,
                       .range = 100};
    w[weapons::Mp5] = {.name = "Mp5",
                       .bullets = 30,
                       .magazine = 30,
                       .reserve = 240,
                       .max_ammo = 360,
                       .fire_interval = 0.09f,
                       .reload_time = 1.5f,
                       .damage = 25,
                       .range = 100};
    w[weapons::Ak47] = {.name = "Ak47",
                        .bullets = 30,
                        .magazine = 30,
                        .reserve = 210,
                        .max_ammo = 330,
                        .fire_interval = 0.12f,
                        .reload_time = 1.8f,
                        .damage = 36,
                        .range = 120};
    w[weapons::Shotgun] = {.name = "Shotgun",
                           .bullets = 8,
                           .magazine = 8,
                           .reserve = 48,
                           .max_ammo = 64,
                           .fire_interval = 0.8f,
                           .reload_time = 2.0f,
                           .damage = 14,
                           .pellets = 8,
                           .spread = 1.5f,
                           .range = 60};
    w[weapons::M16] = {.name = "M16",
                       .bullets = 30,
                       .magazine = 30,
                       .reserve = 240,
                       .max_ammo = 360,
                       .fire_interval = 0.11f,
                       .reload_time = 1.6f,
                       .damage = 32,
                       .range = 120};
    // Sized to the mission's bullets when its pickup is placed; the pickup brings them.
    w[weapons::Sniper] = {.name = "Sniper",
                          .bullets = 0,
                          .magazine = 1,
                          .reserve = 0,
                          .max_ammo = 1,
                          .fire_interval = 1.0f,
                          .reload_time = 2.0f,
                          .damage = 250,
                          .range = 400};
    // A limit of zero or less leaves the stock figures above. Otherwise each gun below the sniper
    // gets the limit for itself; it is not shared out between them.
    if (bullet_limit > 0)
        for (int i = 0; i < weapons::Sniper; ++i) {
            kit::WeaponSpec& g = w[static_cast<std::size_t>(i)];
            // The magazine is filled first and the rest goes to the reserve. With a limit of 50, a
            // gun with a magazine of 30 starts with 30 and 20; with a limit of 20 it starts with
            // 20 and 0. The smaller of the two is taken, so the reserve can't go below zero.
            g.bullets = std::min(g.magazine, bullet_limit);
            g.reserve = bullet_limit - g.bullets;
            // The cap equals the limit, so that loaded and spare bullets together start exactly at
            // the maximum.
            g.max_ammo = bullet_limit;
        }
    return w;
}

// ---------------------------------------------------------------- the template's parts

namespace {

// Runs first in both builders: build_hud dereferences the game and mission controllers and binds
// buttons to them, and it passes the analytics object on to the builder.
void build_controllers(SceneBuilder& b, MissionScene& s, const MissionTemplateOptions& o) {
    platform::Engine& e = b.engine();
    s.controller_object = b.object("GameController");
    s.game = &e.add<mission::gamecontroler>(*s.controller_object);
    s.mission_object = b.object("MissionControl");
    s.mission = &e.add<mission::Mission_control>(*s.mission_object);
    // What the scene holds until the controller reads the chosen mission: its own mission's values.
    if (auto n = mission::enemy_count(o.mission_index)) s.mission->total_enemy = *n;
    // Button presses and outcomes are reported from every mission scene.
    s.analytics = &e.add<monetisation::FireBaseAnalytics>(b.object("Analytics"));
}

// Fills in the player's pointers, among them the shooter that the fire and pick buttons are bound
// to and the sniper weapon that build_sniper_pickup resizes. It therefore has to run before both
// of those.
void build_player(SceneBuilder& b, MissionScene& s, platform::Vec3 start, float yaw, int bullet_limit) {
    platform::Engine& e = b.engine();
    auto specs = player_weapons(bullet_limit);
    // What the player has bought is in hand from the start (see the header).
    static const char* const keys[] = {state::keys::Mp4, state::keys::Mp5, state::keys::Ak47,
                                       state::keys::Shootgun};
    // The order of the keys must follow the weapon numbers from Mp4 upwards, because the position
    // in the list picks the gun: i = 2 reads the Ak47 key and marks weapon Mp4 + 2. Only a stored
    // value of exactly 1 counts as bought.
    for (int i = 0; i < 4; ++i)
        if (e.prefs().get(keys[i]) == 1) specs[static_cast<std::size_t>(weapons::Mp4 + i)].owned = true;
    // The stored number is used as an index, so it is checked against the range first. The pistol
    // needs no marking and the sniper comes from a pickup, so both stay outside it. The M16 has no
    // entry in the list of keys above and becomes owned only by being the equipped gun.
    const int32_t equipped = e.prefs().get(state::keys::Weapon);
    if (equipped >= weapons::Mp4 && equipped <= weapons::M16)
        specs[static_cast<std::size_t>(equipped)].owned = true;

    // Ownership has to be settled by now, since the rig is made from these specs and nothing below
    // changes them.
    kit::PlayerRig rig = kit::build_player(e, start, yaw, specs);
    s.player = rig.object;
    s.shooter = rig.player;
    s.weapon_set = rig.set;
    s.weapons = rig.weapons;
    s.sniper_weapon = rig.weapons[weapons::Sniper];

    s.weapon_manager = &e.add<mission::WeaponManager>(b.object("WeaponManager"));
    // The manager's list starts at Mp4, so its entry 0 is weapon Mp4 and not the pistol. The
    // pistol, the M16 and the sniper are left out of it.
    for (int i = weapons::Mp4; i <= weapons::Shotgun; ++i)
        s.weapon_manager->weapons.push_back(&rig.weapons[static_cast<std::size_t>(i)]->object());
}

// These objects get no position here. They are made in every mission scene because the wiring
// hands the map, the arrow and the door to the game controller whatever the mission is.
void build_world(SceneBuilder& b, MissionScene& s) {
    s.map = b.object("Minimap");
    s.door = b.object("Door");
    s.door->animator.emplace();
    s.arrow = b.object("Arrow").hidden();
}

// Needed before build_hud, which writes the counter labels into the targets behaviour. The list of
// targets itself is filled in at the end by the wiring, once the dummies and target enemies exist.
void build_target_phase(SceneBuilder& b, MissionScene& s) {
    platform::Engine& e = b.engine();
    s.target_phase_object = b.object("Targets").hidden();
    s.target_phase = &e.add<mission::targets>(*s.target_phase_object);
}

// A null parent puts the pickup at the top level, as the template does; a mission built from its
// file puts it under that mission's objective.
void build_sniper_pickup(SceneBuilder& b, MissionScene& s, platform::Vec3 position, int bullets,
                         SceneObject* parent) {
    platform::Engine& e = b.engine();
    kit::WeaponPickup& p = kit::build_pickup(e, "SniperGun", position, weapons::Sniper, bullets, parent);
    s.sniper_gun = &p.object();
    // The gun stays empty until its pickup brings the mission's bullets, and holds no more than those.
    if (s.sniper_weapon) {
        // The magazine never drops below one, while the cap may be zero: 5 bullets give a magazine
        // of 5 and a cap of 5, and 0 bullets give a magazine of 1 and a cap of 0.
        s.sniper_weapon->magazineSize = std::max(bullets, 1);
        s.sniper_weapon->maxAmmo = std::max(bullets, 0);
    }
}

// STEM_NN, at least two digits: "Enemy_07", "Enemy_12". Made without printf: a mission's load names
// hundreds of objects.
std::string numbered(const char* stem, std::size_t i) {
    std::string name(stem);
    // Only numbers below ten are padded, so 7 gives "_07", 12 gives "_12" and 100 gives "_100".
    name += i < 10 ? "_0" : "_";
    // A 64-bit number has at most 20 digits, so the conversion always fits. It writes no
    // terminating zero, which is why the append below takes the end pointer and not a C string.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    name.append(digits, end);
    return name;
}

// Every scene gets a group and an objective for each mission in the catalogue, all hidden, though
// only one of each is given content. The position in the two lists is the mission index, so
// entries must not be skipped or reordered.
void build_mission_arrays(SceneBuilder& b, MissionScene& s) {
    SceneObject& enemies = b.object("Enemies");
    SceneObject& objectives = b.object("Objectives");
    for (std::size_t i = 0; i < mission::kMissionCount; ++i)
        s.enemy_groups.push_back(b.object(numbered("EnemyGroup", i), &enemies).hidden());
    for (std::size_t i = 0; i < mission::kMissionCount; ++i)
        s.objectives.push_back(b.object(numbered("Objective", i), &objectives).hidden());
}

// Reads what the earlier parts left in the scene record: the controllers, the shooter and the
// target phase must be there, while the proximity and terminal behaviours may be null. Labels and
// the slider are handed to their behaviours on the spot; panels and buttons are only noted for the
// wiring.
void build_hud(SceneBuilder& b, MissionScene& s, const MissionTemplateOptions& o) {
    platform::Engine& e = b.engine();
    mission::gamecontroler& g = *s.game;
    mission::Mission_control& mc = *s.mission;
    // Set before the first button is made, so that the builder has the analytics object when the
    // report calls below name their events.
    b.set_analytics(s.analytics);

    s.canvas = b.object("Canvas");
    SceneObject* c = s.canvas;

    s.controls = b.object("Controls", c);
    s.fire_button = b.button("btnFire", s.controls);
    b.bind(*s.fire_button, *s.shooter, "fire");

    s.pause_button = b.button("btnPause", c, g, "pausebutton");
    b.report(*s.pause_button, "pausebtn");

    s.autofire_toggle = b.toggle("AutoFireToggle", c);
    s.autofire_toggle->animator.emplace();
    b.bind(*s.autofire_toggle, g, "AutoFireFunction");

    s.mission_panel = b.object("MissionPanel", c).hidden();
    // Skipping goes to the mission controller; the buttons of the other panels go to the game
    // controller.
    b.button("btnSkip", s.mission_panel, mc, "skip");

    s.enemy_counter = b.object("EnemyCounter", c);
    g.total_enemy = b.label("TotalEnemyText", s.enemy_counter);
    g.anemykillad = b.label("KilledEnemyText", s.enemy_counter);

    s.health_bar = b.object("HealthBar", c);
    SceneObject& slider = b.object("HealthSlider", s.health_bar);
    slider.slider.emplace();
    slider.slider->max = 100;
    slider.slider->value = 100;
    // This points into the slider held by the object itself, so the slider must not be emplaced
    // again or reset while the controller keeps the pointer.
    g.health = &*slider.slider;

    s.countdown_panel = b.object("CountdownPanel", c).hidden();
    // The timer sits on the panel it shows its time in, so hiding or showing the panel acts on the
    // timer's own object.
    s.countdown = &e.add<mission::timer>(*s.countdown_panel);
    s.countdown->minutes = b.label("MinutesText", s.countdown_panel, "00");
    s.countdown->seconds = b.label("SecondsText", s.countdown_panel, "00");

    s.bullets_panel = b.object("BulletsPanel", c).hidden();
    g.bulletleft = b.label("BulletsText", s.bullets_panel);

    s.target_counter = b.object("TargetCounter", c).hidden();
    s.target_phase->total = b.label("TargetsTotalText", s.target_counter);
    s.target_phase->shooted = b.label("TargetsShotText", s.target_counter);

    // The kit's use action picks the gun up; the game's operation then hides the button.
    s.pick_button = b.button("btnPick", c).hidden();
    b.bind(*s.pick_button, *s.shooter, "use");
    b.bind(*s.pick_button, g, "pickgun");

    // An index without descriptions gives two empty labels. The panels are made all the same,
    // because the wiring passes both on without a check.
    auto texts = mission::descriptions(o.mission_index);
    s.desc1_panel = b.object("Desc1Panel", c).hidden();
    mc.desc1 = b.label("Desc1Text", s.desc1_panel, texts ? texts->first : std::string());
    b.button("btnCrossDesc1", s.desc1_panel, g, "crossdesc1");
    s.desc2_panel = b.object("Desc2Panel", c).hidden();
    mc.desc2 = b.label("Desc2Text", s.desc2_panel, texts ? std::string(texts->second) : std::string());
    b.button("btnCrossDesc2", s.desc2_panel, g, "crossdesc2");

    s.health_panel = b.object("HealthPanel", c).hidden();
    s.health_text = b.object("HealthText", s.health_panel);
    s.health_text->label.emplace();
    s.health_text->label->text = "Watch a video to restore your health";
    // Hidden at the start, so the panel first shows the offer of a video. Both texts go to the
    // game controller through the wiring.
    s.poor_text = b.object("PoorInternetText", s.health_panel).hidden();
    s.poor_text->label.emplace();
    s.poor_text->label->text = "No video available. Check your internet connection";
    b.report(b.button("btnHealthVideo", s.health_panel, g, "RewardedHealth"), "rewardedhealth");
    b.report(b.button("btnSkipHealth", s.health_panel, g, "SkipReward"), "skiphealth");

    // The pause, game over and game clear panels reuse the names btnRetry and btnMenu, so a search
    // by name has to start from the right panel. Buttons of the same name call the same operation
    // and report the same event.
    s.pause_panel = b.object("PausePanel", c).hidden();
    b.report(b.button("btnResume", s.pause_panel, g, "resumegame"), "resume");
    b.report(b.button("btnRetry", s.pause_panel, g, "retrygame"), "replay");
    b.report(b.button("btnMenu", s.pause_panel, g, "gotmenu"), "home");

    s.gameover_panel = b.object("GameOverPanel", c).hidden();
    b.report(b.button("btnRetry", s.gameover_panel, g, "retrygame"), "replay");
    b.report(b.button("btnMenu", s.gameover_panel, g, "gotmenu"), "home");

    s.gameclear_panel = b.object("GameClearPanel", c).hidden();
    b.report(b.button("btnNext", s.gameclear_panel, g, "gotnext"), "next");
    b.report(b.button("btnRetry", s.gameclear_panel, g, "retrygame"), "replay");
    b.report(b.button("btnMenu", s.gameclear_panel, g, "gotmenu"), "home");

    // The objective's own buttons, shown by their behaviours near the spot or the server.
    if (s.proximity) s.do_button = b.button("btnDo", c, *s.proximity, "DoButton").hidden();
    // Terminal and proximity are set by build_objective, so a HUD built before it would lack these
    // buttons. In a mission without them the button pointers stay null.
    if (s.terminal) s.hack_button = b.button("btnHack", c, *s.terminal, "StartHacking").hidden();
}

// Copies pointers and whole lists as they stand at this moment. An object added to the scene
// record afterwards would not reach the controllers, so this must stay the last step of both
// builders.
void wire(MissionScene& s) {
    mission::gamecontroler& g = *s.game;
    g.gameover = s.gameover_panel;
    g.gameclear = s.gameclear_panel;
    g.gamepause = s.pause_panel;
    g.map = s.map;
    g.btnFire = s.fire_button;
    g.HealthPannel = s.health_panel;
    g.poortext = s.poor_text;
    g.healthtext = s.health_text;
    g.desc1 = s.desc1_panel;
    g.desc2 = s.desc2_panel;
    g.bullets = s.bullets_panel;
    // Taken from inside the toggle object, like the health slider: the controller gets both the
    // toggle and the object that carries it.
    g.AutoFire = &*s.autofire_toggle->toggle;
    g.AutoFireObject = s.autofire_toggle;
    g.player = s.player;
    g.targetss = s.target_phase_object;
    g.pickbtn = s.pick_button;
    g.aerrow = s.arrow;
    g.door = s.door;

    mission::Mission_control& mc = *s.mission;
    mc.controls = s.controls;
    mc.pausebtn = s.pause_button;
    mc.missionpanel = s.mission_panel;
    mc.btnAutoFire = s.autofire_toggle;
    mc.enemycounter = s.enemy_counter;
    mc.healthbar = s.health_bar;
    mc.timer = s.countdown_panel;
    mc.bullets = s.bullets_panel;
    mc.missions = s.objectives;
    mc.Enemies = s.enemy_groups;

    mission::targets& t = *s.target_phase;
    // Dummies come first and target enemies after them. A sniper objective makes one kind or the
    // other, so in practice one of the two lists is empty; for other objectives both are.
    t.target = s.dummies;
    for (auto* en : s.target_enemies)
        t.target.push_back(&en->object());
    t.gun = s.sniper_weapon ? &s.sniper_weapon->object() : nullptr;
    t.targetcounter = s.target_counter;

    if (s.proximity) {
        s.proximity->player = s.player;
        s.proximity->objective = s.spot;
        s.proximity->btnDo = s.do_button;
    }
    if (s.terminal) {
        s.terminal->player = s.player;
        s.terminal->terminal = s.server;
        s.terminal->button = s.hack_button;
    }
}

}  // namespace

// Builds a mission scene without file data: no walls, scenery or enemies, and a player without a
// bullet limit. Its targets hang under the hidden target phase object, not under an objective.
MissionScene build_mission_template(platform::Engine& e, const MissionTemplateOptions& o) {
    SceneBuilder b(e, "Mission scene");
    MissionScene s;
    build_controllers(b, s, o);
    build_player(b, s, o.player_start, 0, 0);
    build_world(b, s);
    build_sniper_pickup(b, s, o.gun_position, o.bullets, nullptr);
    build_target_phase(b, s);
    // The targets stand in a row, 8 apart, at a depth of 55: the first at x = -12, the second at
    // -4, and a seventh at 36.
    for (int i = 0; i < o.targets; ++i) {
        kit::Breakable& d =
            kit::build_dummy(e, "Target_" + std::to_string(i),
                             Vec3{-12.0f + 8.0f * static_cast<float>(i), 0, 55}, s.target_phase_object);
        s.dummies.push_back(&d.object());
    }
    build_mission_arrays(b, s);
    build_hud(b, s, o);
    wire(s);
    return s;
}

// ---------------------------------------------------------------- a mission's own content

namespace {

// Serves both the mission's ordinary enemies and the enemies that are sniper targets. A value
// added to EnemyStats has no effect until it is copied here; spec fields not set here keep the
// kit's defaults.
kit::EnemySpec enemy_spec(const EnemyStats& st) {
    kit::EnemySpec k;
    k.hit_points = st.hit_points;
    k.damage = st.damage;
    k.accuracy = st.accuracy;
    k.fire_interval = st.fire_interval;
    k.sight = st.sight;
    k.stand_off = st.stand_off;
    k.walk_speed = st.walk_speed;
    k.ragdoll_bodies = st.ragdoll_bodies;
    return k;
}

void build_walls(SceneBuilder& b, MissionScene& s, const MissionData& d) {
    platform::Engine& e = b.engine();
    SceneObject& world = b.object("World");
    for (std::size_t i = 0; i < d.walls.size(); ++i)
        s.walls.push_back(&kit::build_wall(e, numbered("Wall", i), d.walls[i].min, d.walls[i].max, &world));
}

// Solid pieces block the kit's movement and rays as walls do; decor is an object at the box's centre
// that only a front end draws (from the mission data).
void build_scenery(SceneBuilder& b, MissionScene& s, const MissionData& d) {
    platform::Engine& e = b.engine();
    std::vector<platform::ObjHandle>& pieces = e.ext<SceneryObjects>().pieces;
    // Cleared before the early return, because this list belongs to the engine and outlives the
    // scene. Otherwise a mission without scenery would keep the handles of the one before.
    pieces.clear();
    if (d.scenery.empty()) return;
    SceneObject& root = b.object("Scenery");
    // Solid and decor pieces share one count, so the number in a name is the position in the data:
    // a solid, a decor and a solid give Solid_00, Decor_01 and Solid_02.
    for (std::size_t i = 0; i < d.scenery.size(); ++i) {
        const Scenery& sc = d.scenery[i];
        if (sc.solid) {
            s.scenery.push_back(
                &kit::build_wall(e, numbered("Solid", i), sc.box.min, sc.box.max, &root).object());
        } else {
            SceneObject& o = b.object(numbered("Decor", i), &root);
            // The centre is half the sum of the corners: from (2, 0, 4) and (6, 2, 8) comes (4, 1,
            // 6).
            o.position = (sc.box.min + sc.box.max) * 0.5f;
            s.scenery.push_back(&o);
        }
        // Both branches add exactly one object, so the last one is this piece, and handle i always
        // belongs to scenery entry i of the mission data.
        pieces.push_back(s.scenery.back()->handle());
    }
}

// Needs build_mission_arrays to have run, and an index within the catalogue, since the group is
// looked up without a check. The enemies become children of a group that starts hidden.
void build_enemy_group(SceneBuilder& b, MissionScene& s, const MissionData& d) {
    platform::Engine& e = b.engine();
    SceneObject* group = s.enemy_groups[static_cast<std::size_t>(d.index)];
    const kit::EnemySpec spec = enemy_spec(d.enemies);
    for (std::size_t i = 0; i < d.enemies.spawns.size(); ++i)
        s.enemies.push_back(&kit::build_enemy(e, numbered("Enemy", i), d.enemies.spawns[i], spec, group));
}

// A pane the player shoots through: shots and blasts break it (BreakablePane), its break animation's
// end stops the animation and removes it (animationdisabled), and bumps into it are logged (hitbullet).
SceneObject& build_barrier(SceneBuilder& b, const Barrier& bar, const char* name, SceneObject* parent) {
    platform::Engine& e = b.engine();
    SceneObject& o = b.object(name, parent);
    o.set_layer(kit::layers::Default);
    o.position = (bar.box.min + bar.box.max) * 0.5f;
    o.animator.emplace();
    // The animator stays off while the pane stands, so that the break animation does not play
    // before the pane gives way.
    o.animator->enabled = false;
    // The collider takes half the size of the box, measured from the object's position, which is
    // why the object is placed at the box's centre first.
    kit::Collider::box(e, o, (bar.box.max - bar.box.min) * 0.5f, {}, true);
    e.add<BreakablePane>(o).hitPoints = bar.hit_points;
    e.add<mission::animationdisabled>(o);
    e.add<mission::hitbullet>(o);
    return o;
}

// Fills in only the pointers that belong to this kind of objective and leaves the rest null;
// build_hud and the wiring test those to decide what else the mission needs. Like the enemy group,
// it relies on the mission arrays and a valid index.
void build_objective(SceneBuilder& b, MissionScene& s, const MissionData& d) {
    platform::Engine& e = b.engine();
    SceneObject* parent = s.objectives[static_cast<std::size_t>(d.index)];
    const Objective& o = d.objective;
    // Handled ahead of the switch, so a barrier can stand before an objective of whatever kind.
    if (o.barrier)
        s.barrier =
            &build_barrier(b, *o.barrier, glass_barrier(o) ? "BulletProofGlass" : "BulletProofDoor", parent);
    switch (o.kind) {
        case ObjectiveKind::Sniper:
            build_sniper_pickup(b, s, o.position, o.bullets, parent);
            if (o.targets == TargetKind::Dummies) {
                for (std::size_t i = 0; i < o.target_positions.size(); ++i)
                    s.dummies.push_back(
                        &kit::build_dummy(e, numbered("Target", i), o.target_positions[i], parent).object());
            } else {
                const kit::EnemySpec spec = enemy_spec(o.target_enemy);
                for (std::size_t i = 0; i < o.target_positions.size(); ++i)
                    s.target_enemies.push_back(&kit::build_enemy(e, numbered("TargetEnemy", i),
                                                                 o.target_positions[i], spec, parent));
            }
            break;
        case ObjectiveKind::Pickup: {
            // Made by the same builder as the sniper gun, with -1 where the weapon number goes and
            // no bullets, since this pickup is the objective and not a gun.
            s.item = &kit::build_pickup(e, "Item", o.position, -1, 0, parent);
            s.item->useable = true;
            s.item->mission_pick = true;
            break;
        }
        case ObjectiveKind::Proximity:
            s.spot = b.object("Spot", parent);
            s.spot->position = o.position;
            // Placed on the objective's own object, not on the spot. The wiring later gives it the
            // player, the spot and its button.
            s.proximity = &e.add<mission::objectives>(*parent);
            break;
        case ObjectiveKind::Explosive:
            s.explosive = &kit::build_explosive(e, "OilSupply", o.position, false, parent);
            // The goal is the explosive; the mines' count (there are none) never reaches this.
            e.add<mission::ItemBlast>(b.object("BlastGoal", parent)).Total_mineblast = 1;
            break;
        case ObjectiveKind::Blast: {
            s.explosive = &kit::build_explosive(e, "OilTank", o.position, false, parent);
            s.metal = b.object("TankDebris", parent);
            s.metal->set_tag("Metal");
            s.metal->position = o.position;
            s.explosive->debris = s.metal;
            // The debris starts at the tank and is aimed at the same point where the ship and its
            // trigger box are placed. The two must stay the same, or the debris would be sent
            // somewhere other than the trigger.
            s.explosive->debrisTarget = o.trigger;
            s.blast_target = b.object("Spaceship", parent);
            s.blast_target->position = o.trigger;
            e.add<mission::Blast>(*s.blast_target);
            kit::add_trigger(e, *s.blast_target, o.trigger_half_extents);
            break;
        }
        case ObjectiveKind::Mines:
            for (std::size_t i = 0; i < o.mines.size(); ++i)
                s.mines.push_back(&kit::build_mine(e, numbered("Mine", i), o.mines[i], parent));
            // On an object of its own: the objective removes its object when it is reached, and the
            // mines still lying about stay.
            e.add<mission::ItemBlast>(b.object("BlastGoal", parent)).Total_mineblast = o.required;
            break;
        case ObjectiveKind::Hacking: {
            s.server = b.object("Server", parent);
            s.server->position = o.position;
            s.server->animator.emplace();
            // Half sizes with the centre raised by 1: the box is 1.2 wide, 2 high and 0.8 deep,
            // and its base is level with the server's position.
            kit::Collider::box(e, *s.server, Vec3{0.6f, 1.0f, 0.4f}, Vec3{0, 1.0f, 0}, true);
            auto& h = e.add<mission::hacking>(*s.server);
            h.a = b.object("HackProgress", s.server);
            h.b = b.object("HackData", s.server);
            // The terminal sits on the objective's object while the hacking behaviour sits on the
            // server; the wiring connects the terminal to the server, the player and the button.
            s.terminal = &e.add<HackingTerminal>(*parent);
            break;
        }
    }
}

}  // namespace

// Only the mission index of the options is used here; positions, bullets and targets come from the
// file data. A sniper gun is placed only when the objective asks for one.
MissionScene build_mission_scene(platform::Engine& e, const MissionData& d) {
    MissionTemplateOptions o;
    o.mission_index = d.index;
    SceneBuilder b(e, "Mission scene");
    MissionScene s;
    build_controllers(b, s, o);
    build_player(b, s, d.player_start, d.player_yaw, d.bullet_limit);
    build_world(b, s);
    build_walls(b, s, d);
    build_scenery(b, s, d);
    build_target_phase(b, s);
    build_mission_arrays(b, s);
    // The enemy group before the objective: the console's kills go in scene order.
    build_enemy_group(b, s, d);
    build_objective(b, s, d);
    build_hud(b, s, o);
    wire(s);
    return s;
}

// ---------------------------------------------------------------- the 35 mission scenes

std::string mission_scene_name(int build_index) {
    // Scene numbers start at 1 and mission indices at 0. If mission index 7 is a timed one, scene
    // 8 is called "Level 8 zorun"; otherwise it is "Level 8".
    std::string name = "Level " + std::to_string(build_index);
    if (mission::timed_mission(build_index - 1)) name += " zorun";
    return name;
}

MissionTemplateOptions mission_template_options(int build_index) {
    // The sniper gun holds one bullet per target, as the second descriptions tell the player.
    static constexpr std::array<int, mission::kFirstItemMission> kShots = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5,
                                                                           1, 2, 3, 4, 5, 2, 3, 4, 5, 7};
    MissionTemplateOptions o;
    o.mission_index = build_index - 1;
    // Scene 1 has index 0 and gets 1 bullet and 1 target; scene 20 has index 19 and gets 7 of
    // each. Indices outside the table, including -1 from scene 0, keep the default options; the
    // check for negatives must come before the cast.
    if (o.mission_index >= 0 && o.mission_index < static_cast<int>(kShots.size())) {
        o.bullets = kShots[static_cast<std::size_t>(o.mission_index)];
        o.targets = o.bullets;
    }
    return o;
}

void register_mission_scenes(platform::Engine& engine) {
    for (int n = 1; n <= mission::kMissionCount; ++n) {
        // The same shift by one is used by loaded_mission_data to find the file of the current
        // scene, so the two must change together. Both numbers are captured by value because the
        // functions run long after this loop has ended.
        const int index = n - 1;
        engine.register_scene(
            n, mission_scene_name(n),
            [index, n](platform::Engine& e) {
                // The prepare step below has read and checked the file before the old scene went.
                if (const MissionData* d = mission_files(e).cached(index))
                    build_mission_scene(e, *d);
                else
                    build_mission_template(e, mission_template_options(n));
            },
            [index](platform::Engine& e, std::string& error) {
                // A null result refuses the load and leaves the reason in the error text. On
                // success the data stays in the engine's MissionFiles, where the build step picks
                // it up without reading the file again.
                return mission_files(e).get(index, error) != nullptr;
            });
    }
}

}  // namespace commando::content
