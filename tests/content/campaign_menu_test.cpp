// From the menu into a mission as a player: the splash, the mission list, the store with a gun bought,
// the briefing, and the mission scene with the bought gun in hand. Both front ends.
#include "content/mission_scene.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_set.h"
#include "tests/content/campaign_harness.h"

namespace commando::testing_campaign {
namespace {

namespace kit = platform::kit;

kit::ShooterWeapon* in_hand(CampaignRun& run) {
    auto* p = run.first<kit::ShooterPlayer>();
    return p ? p->current_weapon() : nullptr;
}

TEST(CampaignMenu, ClassicStoreGunIsInHandWhenTheMissionStarts) {
    CampaignRun run;
    // A returning player with coins to spend and three missions open.
    run.prefs().set(state::keys::Cash, 2500);
    run.prefs().set(state::keys::Unlocked_level, 2);
    run.open_menu();
    EXPECT_FALSE(run.press("btnPlay")) << "the splash covers the main panel";
    run.wait(2.1);
    ASSERT_TRUE(run.press("btnPlay"));
    run.frames(1);
    EXPECT_FALSE(run.press("btnLevel3")) << "locked";
    ASSERT_TRUE(run.press("btnLevel2"));
    run.frames(1);
    EXPECT_EQ(run.prefs().get(state::keys::Load_Things), 2);
    // Gun 2 (Mp5, 2000 coins): two steps along, then buy.
    ASSERT_TRUE(run.press("btnNext"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnNext"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnBuy"));
    run.frames(1);
    EXPECT_EQ(run.prefs().get(state::keys::Cash), 500);
    EXPECT_EQ(run.prefs().get(state::keys::Mp5), 1);
    EXPECT_EQ(run.prefs().get(state::keys::Weapon), content::weapons::Mp5);
    ASSERT_TRUE(run.press("btnStart"));
    run.wait(1.0);
    ASSERT_TRUE(run.press("btnBattle"));
    run.frames(1);
    ASSERT_EQ(run.engine().scene_index(), 3);
    run.frames(1);
    kit::ShooterWeapon* w = in_hand(run);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->displayName, "Mp5");
    EXPECT_EQ(run.st().ShooterWeapon.instance.get(run.engine()), w) << "the bullets label reads it";
    EXPECT_EQ(run.logged("2"), 1) << "the starting index is logged";
    // The weapon manager hands over the bought gun only; the others stay in the store.
    run.frames(2);
    auto* set = run.first<kit::ShooterPlayer>()->weapon_set();
    for (int i = 0; i < content::weapons::kCount; ++i)
        EXPECT_EQ(set->weapons[static_cast<std::size_t>(i)]->owned,
                  i == content::weapons::Pistol || i == content::weapons::Mp5)
            << i;
}

TEST(CampaignMenu, AlternateStoreGunIsInHandWhenTheMissionStarts) {
    CampaignRun run(content::Frontend::Alternate);
    run.open_menu();
    ASSERT_TRUE(run.press("btnMissions"));
    run.frames(1);
    ASSERT_TRUE(run.press("btnLevel0"));  // mission 0: the coins are raised to 1000
    run.frames(2);
    ASSERT_TRUE(run.press("btnGun0"));  // the suggested gun, 1000 coins
    run.frames(1);
    ASSERT_TRUE(run.press("btnBuy"));
    EXPECT_EQ(run.prefs().get(state::keys::Weapon), 1) << "gun i is weapon i + 1";
    EXPECT_EQ(run.prefs().get(state::keys::Cash), 0);
    ASSERT_TRUE(run.press("btnMission"));
    run.frames(1);
    ASSERT_EQ(run.engine().scene_index(), 1);
    run.frames(1);
    kit::ShooterWeapon* w = in_hand(run);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->displayName, "Mp4");
}

// Every value a store writes under "Weapon" starts the mission with that weapon; other values, and
// guns the player has not got, start with the pistol.
TEST(CampaignMenu, StartingWeaponFollowsWeapon) {
    struct Case {
        int32_t weapon;
        const char* owned_key;  // bought in the classic store, or none
        const char* in_hand;
    } cases[] = {
        {0, nullptr, "Pistol"},
        {1, state::keys::Mp4, "Mp4"},
        {2, state::keys::Mp5, "Mp5"},
        {3, state::keys::Ak47, "Ak47"},
        {4, state::keys::Shootgun, "Shotgun"},
        {3, nullptr, "Ak47"},  // the alternate store writes no key
        {5, nullptr, "M16"},
        {6, nullptr, "Pistol"},  // the sniper only comes from its pickup
        {-1, nullptr, "Pistol"},
        {99, nullptr, "Pistol"},
    };
    for (const auto& c : cases) {
        CampaignRun run;
        run.prefs().set(state::keys::Weapon, c.weapon);
        if (c.owned_key) run.prefs().set(c.owned_key, 1);
        run.load_mission(4);
        run.frames(1);
        kit::ShooterWeapon* w = in_hand(run);
        ASSERT_NE(w, nullptr) << c.weapon;
        EXPECT_EQ(w->displayName, c.in_hand) << c.weapon;
    }
}

}  // namespace
}  // namespace commando::testing_campaign
