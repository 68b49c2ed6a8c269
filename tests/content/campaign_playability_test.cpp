// The shipped missions are fair to a plain player: standing at the start and shooting the nearest
// enemy in turn wins every enemy phase with 100 hit points and at most the one health reward, with
// the free gun or any bought one; in the bullet-limited missions the rounds suffice; and the
// sniper's targets can all be shot from beside the sniper gun.
#include <cmath>
#include <cstdio>
#include <limits>

#include "content/mission_files.h"
#include "content/mission_scene.h"
#include "mission/catalogue.h"
#include "mission/targets.h"
#include "platform/kit/collider.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_set.h"
#include "tests/content/campaign_harness.h"

namespace commando::testing_campaign {
namespace {

namespace kit = platform::kit;
namespace weapons = content::weapons;

struct Outcome {
    bool won = false;
    float lowest = 100;  // the lowest hit points reached
    int rewards = 0;     // health videos watched
    int shots = 0;
};

// Gives the player `gun` as the stores do: its owned key bought (guns 1-4) and "Weapon" set to it.
void equip(CampaignRun& run, int gun) {
    static const char* const keys[] = {state::keys::Mp4, state::keys::Mp5, state::keys::Ak47,
                                       state::keys::Shootgun};
    if (gun >= weapons::Mp4 && gun <= weapons::Shotgun) run.prefs().set(keys[gun - 1], 1);
    run.prefs().set(state::keys::Weapon, gun);
}

kit::ShooterEnemy* nearest_living(CampaignRun& run, const kit::ShooterPlayer& p) {
    kit::ShooterEnemy* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (SceneObject* o : run.engine().objects()) {
        auto* en = o->alive() && o->active_in_hierarchy() ? o->get<kit::ShooterEnemy>() : nullptr;
        if (!en || en->dead()) continue;
        const float d = platform::distance(o->position, p.object().position);
        if (d < best_d) {
            best_d = d;
            best = en;
        }
    }
    return best;
}

// Plays the enemy phase standing still, taking the health video when it is offered.
Outcome stand_and_shoot(CampaignRun& run, int mission) {
    Outcome out;
    run.load_mission(mission);
    run.wait(0.2);
    EXPECT_TRUE(run.press("btnSkip"));
    auto* p = run.first<kit::ShooterPlayer>();
    const double until = run.engine().clock().unscaled_time() + 240;
    while (run.engine().clock().unscaled_time() < until) {
        out.lowest = std::min(out.lowest, p->hitPoints);
        if (run.st().Mission_control.died) {
            out.won = true;
            break;
        }
        if (p->dead()) break;
        if (run.shown("HealthPanel")) {
            if (run.shown("PoorInternetText")) {
                run.press("btnSkipHealth");
            } else if (run.press("btnHealthVideo")) {
                ++out.rewards;
            }
            run.frames(1);
            continue;
        }
        if (kit::ShooterEnemy* en = nearest_living(run, *p)) {
            p->face(en->body_collider()->centre());
            kit::ShooterWeapon* w = p->current_weapon();
            if (w && w->ready()) {
                const int32_t before = w->shotsFired;
                run.press("btnFire");
                out.shots += w->shotsFired - before;
            }
        }
        run.frames(1);
    }
    return out;
}

struct Case {
    int mission;
    int gun;
};

class StandStill : public ::testing::TestWithParam<Case> {};

TEST_P(StandStill, WinsTheEnemyPhase) {
    const Case c = GetParam();
    CampaignRun run;
    run.open_menu();
    equip(run, c.gun);
    const Outcome o = stand_and_shoot(run, c.mission);
    auto* p = run.first<kit::ShooterPlayer>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->weapon_set()->current_index(), c.gun) << "the equipped gun is in hand";
    SCOPED_TRACE(::testing::Message()
                 << "lowest " << o.lowest << " hp, " << o.rewards << " reward(s), " << o.shots << " shots");
    EXPECT_TRUE(o.won) << "the enemies won";
    EXPECT_FALSE(p->dead());
    EXPECT_LE(o.rewards, 1);
    const content::MissionData* d = content::mission_files(run.engine()).cached(c.mission);
    ASSERT_NE(d, nullptr);
    if (d->bullet_limit > 0) {
        EXPECT_LE(o.shots, d->bullet_limit);
    }
}

std::vector<Case> all_cases() {
    std::vector<Case> v;
    for (int m = 0; m < mission::kMissionCount; ++m)
        for (int g = weapons::Pistol; g <= weapons::M16; ++g)
            v.push_back({m, g});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Campaign, StandStill, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             char name[32];
                             std::snprintf(name, sizeof name, "mission_%02d_gun_%d", i.param.mission,
                                           i.param.gun);
                             return std::string(name);
                         });

// From beside the sniper gun every target is in the sniper's reach with nothing in between, and one
// round brings each down.
class SniperTargets : public ::testing::TestWithParam<int> {};

TEST_P(SniperTargets, AreShotFromTheGun) {
    const int m = GetParam();
    CampaignRun run;
    run.open_menu();
    run.load_mission(m);
    run.wait(0.2);
    ASSERT_TRUE(run.press("btnSkip"));
    ASSERT_TRUE(run.kit({"kill", std::to_string(*mission::enemy_count(m))}));
    run.wait(2.1);
    ASSERT_TRUE(run.press("btnCrossDesc1"));
    ASSERT_TRUE(run.kit({"pickup"}));
    run.wait(2.1);
    ASSERT_TRUE(run.press("btnCrossDesc2"));
    auto* p = run.first<kit::ShooterPlayer>();
    auto* t = run.first<mission::targets>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(p->current_weapon()->displayName, "Sniper");
    for (SceneObject* target : t->target) {
        // one target a frame at most counts: wait for the counter before the next shot
        const int32_t counted = t->Die_enemy;
        ASSERT_TRUE(run.wait_for(
            [&] {
                if (run.shown("HealthPanel")) run.press("btnSkipHealth");
                kit::Collider* c = target->get<kit::Collider>();
                for (std::size_t i = 0; !c && i < target->children().size(); ++i)
                    c = target->children()[i]->get<kit::Collider>();
                p->face(c->centre());
                if (p->current_weapon()->ready()) run.press("btnFire");
                return t->Die_enemy > counted;
            },
            20))
            << "mission " << m << ": target " << target->name() << " was not brought down";
    }
    EXPECT_TRUE(run.wait_for(
        [&] {
            if (run.shown("HealthPanel")) run.press("btnSkipHealth");
            return run.shown("GameClearPanel");
        },
        8));
}

INSTANTIATE_TEST_SUITE_P(Campaign, SniperTargets, ::testing::Range(0, 20));

}  // namespace
}  // namespace commando::testing_campaign
