// Each way of losing a mission on the shipped scenes: the player's death, the sniper gun emptied
// before the last target, the countdown run out. The game-over panel comes, the clear never does.
#include "mission/catalogue.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "tests/content/campaign_harness.h"

namespace commando::testing_campaign {
namespace {

// Through the enemy phase to the closed first description.
void past_the_enemies(CampaignRun& run, int m) {
    run.open_menu();
    run.load_mission(m);
    run.wait(0.2);
    ASSERT_TRUE(run.press("btnSkip"));
    ASSERT_TRUE(run.kit({"kill", std::to_string(*mission::enemy_count(m))}));
    run.wait(2.2);
    ASSERT_TRUE(run.press("btnCrossDesc1"));
}

void expect_lost(CampaignRun& run, double within) {
    ASSERT_TRUE(run.wait_for(
        [&] {
            if (run.shown("HealthPanel")) run.press("btnSkipHealth");
            return run.shown("GameOverPanel");
        },
        within));
    run.wait(5);
    EXPECT_TRUE(run.shown("GameOverPanel"));
    EXPECT_FALSE(run.shown("GameClearPanel"));
    EXPECT_EQ(run.prefs().get(state::keys::Unlocked_level), 0);
}

TEST(CampaignLoss, ThePlayerDies) {
    for (int m : {3, 22}) {
        CampaignRun run;
        run.open_menu();
        run.load_mission(m);
        run.wait(0.2);
        ASSERT_TRUE(run.press("btnSkip"));
        ASSERT_TRUE(run.kit({"damage", "70"}));
        // The low-health offer freezes the game first; declined, the game runs on.
        ASSERT_TRUE(run.shown("HealthPanel") || (run.frames(1), run.shown("HealthPanel")));
        ASSERT_TRUE(run.press("btnSkipHealth"));
        ASSERT_TRUE(run.kit({"damage", "40"}));
        EXPECT_TRUE(run.first<platform::kit::ShooterPlayer>()->dead());
        EXPECT_EQ(run.logged("player die "), 1);
        expect_lost(run, 2.5);
    }
}

TEST(CampaignLoss, TheSniperGunIsEmptiedBeforeTheLastTarget) {
    for (int m : {2, 8, 17}) {
        CampaignRun run;
        past_the_enemies(run, m);
        ASSERT_TRUE(run.kit({"pickup"}));
        run.wait(2.2);
        ASSERT_TRUE(run.press("btnCrossDesc2"));
        ASSERT_TRUE(run.wait_for([&] { return run.shown("HealthPanel"); }, 2));
        ASSERT_TRUE(run.press("btnSkipHealth"));
        auto* sniper = run.first<platform::kit::ShooterPlayer>()->current_weapon();
        ASSERT_EQ(sniper->displayName, "Sniper");
        const int32_t bullets = sniper->bulletsLeft;
        ASSERT_GE(bullets, 1);
        // One target down (a dummy hit with a round, or an enemy killed), every other round missed.
        if (m < 5) {
            ASSERT_TRUE(run.kit({"hit"}));
        } else {
            ASSERT_TRUE(run.kit({"kill"}));
        }
        const int32_t left = sniper->bulletsLeft;
        if (left > 0) {
            ASSERT_TRUE(run.kit({"fire", std::to_string(left)}));
        }
        run.frames(1);
        EXPECT_EQ(sniper->bulletsLeft, 0);
        EXPECT_GE(run.logged("zorun loose"), 1) << m;
        expect_lost(run, 2.5);
    }
}

TEST(CampaignLoss, TheCountdownRunsOut) {
    // Scene "Level 13 zorun": the gun phase has 30 s; the gun is never picked up.
    CampaignRun run;
    past_the_enemies(run, 12);
    ASSERT_TRUE(run.shown("CountdownPanel"));
    // The health offer 3 s in freezes the countdown with the game until it is declined.
    ASSERT_TRUE(run.wait_for([&] { return run.shown("HealthPanel"); }, 3.5));
    run.wait(10);
    ASSERT_TRUE(run.press("btnSkipHealth"));
    run.wait(26);
    EXPECT_FALSE(run.flags().looselvl);
    expect_lost(run, 4);
}

}  // namespace
}  // namespace commando::testing_campaign
