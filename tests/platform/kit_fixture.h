// A small scene fixture for the shooter kit: an engine with a fixed clock, a scene built in code,
// and hooks that record where the kit calls them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/kit_scene.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "tests/support/rig.h"

namespace kit_test {

using namespace commando::platform;
using namespace commando::platform::kit;

// Keeps hook calls in order as plain strings, so a test can compare the whole sequence or count
// one entry. player_frame stays silent, so exact comparisons still hold after frames have run.
struct RecordingHooks : KitHooks {
    std::vector<std::string> calls;
    // Handed back by starting_weapon, which the kit asks for while the scene starts, so set it
    // before load().
    int32_t start_index = 0;
    std::function<void(const RayHit&)> on_look;

    void note(std::string s) { calls.push_back(std::move(s)); }
    void player_start(ShooterPlayer&) override { note("player_start"); }
    void player_frame(ShooterPlayer&) override {}
    void player_damaged(ShooterPlayer&) override { note("player_damaged"); }
    void player_dies(ShooterPlayer&) override { note("player_dies"); }
    void enemy_ragdoll_death(ShooterEnemy&) override { note("ragdoll_death"); }
    void breakable_hit(Breakable& b, ShooterWeapon&) override { note("breakable_hit " + b.object().name()); }
    // Both removal hooks note whether the object is still alive, because a pickup that vanishes
    // does so between them.
    void pickup_removal_first(WeaponPickup& p) override {
        note(std::string("pickup_first alive=") + (p.object().alive() ? "1" : "0"));
    }
    void pickup_removal_last(WeaponPickup& p) override {
        note(std::string("pickup_last alive=") + (p.object().alive() ? "1" : "0"));
    }
    void explosive_destroyed(ExplosiveObject& x) override {
        note("explosive_destroyed " + x.object().name());
    }
    void mine_destroyed(Mine& m) override { note("mine_destroyed " + m.object().name()); }
    // Notes the object the ray hit, which for an enemy is its "Body" and not the name given to
    // build_enemy.
    void look_at_hit(ShooterPlayer&, const RayHit& hit) override {
        note("look " + hit.object->name());
        if (on_look) on_look(hit);
    }
    int32_t starting_weapon(WeaponSet&) override {
        note("starting_weapon");
        return start_index;
    }
    void weapon_created(ShooterWeapon& w) override { note("weapon_created " + w.displayName); }
    void enemy_hit_points_gone(ShooterEnemy&) override { note("hit_points_gone"); }

    size_t count(const std::string& s) const {
        size_t n = 0;
        for (auto& c : calls)
            n += c == s;
        return n;
    }
};

class KitTest : public ::testing::Test, public commando::testing::Rig {
  protected:
    RecordingHooks hooks;

    // The world holds a pointer to this member. Call it before load() to record start-up hooks, or
    // midway to compare behaviour without and with hooks.
    void use_hooks() { world_of(engine()).hooks = &hooks; }

    // Runs the first frame too, so start-up hooks are already in the list on return; tests clear
    // hooks.calls before the part they check.
    void load(const std::function<void(Engine&)>& build) {
        engine().register_scene(1, "Kit", build);
        engine().load_scene(1);
        frames(1);
    }

    // Starts full, as 10 in the magazine and 20 in reserve make max_ammo 30. At sixty frames a
    // second the fire interval is 15 frames and a reload 60.
    static std::vector<WeaponSpec> rifle_only() {
        WeaponSpec rifle;
        rifle.name = "Rifle";
        rifle.owned = true;
        rifle.bullets = 10;
        rifle.magazine = 10;
        rifle.reserve = 20;
        rifle.max_ammo = 30;
        rifle.fire_interval = 0.25f;
        rifle.reload_time = 1.0f;
        rifle.damage = 25;
        return {rifle};
    }
};

// With no walk speed the enemy stays where it was built, so distances in a test hold.
inline EnemySpec harmless() {
    EnemySpec s;
    s.accuracy = 0;
    s.walk_speed = 0;
    return s;
}

}  // namespace kit_test
