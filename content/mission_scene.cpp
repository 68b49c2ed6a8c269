#include "content/mission_scene.h"

#include <array>
#include <cstdio>
#include <string>

#include "content/scenes.h"
#include "mission/catalogue.h"
#include "monetisation/FireBaseAnalytics.h"
#include "platform/kit/kit_world.h"

namespace commando::content {

using platform::SceneObject;

// ---------------------------------------------------------------- building blocks

SceneObject& make_object(platform::Engine& e, std::string name, SceneObject* parent, bool active) {
    SceneObject& o = e.create(std::move(name), parent);
    if (!active) o.set_active(false);
    return o;
}

platform::TextLabel& make_label(platform::Engine& e, std::string name, SceneObject* parent,
                                std::string text) {
    SceneObject& o = make_object(e, std::move(name), parent);
    o.label.emplace();
    o.label->text = std::move(text);
    return *o.label;
}

namespace {

std::vector<platform::Binding>& bindings_of(SceneObject& widget) {
    if (widget.toggle) return widget.toggle->on_change;
    if (!widget.button) widget.button.emplace();
    return widget.button->on_click;
}

platform::Binding binding(platform::Behaviour& target, const platform::OpInfo* op) {
    platform::Binding b;
    b.target = &target;
    b.op = op;
    return b;
}

}  // namespace

void bind_op(SceneObject& widget, platform::Behaviour& target, std::string_view op) {
    auto& list = bindings_of(widget);
    const platform::OpInfo* info = target.class_info().find_op(op);
    if (info && info->arg == platform::ArgKind::None) list.push_back(binding(target, info));
}

void bind_op(SceneObject& widget, platform::Behaviour& target, std::string_view op, int32_t arg) {
    auto& list = bindings_of(widget);
    const platform::OpInfo* info = target.class_info().find_op(op);
    if (!info || info->arg != platform::ArgKind::Int) return;
    platform::Binding b = binding(target, info);
    b.has_int = true;
    b.int_arg = arg;
    list.push_back(std::move(b));
}

void bind_op(SceneObject& widget, platform::Behaviour& target, std::string_view op, std::string arg) {
    auto& list = bindings_of(widget);
    const platform::OpInfo* info = target.class_info().find_op(op);
    if (!info || info->arg != platform::ArgKind::String) return;
    platform::Binding b = binding(target, info);
    b.has_string = true;
    b.string_arg = std::move(arg);
    list.push_back(std::move(b));
}

SceneObject& make_button(platform::Engine& e, std::string name, SceneObject* parent,
                         platform::Behaviour& target, std::string_view op, bool active) {
    SceneObject& o = make_object(e, std::move(name), parent, active);
    o.button.emplace();
    bind_op(o, target, op);
    return o;
}

// ---------------------------------------------------------------- the template's parts

void build_controllers(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o) {
    s.controller_object = &make_object(e, "GameController", nullptr);
    s.game = &e.add<mission::gamecontroler>(*s.controller_object);
    s.mission_object = &make_object(e, "MissionControl", nullptr);
    s.mission = &e.add<mission::Mission_control>(*s.mission_object);
    // What the scene holds until the controller reads the chosen mission: its own mission's values.
    if (auto n = mission::enemy_count(o.mission_index)) s.mission->total_enemy = *n;
    // Button presses and outcomes are reported from every mission scene.
    s.analytics = &e.add<monetisation::FireBaseAnalytics>(make_object(e, "Analytics", nullptr));
}

void build_player(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o) {
    s.player = &make_object(e, "Player", nullptr);
    s.player->set_tag("Player");
    s.player->set_layer(platform::kit::layers::Player);
    s.player->position = o.player_start;
    s.shooter = &e.add<platform::kit::ShooterPlayer>(*s.player);
}

void build_world(platform::Engine& e, MissionScene& s) {
    s.map = &make_object(e, "Minimap", nullptr);
    s.door = &make_object(e, "Door", nullptr);
    s.door->animator.emplace();
    s.arrow = &make_object(e, "Arrow", nullptr, false);
}

void build_sniper_phase(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o) {
    s.sniper_gun = &make_object(e, "SniperGun", nullptr);
    s.sniper_gun->set_tag("Usable");
    s.sniper_gun->set_layer(platform::kit::layers::Usable);
    s.sniper_gun->position = o.gun_position;
    s.sniper_weapon = &e.add<platform::kit::ShooterWeapon>(*s.sniper_gun);
    s.sniper_weapon->bulletsLeft = o.bullets;

    s.target_phase_object = &make_object(e, "Targets", nullptr, false);
    s.target_phase = &e.add<mission::targets>(*s.target_phase_object);
    for (int i = 0; i < o.targets; ++i) {
        SceneObject& d = make_object(e, "Target_" + std::to_string(i), s.target_phase_object);
        d.set_layer(platform::kit::layers::Default);
        d.animator.emplace();
        d.position = {-12.0f + 8.0f * static_cast<float>(i), 0, 55};
        s.dummies.push_back(&d);
    }
}

void build_mission_arrays(platform::Engine& e, MissionScene& s) {
    SceneObject& enemies = make_object(e, "Enemies", nullptr);
    SceneObject& objectives = make_object(e, "Objectives", nullptr);
    char name[32];
    for (int i = 0; i < mission::kMissionCount; ++i) {
        std::snprintf(name, sizeof name, "EnemyGroup_%02d", i);
        s.enemy_groups.push_back(&make_object(e, name, &enemies, false));
    }
    for (int i = 0; i < mission::kMissionCount; ++i) {
        std::snprintf(name, sizeof name, "Objective_%02d", i);
        s.objectives.push_back(&make_object(e, name, &objectives, false));
    }
}

void build_hud(platform::Engine& e, MissionScene& s, const MissionTemplateOptions& o) {
    mission::gamecontroler& g = *s.game;
    mission::Mission_control& mc = *s.mission;
    monetisation::FireBaseAnalytics* analytics = s.analytics;
    // The analytics event a button reports besides its own operation.
    auto report = [&](SceneObject& button, const char* event) {
        if (analytics) bind_op(button, *analytics, "Button_Click", std::string(event));
    };

    s.canvas = &make_object(e, "Canvas", nullptr);
    SceneObject* c = s.canvas;

    s.controls = &make_object(e, "Controls", c);
    s.fire_button = &make_object(e, "btnFire", s.controls);
    s.fire_button->button.emplace();
    bind_op(*s.fire_button, *s.shooter, "fire");

    s.pause_button = &make_button(e, "btnPause", c, g, "pausebutton");
    report(*s.pause_button, "pausebtn");

    s.autofire_toggle = &make_object(e, "AutoFireToggle", c);
    s.autofire_toggle->toggle.emplace();
    s.autofire_toggle->animator.emplace();
    bind_op(*s.autofire_toggle, g, "AutoFireFunction");

    s.mission_panel = &make_object(e, "MissionPanel", c, false);
    make_button(e, "btnSkip", s.mission_panel, mc, "skip");

    s.enemy_counter = &make_object(e, "EnemyCounter", c);
    g.total_enemy = &make_label(e, "TotalEnemyText", s.enemy_counter);
    g.anemykillad = &make_label(e, "KilledEnemyText", s.enemy_counter);

    s.health_bar = &make_object(e, "HealthBar", c);
    SceneObject& slider = make_object(e, "HealthSlider", s.health_bar);
    slider.slider.emplace();
    slider.slider->max = 100;
    slider.slider->value = 100;
    g.health = &*slider.slider;

    s.countdown_panel = &make_object(e, "CountdownPanel", c, false);
    s.countdown = &e.add<mission::timer>(*s.countdown_panel);
    s.countdown->minutes = &make_label(e, "MinutesText", s.countdown_panel, "00");
    s.countdown->seconds = &make_label(e, "SecondsText", s.countdown_panel, "00");

    s.bullets_panel = &make_object(e, "BulletsPanel", c, false);
    g.bulletleft = &make_label(e, "BulletsText", s.bullets_panel);

    s.target_counter = &make_object(e, "TargetCounter", c, false);
    s.target_phase->total = &make_label(e, "TargetsTotalText", s.target_counter);
    s.target_phase->shooted = &make_label(e, "TargetsShotText", s.target_counter);

    // The kit's use action picks the gun up; the game's operation then hides the button.
    s.pick_button = &make_object(e, "btnPick", c, false);
    s.pick_button->button.emplace();
    bind_op(*s.pick_button, *s.shooter, "use");
    bind_op(*s.pick_button, g, "pickgun");

    auto texts = mission::descriptions(o.mission_index);
    s.desc1_panel = &make_object(e, "Desc1Panel", c, false);
    mc.desc1 = &make_label(e, "Desc1Text", s.desc1_panel, texts ? texts->first : std::string());
    make_button(e, "btnCrossDesc1", s.desc1_panel, g, "crossdesc1");
    s.desc2_panel = &make_object(e, "Desc2Panel", c, false);
    mc.desc2 = &make_label(e, "Desc2Text", s.desc2_panel, texts ? std::string(texts->second) : std::string());
    make_button(e, "btnCrossDesc2", s.desc2_panel, g, "crossdesc2");

    s.health_panel = &make_object(e, "HealthPanel", c, false);
    s.health_text = &make_object(e, "HealthText", s.health_panel);
    s.health_text->label.emplace();
    s.health_text->label->text = "Watch a video to restore your health";
    s.poor_text = &make_object(e, "PoorInternetText", s.health_panel, false);
    s.poor_text->label.emplace();
    s.poor_text->label->text = "No video available. Check your internet connection";
    report(make_button(e, "btnHealthVideo", s.health_panel, g, "RewardedHealth"), "rewardedhealth");
    report(make_button(e, "btnSkipHealth", s.health_panel, g, "SkipReward"), "skiphealth");

    s.pause_panel = &make_object(e, "PausePanel", c, false);
    report(make_button(e, "btnResume", s.pause_panel, g, "resumegame"), "resume");
    report(make_button(e, "btnRetry", s.pause_panel, g, "retrygame"), "replay");
    report(make_button(e, "btnMenu", s.pause_panel, g, "gotmenu"), "home");

    s.gameover_panel = &make_object(e, "GameOverPanel", c, false);
    report(make_button(e, "btnRetry", s.gameover_panel, g, "retrygame"), "replay");
    report(make_button(e, "btnMenu", s.gameover_panel, g, "gotmenu"), "home");

    s.gameclear_panel = &make_object(e, "GameClearPanel", c, false);
    report(make_button(e, "btnNext", s.gameclear_panel, g, "gotnext"), "next");
    report(make_button(e, "btnRetry", s.gameclear_panel, g, "retrygame"), "replay");
    report(make_button(e, "btnMenu", s.gameclear_panel, g, "gotmenu"), "home");
}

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
    t.target = s.dummies;
    t.gun = s.sniper_gun;
    t.targetcounter = s.target_counter;
}

MissionScene build_mission_template(platform::Engine& e, const MissionTemplateOptions& o) {
    MissionScene s;
    build_controllers(e, s, o);
    build_player(e, s, o);
    build_world(e, s);
    build_sniper_phase(e, s, o);
    build_mission_arrays(e, s);
    build_hud(e, s, o);
    wire(s);
    return s;
}

// ---------------------------------------------------------------- the 35 mission scenes

std::string mission_scene_name(int build_index) {
    std::string name = "Level " + std::to_string(build_index);
    if (build_index >= 11 && build_index <= 20) name += " zorun";
    return name;
}

MissionTemplateOptions mission_template_options(int build_index) {
    // The sniper gun holds one bullet per target, as the second descriptions tell the player.
    static constexpr std::array<int, 20> kShots = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5,
                                                   1, 2, 3, 4, 5, 2, 3, 4, 5, 7};
    MissionTemplateOptions o;
    o.mission_index = build_index - 1;
    if (o.mission_index >= 0 && o.mission_index < static_cast<int>(kShots.size())) {
        o.bullets = kShots[static_cast<std::size_t>(o.mission_index)];
        o.targets = o.bullets;
    }
    return o;
}

void register_mission_scenes(platform::Engine& engine) {
    for (int n = 1; n <= mission::kMissionCount; ++n)
        engine.register_scene(n, mission_scene_name(n), [n](platform::Engine& e) {
            build_mission_template(e, mission_template_options(n));
        });
}

}  // namespace commando::content
