/*
 * Tests the smaller mission behaviours and the kit command's error messages. Each test adds the
 * component it needs through MissionOptions::extra, loads the scene, triggers the component and
 * then advances time to see the effect. The proximity tests share a fixture in which a button
 * appears when the player comes near an active objective. Others check delayed results on both
 * sides of their due time, so a change to a delay or to the clock it follows will show up here.
 * The last test runs commands against a scene with nothing to act on.
 */
#include "mission/objectives.h"
#include "kit_fixture.h"
#include "mission/animationdisabled.h"
#include "mission/hacking.h"
#include "mission/hitbullet.h"

namespace mission_kit_test {
namespace {

class Proximity : public MissionKitTest {
  protected:
    void SetUp() override {
        MissionOptions o;
        o.mission = 22;
        o.target_phase = false;
        o.extra = [this](Engine& e) {
            // The spot is a child of the mission's objective object, so it stays inactive in the
            // scene until that parent is activated.
            SceneObject& spot = e.create("Civilians", s.objective);
            spot.position = {0, 0, 20};
            SceneObject& btn = e.create("btnDo");
            btn.set_active(false);
            // The component sits on an object of its own, so it keeps running while the objective
            // it watches is inactive.
            goal = &e.add<mission::objectives>(e.create("Objectives"));
            goal->player = s.rig.object;
            goal->objective = &spot;
            goal->btnDo = &btn;
        };
        load(o);
    }
    // Places the player d units short of the spot along z, so 3 means z = 17, then runs one frame
    // so the distance check sees the new position.
    void stand_at(float d) {
        player().teleport({0, 0, 20 - d});
        frames(1);
    }
    mission::objectives* goal = nullptr;
};

TEST_F(Proximity, ButtonShowsStrictlyWithinThreeUnitsOfAnActiveObjectiveAndStays) {
    stand_at(1);
    // Distance 1 is well within range, so only the inactive parent can be holding the button back.
    EXPECT_FALSE(goal->btnDo->active_self()) << "the objective's parent is inactive";
    s.objective->set_active(true);
    stand_at(3.0f);
    EXPECT_FALSE(goal->btnDo->active_self()) << "exactly 3.0";
    stand_at(2.99f);
    EXPECT_TRUE(goal->btnDo->active_self());
    stand_at(50);
    EXPECT_TRUE(goal->btnDo->active_self()) << "once shown it stays";
    goal->DoButton();
    EXPECT_TRUE(st().gamecontroler.isgmeclear);
}

TEST_F(Proximity, ConsoleWalksThePlayerToTheObjective) {
    s.objective->set_active(true);
    ASSERT_TRUE(kit({"goto", "objective"}));
    // Ending less than 1 unit away is well inside the 3 unit range, so one more frame is enough to
    // show the button.
    EXPECT_LT(distance(player().object().position, goal->objective->position), 1.0f);
    frames(1);
    EXPECT_TRUE(goal->btnDo->active_self());
}

TEST_F(MissionKitTest, HackingReachesTheGoal2sLaterAndAPauseDelaysIt) {
    mission::hacking* h = nullptr;
    MissionOptions o;
    o.mission = 33;
    o.target_phase = false;
    o.extra = [&](Engine& e) {
        SceneObject& server = e.create("Server");
        server.animator = Animator{true};
        h = &e.add<mission::hacking>(server);
        h->a = &e.create("ScreenA");
        h->b = &e.create("ScreenB");
    };
    load(o);
    // Both screens and the animator were created enabled; the component switches them off when it
    // starts.
    EXPECT_FALSE(h->a->active_self());
    EXPECT_FALSE(h->b->active_self());
    EXPECT_FALSE(h->object().animator->enabled);
    h->hackingg = true;
    frames(1);
    // The request flag is consumed in the frame that sees it, so one request starts one hack.
    EXPECT_FALSE(h->hackingg);
    EXPECT_TRUE(h->a->active_self());
    EXPECT_TRUE(h->object().animator->enabled);
    seconds(1);
    // The delay follows scaled time. One second before the pause and 0.9 after it make 1.9, still
    // short of 2; the 3 paused seconds add nothing. The last 0.2 brings it to 2.1.
    engine().clock().set_time_scale(0);
    seconds(3);
    engine().clock().set_time_scale(1);
    seconds(0.9);
    EXPECT_FALSE(st().gamecontroler.item_picked);
    seconds(0.2);
    EXPECT_TRUE(st().gamecontroler.item_picked);
}

TEST_F(MissionKitTest, AnimationDisabledStopsTheAnimatorAndRemovesTheObject) {
    mission::animationdisabled* a = nullptr;
    MissionOptions o;
    o.extra = [&](Engine& e) {
        SceneObject& door = e.create("Door");
        door.animator = Animator{true};
        a = &e.add<mission::animationdisabled>(door);
    };
    load(o);
    a->disabledanimator();
    EXPECT_FALSE(a->object().animator->enabled);
    // The animator stops at once but the object goes later: it is still there at 0.75 seconds and
    // gone by 0.85.
    seconds(0.75);
    EXPECT_NE(engine().find_by_name("Door"), nullptr);
    seconds(0.1);
    EXPECT_EQ(engine().find_by_name("Door"), nullptr);
}

TEST_F(MissionKitTest, HitbulletLogsTheOtherTagThenName) {
    MissionOptions o;
    o.extra = [](Engine& e) {
        Collider& wall = build_wall(e, "Crate", {-2, 0, 2}, {2, 2, 3});
        e.add<mission::hitbullet>(wall.object());
    };
    load(o);
    clear_log();
    // Walks the player forward into the crate, so the contact comes from ordinary movement.
    player().moveInput = {0, 0, 1};
    seconds(1);
    // Further contacts may add more lines, so only the first two are compared. The player's tag
    // and name are both "Player".
    ASSERT_GE(lines(Channel::Info).size(), 2u);
    EXPECT_EQ(lines(Channel::Info)[0], "Player");
    EXPECT_EQ(lines(Channel::Info)[1], "Player");
}

TEST_F(MissionKitTest, ActionsWithoutContentFailWithAMessage) {
    MissionOptions o;
    // With no enemies and no target phase, the scene has no pickup, dummy or enemy, so each action
    // has to explain what is absent.
    o.enemies = 0;
    o.target_phase = false;
    load(o);
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // Arguments are checked before the scene is searched: kill 0 complains about the number,
    // although there are no enemies either. A bare hit or kill asks for one target, which gives
    // "only 0" here.
    const Case cases[] = {
        {{"pickup"}, "no pickup in the loaded scene"},
        {{"hit"}, "only 0 shooting dummies in the loaded scene"},
        {{"mine", "2"}, "only 0 mines in the loaded scene"},
        {{"explode"}, "no explosive object in the loaded scene"},
        {{"metal"}, "no blast trigger in the loaded scene"},
        {{"goto", "objective"}, "no proximity objective in the loaded scene"},
        {{"kill"}, "only 0 living enemies in the loaded scene"},
        {{"aim", "enemy"}, "no living enemy in the loaded scene"},
        {{"aim", "wall"}, "no wall in the loaded scene"},
        {{"aim", "sky"}, "kit aim takes enemy, wall, none or free, not 'sky'"},
        {{"kill", "0"}, "'0' is not a positive whole number"},
        {{"damage", "x"}, "'x' is not an amount of hit points"},
        {{"dance"}, "unknown kit action 'dance'"},
        {{}, "kit needs an action"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left from the previous one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(kit(c.words, &error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Damage and fire need no target, so they succeed even here: 100 hit points less 12.5 leave
    // 87.5, and three shots use three bullets.
    ASSERT_TRUE(kit({"damage", "12.5"}));
    EXPECT_FLOAT_EQ(player().hitPoints, 87.5f);
    const int32_t bullets = s.rig.weapons[Pistol]->bulletsLeft;
    ASSERT_TRUE(kit({"fire", "3"}));
    EXPECT_EQ(s.rig.weapons[Pistol]->bulletsLeft, bullets - 3);
    EXPECT_EQ(world_of(engine()).impacts, 0) << "the shots hit nothing";
}

}  // namespace
}  // namespace mission_kit_test
