// The item objectives of the shipped scenes played with the kit's own inputs (walking, aiming,
// the fire button): bullet-proof panes shot through, the hacking terminal, explosives and mines set
// off from beyond their blast; and the bullet limit of missions 15 to 19.
#include <cmath>

#include "content/mission_files.h"
#include "content/mission_pane.h"
#include "content/mission_scene.h"
#include "mission/catalogue.h"
#include "mission/hacking.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_set.h"
#include "tests/content/campaign_harness.h"

namespace commando::testing_campaign {
namespace {

namespace kit = platform::kit;
using platform::Vec3;

// Both points are taken by value, so flattening them leaves the caller's positions alone. Two
// points that differ only in height are 0 apart.
float flat_distance(Vec3 a, Vec3 b) {
    a.y = b.y = 0;
    return platform::distance(a, b);
}

// The mission's enemy phase done and its first description closed: the objective is live.
kit::ShooterPlayer* at_the_objective(CampaignRun& run, int m) {
    // The function returns a value, so it can't use ASSERT. A failed press or kill is recorded and
    // the steps go on, and callers check the returned player for null before using it.
    run.open_menu();
    run.load_mission(m);
    run.wait(0.2);
    EXPECT_TRUE(run.press("btnSkip"));
    // The kill count comes from the catalogue, so the enemy phase ends here whatever the mission's
    // number of enemies.
    EXPECT_TRUE(run.kit({"kill", std::to_string(*mission::enemy_count(m))}));
    run.wait(2.2);
    EXPECT_TRUE(run.press("btnCrossDesc1"));
    return run.first<kit::ShooterPlayer>();
}

// Walks toward `goal` until within `near` (flat distance); false when it takes longer than 30 s.
bool walk_to(CampaignRun& run, kit::ShooterPlayer& p, Vec3 goal, float near) {
    // The condition also does the steering: each check corrects the heading before pushing forward
    // again, so the walk need not start in the right direction. A player already within `near`
    // doesn't move at all.
    const bool there = run.wait_for(
        [&] {
            if (flat_distance(p.object().position, goal) <= near) return true;
            // The goal's height is swapped for the camera's so that the player looks level. Aiming
            // at an object on the floor would tilt the view down.
            p.face(Vec3{goal.x, p.camera().y, goal.z});
            p.moveInput = Vec3{0, 0, 1};
            return false;
        },
        30);
    // The input is cleared on arrival and on timeout alike, so no forward push is left over for
    // the step that follows.
    p.moveInput = {};
    return there;
}

// Aims at `target` and taps fire until `done` holds (at most 20 s).
template <class F>
bool shoot_until(CampaignRun& run, kit::ShooterPlayer& p, Vec3 target, F done) {
    // `done` is tested before aiming, so no further shot follows once it holds, and none is fired
    // if it holds at the start. The player must have a weapon in hand, because current_weapon() is
    // used without a null check.
    return run.wait_for(
        [&] {
            if (done()) return true;
            p.face(target);
            // Fire is pressed only when the weapon is ready. The result of the press is ignored,
            // since a tap without effect is made up for by a later check.
            if (p.current_weapon()->ready()) run.press("btnFire");
            return false;
        },
        20);
}

// Each pane goes through its whole life here: it blocks the player, breaks under fire, plays its
// animation and disappears. The order matters, as the bump can only be tested while the pane's
// collider still stops the player.
TEST(CampaignObjectives, BulletProofPanesGiveWayToShots) {
    for (int m : {25, 31}) {
        CampaignRun run;
        kit::ShooterPlayer* p = at_the_objective(run, m);
        ASSERT_NE(p, nullptr);
        SceneObject* pane = run.find(m == 25 ? "BulletProofDoor" : "BulletProofGlass", true);
        ASSERT_NE(pane, nullptr) << m;
        // The centre is copied once while the pane is whole, and then serves both as the point to
        // walk at and as the point to shoot at.
        const Vec3 centre = pane->get<kit::Collider>()->centre();
        // Walking into it: it stands, and the bump is logged with the walker's tag and name.
        run.engine().log().clear_captured();
        // The captured log was emptied just before, so entries 0 and 1 read below belong to this
        // bump. Tag and name are both "Player", which is why the wait ends at a count of two and
        // not one.
        ASSERT_TRUE(run.wait_for(
            [&] {
                p->face(Vec3{centre.x, p->camera().y, centre.z});
                p->moveInput = Vec3{0, 0, 1};
                return run.logged("Player") >= 2;
            },
            20))
            << m;
        p->moveInput = {};
        // The player comes from the lower z side. Having walked through the pane would show as a z
        // beyond the pane's.
        EXPECT_LT(p->object().position.z, pane->position.z) << "the pane held";
        const auto& lines = run.engine().log().captured();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "Player") << "the tag";
        EXPECT_EQ(lines[1].text, "Player") << "the name";

        auto* glass = pane->get<content::BreakablePane>();
        ASSERT_TRUE(shoot_until(run, *p, centre, [&] { return glass->broken; })) << m;
        EXPECT_TRUE(pane->animator->enabled) << "the break animation plays";
        EXPECT_FALSE(pane->get<kit::Collider>()->enabled()) << "the shards stop nothing";
        // The wait uses the pane's own breakSeconds, so a change of that time needs no change
        // here.
        run.wait(glass->breakSeconds);
        EXPECT_FALSE(pane->animator->enabled) << "its end stops the animation";
        EXPECT_NE(run.find(pane->name()), nullptr);
        // The pane was still found when the animation ended, and 0.85 s leaves 0.05 s beyond the
        // 0.8 s delay. The two finds together show that it goes after the animation and not with
        // it.
        run.wait(0.85);
        EXPECT_EQ(run.find(pane->name()), nullptr) << "removed 0.8 s later";
        EXPECT_FALSE(run.flags().item_picked) << "the pane is the way in, not the goal";
    }
}

// The hack button depends on distance, so the test first sees it hidden from the start position,
// then walks up to the server and presses it. The progress display and the picked flag are then
// followed in time.
TEST(CampaignObjectives, TheHackingTerminalStartsTheHackFromNearby) {
    CampaignRun run;
    kit::ShooterPlayer* p = at_the_objective(run, 29);
    ASSERT_NE(p, nullptr);
    SceneObject* server = run.find("Server", true);
    ASSERT_NE(server, nullptr);
    auto* hack = server->get<mission::hacking>();
    EXPECT_FALSE(run.shown("HackProgress")) << "hidden until the hacking starts";
    run.frames(1);
    EXPECT_FALSE(run.shown("btnHack")) << "too far";
    ASSERT_TRUE(walk_to(run, *p, server->position, 2.5f));
    run.frames(1);
    ASSERT_TRUE(run.press("btnHack"));
    EXPECT_FALSE(run.shown("btnHack")) << "one hack";
    // The button has to be gone straight after the press, before any frame runs. What the server
    // itself does is checked only after this frame.
    run.frames(1);
    EXPECT_FALSE(hack->hackingg) << "taken by the server";
    EXPECT_TRUE(run.shown("HackProgress"));
    EXPECT_TRUE(run.shown("HackData"));
    EXPECT_TRUE(server->animator->enabled);
    // The two waits bracket the 2 s hack: at about 1.9 s the item must still be missing, and at
    // about 2.1 s it must be there.
    run.wait(1.9);
    EXPECT_FALSE(run.flags().item_picked);
    run.wait(0.2);
    EXPECT_TRUE(run.flags().item_picked) << "2 s after the start";
    ASSERT_TRUE(run.wait_for([&] { return run.shown("GameClearPanel"); }, 4));
}

// The explosive and the mines are set off by shots from beyond their blast: the player is unhurt,
// and no mine sets off another.
TEST(CampaignObjectives, ExplosivesAndMinesAreShotFromBeyondTheirBlast) {
    for (int m : {26, 27, 28, 31}) {
        CampaignRun run;
        kit::ShooterPlayer* p = at_the_objective(run, m);
        ASSERT_NE(p, nullptr);
        // Kept for an exact comparison at the end, where even a small loss of hit points fails the
        // test.
        const float hp = p->hitPoints;
        // Where a glass pane exists it is broken first, because it bars the way to what lies
        // behind it. Missions without one skip this step.
        if (SceneObject* pane = run.find("BulletProofGlass", true)) {
            auto* glass = pane->get<content::BreakablePane>();
            ASSERT_TRUE(
                shoot_until(run, *p, pane->get<kit::Collider>()->centre(), [&] { return glass->broken; }));
        }
        // The list is made once, before the first shot at these things, so the later count of what
        // is gone always runs over the same set, including things that are no longer alive.
        std::vector<std::pair<SceneObject*, float>> things;  // object, blast radius
        for (SceneObject* o : run.engine().objects()) {
            if (!o->alive() || !o->active_in_hierarchy()) continue;
            if (auto* x = o->get<kit::ExplosiveObject>()) things.push_back({o, x->blastRadius});
            if (auto* mine = o->get<kit::Mine>()) things.push_back({o, mine->blastRadius});
        }
        ASSERT_FALSE(things.empty()) << m;
        // Above 0 this is how many must be set off. At 0 the objective asks for no number, and the
        // checks on the count are left out.
        const int required = content::mission_files(run.engine()).cached(m)->objective.required;
        int set_off = 0;
        for (auto [o, radius] : things) {
            // Once the objective is met the remaining things are left alone. With three mines and
            // two required, the loop stops after the second, so set_off can be compared with
            // `required` below.
            if (run.flags().item_picked) break;
            const Vec3 at = o->get<kit::Collider>()->centre();
            // With a radius of 3 the walk ends at the first check within 7. It also ends at once
            // for a player who is already nearer, perhaps inside the blast, so the next line
            // checks the distance again.
            ASSERT_TRUE(walk_to(run, *p, o->position, radius + 4.0f)) << m << " " << o->name();
            ASSERT_GT(flat_distance(p->object().position, o->position), radius);
            ASSERT_TRUE(shoot_until(run, *p, at,
                                    [&] {
                                        // A thing in the list has one component or the other, so
                                        // each pointer is tested before its flag is read.
                                        auto* x = o->get<kit::ExplosiveObject>();
                                        auto* mine = o->get<kit::Mine>();
                                        return (x && x->exploded) || (mine && mine->exploded);
                                    }))
                << m << " " << o->name();
            ++set_off;
            // This gives a chain reaction time to show before the things are counted.
            run.wait(2.0);
            // none of the others went off with it
            int gone = 0;
            // A thing counts as gone when it is no longer alive or is an exploded mine. After the
            // second shot the count has to be 2, and a 3 would mean that one blast had set off
            // another.
            for (auto& t : things)
                if (!t.first->alive() || (t.first->get<kit::Mine>() && t.first->get<kit::Mine>()->exploded))
                    ++gone;
            EXPECT_EQ(gone, set_off) << m;
            // With two required, the flag must still be down after the first blast and may rise
            // only with the second.
            if (required > 0 && set_off < required) {
                EXPECT_FALSE(run.flags().item_picked) << m;
            }
        }
        ASSERT_TRUE(run.wait_for([&] { return run.flags().item_picked; }, 5)) << m;
        EXPECT_EQ(p->hitPoints, hp) << m << ": the blasts did not reach the player";
        if (required > 0) {
            EXPECT_EQ(set_off, required) << m;
        }
        ASSERT_TRUE(run.wait_for([&] { return run.shown("GameClearPanel"); }, 5)) << m;
    }
}

// The rule under test is that the limit is enough for the enemy phase with any gun but the sniper.
// That takes three things: every such gun holds exactly the limit, the limit covers the enemies,
// and one hit is enough for each.
TEST(CampaignObjectives, BulletLimitedMissionsCountEveryRound) {
    for (int m = 15; m <= 19; ++m) {
        CampaignRun run;
        // Ownership and choice are separate keys, and both are written before the mission loads,
        // as a purchase would leave them.
        run.prefs().set(state::keys::Mp4, 1);
        run.prefs().set(state::keys::Weapon, content::weapons::Mp4);
        run.open_menu();
        run.load_mission(m);
        const int limit = content::mission_files(run.engine()).cached(m)->bullet_limit;
        // One round per enemy is the least that can work. Mission 17 has 14 rounds for 10 enemies,
        // so four shots may miss.
        EXPECT_GE(limit, *mission::enemy_count(m));
        auto* set = run.first<kit::ShooterPlayer>()->weapon_set();
        for (int i = 0; i < content::weapons::Sniper; ++i) {
            const kit::ShooterWeapon* w = set->weapons[static_cast<std::size_t>(i)];
            // Loaded and spare rounds are added up, since guns may split them differently. Under a
            // limit of 14, a gun with 5 loaded must have 9 in reserve.
            EXPECT_EQ(w->bulletsLeft + w->reserveAmmo, limit) << m << " " << w->displayName;
            EXPECT_EQ(w->maxAmmo, limit) << m << " " << w->displayName;
        }
        EXPECT_EQ(set->current()->displayName, "Mp4");
        // Each round brings an enemy down, whatever the gun.
        const float hp = content::mission_files(run.engine()).cached(m)->enemies.hit_points;
        for (int i = 0; i < content::weapons::Sniper; ++i) {
            const kit::ShooterWeapon* w = set->weapons[static_cast<std::size_t>(i)];
            EXPECT_GE(w->damage, hp) << m << " " << w->displayName;
        }
        // The sniper keeps its own bullets.
        const kit::ShooterWeapon* sniper = set->weapons[content::weapons::Sniper];
        EXPECT_EQ(sniper->maxAmmo, content::mission_files(run.engine()).cached(m)->objective.bullets);
    }
}

}  // namespace
}  // namespace commando::testing_campaign
