/*
 * Checks how damage, the low-health warning, the health reward and the player's death work
 * together. The player starts with 100; reaching 40 or less logs one warning per mission scene and
 * raises LowHealth, and falling below 1 is death, which starts a wait on the controller that ends
 * in isgameover. That wait counts game time, so a frozen clock holds it.
 */
#include "kit_fixture.h"

namespace mission_kit_test {
namespace {

class LowHealthAt : public MissionKitTest, public ::testing::WithParamInterface<std::pair<float, bool>> {};

TEST_P(LowHealthAt, FortyOrBelowWarnsOnce) {
    const auto [damage, warns] = GetParam();
    load();
    player().take_damage(damage);
    EXPECT_EQ(st().gamecontroler.LowHealth, warns);
    EXPECT_EQ(st().ShooterPlayer.low, warns);
    EXPECT_EQ(logged("health is low"), warns ? 1u : 0u);
    // The 59.5 case goes from 40.5 to 39.5 and warns now; the 60 case goes from 40 to 39 and must
    // not warn again. Both end at one log line.
    player().take_damage(1.0f);
    EXPECT_EQ(logged("health is low"), 1u) << "below 40 now, and warned once";
}

// 100 - 60 = exactly 40.0; 100 - 59.5 = 40.5.
INSTANTIATE_TEST_SUITE_P(Hooks, LowHealthAt,
                         ::testing::Values(std::pair{60.0f, true}, std::pair{59.5f, false}));

// Clearing LowHealth does not allow a second warning, because ShooterPlayer.low stays set until
// the scene is loaded anew. 100 - 70 = 30, the reward of 150 gives 180, and 180 - 170 = 10 is low
// again but silent.
TEST_F(MissionKitTest, OneWarningPerMissionEvenAfterARewardAndNewDamage) {
    load();
    player().take_damage(70);
    ASSERT_EQ(logged("health is low"), 1u);
    st().ShooterPlayer.AddHealth = true;
    frames(1);
    EXPECT_FLOAT_EQ(player().hitPoints, 180);
    st().gamecontroler.LowHealth = false;
    player().take_damage(170);
    EXPECT_EQ(logged("health is low"), 1u);
    EXPECT_FALSE(st().gamecontroler.LowHealth);

    // A new mission scene allows one again.
    engine().load_scene(engine().scene_index());
    frames(1);
    EXPECT_FALSE(st().ShooterPlayer.low);
    player().take_damage(65);
    EXPECT_EQ(logged("health is low"), 2u);
}

TEST_F(MissionKitTest, RewardWhileFrozenAddsOnTheNextFrameBeyondTheMaximum) {
    load();
    engine().clock().set_time_scale(0);
    frames(1);
    // The next frame consumes the flag even at time scale 0: 100 + 150 = 250, with no cap at the
    // starting 100.
    st().ShooterPlayer.AddHealth = true;
    frames(1);
    EXPECT_FALSE(st().ShooterPlayer.AddHealth);
    EXPECT_FLOAT_EQ(player().hitPoints, 250);
    frames(1);
    EXPECT_FLOAT_EQ(player().hitPoints, 250) << "once per raise";
}

// At 0.5 the player already counts as dead, so a further hit is ignored and neither health nor
// warning changes.
TEST_F(MissionKitTest, DamageBelowOneChangesNothing) {
    load();
    player().hitPoints = 0.5f;
    player().take_damage(10);
    EXPECT_FLOAT_EQ(player().hitPoints, 0.5f);
    EXPECT_EQ(logged("health is low"), 0u);
    EXPECT_FALSE(st().gamecontroler.LowHealth);
}

TEST_F(MissionKitTest, OneHitToBelowOneWarnsThenStartsTheFailRoutineWhichTheHealthPanelHolds) {
    load();
    clear_log();
    player().take_damage(99.5f);
    EXPECT_TRUE(player().dead());
    EXPECT_EQ(lines(Channel::Info), (std::vector<std::string>{"health is low", "player die "}));
    EXPECT_TRUE(st().gamecontroler.LowHealth);
    EXPECT_EQ(s.gc->pending_die_waits(), 1);

    frames(1);  // the controller freezes the game for the health panel
    EXPECT_EQ(engine().clock().time_scale(), 0.0f);
    seconds(10);
    EXPECT_FALSE(st().gamecontroler.isgameover) << "the frozen clock holds the routine";
    s.gc->SkipReward();
    // 1.9 s and then 0.2 s bracket a wait of about 2 s of game time, which goes on once SkipReward
    // lets the clock run again.
    seconds(1.9);
    EXPECT_FALSE(st().gamecontroler.isgameover);
    seconds(0.2);
    EXPECT_TRUE(st().gamecontroler.isgameover);
}

// The fail routine is the controller's: a pause right after the death deactivates the player's
// object, which would end a routine of his, and the mission would never end.
TEST_F(MissionKitTest, PauseRightAfterTheDeathStillEndsTheMission) {
    load();
    st().ShooterPlayer.low = true;  // warned already: no health panel freezes the game
    player().take_damage(100);
    ASSERT_EQ(s.gc->pending_die_waits(), 1);
    seconds(0.5);
    st().gamecontroler.ispause = true;
    frames(1);
    EXPECT_FALSE(player().object().active_self()) << "the pause deactivates the player";
    seconds(5);
    EXPECT_EQ(s.gc->pending_die_waits(), 1);
    s.gc->resumegame();
    // The wait had about 0.5 s behind it at the pause, so 1.4 s more stays below 2 s and another
    // 0.2 s passes it.
    seconds(1.4);
    EXPECT_FALSE(st().gamecontroler.isgameover);
    seconds(0.2);
    EXPECT_TRUE(st().gamecontroler.isgameover);
}

TEST_F(MissionKitTest, DeathWithoutAControllerLogsAnErrorAndGoesOn) {
    MissionOptions o;
    o.controller = false;
    load(o);
    player().take_damage(100);
    EXPECT_TRUE(player().dead());
    ASSERT_EQ(errors().size(), 1u);
    // Only the name is looked for, so the rest of the message may be reworded.
    EXPECT_NE(errors()[0].find("gamecontroler"), std::string::npos);
    EXPECT_EQ(logged("player die "), 1u);
}

}  // namespace
}  // namespace mission_kit_test
