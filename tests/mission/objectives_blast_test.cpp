/*
 * Covers objectives completed by destruction: an explosive, a count of mines, or scrap metal
 * entering a trigger. The first tests share load_blast(), which attaches an ItemBlast to the
 * inactive objective object, and they activate that object when the objective should begin.
 * Explosives report through the shared isdestroy flag and mines through the shared MinBlast
 * counter; ItemBlast turns either into item_picked. The last test uses a Blast trigger instead,
 * which raises item_picked after a delay. Time is advanced by frames or seconds between steps,
 * because the effects come later than the commands.
 */
#include "kit_fixture.h"
#include "mission/Blast.h"
#include "mission/ItemBlast.h"

namespace mission_kit_test {
namespace {

// An explosive-or-mines objective: the ItemBlast sits on the mission's objective object, which the
// end of the enemy phase activates.
class BlastObjective : public MissionKitTest {
  protected:
    // Builds mission 26 with one explosive and the given number of mines. A total of 99 is far
    // above the mines placed, so in those tests the mine count cannot complete the objective.
    void load_blast(int mines, int32_t total, bool pooled = false) {
        MissionOptions o;
        o.mission = 26;
        o.target_phase = false;
        o.extra = [=, this](Engine& e) {
            item = &e.add<mission::ItemBlast>(*s.objective);
            item->Total_mineblast = total;
            explosive = &build_explosive(e, "Tank", {30, 0, 30}, pooled);
            // The parameter hides the member of the same name, hence this->mines. The mines stand
            // 10 units apart along x, at -30, -40, -50 and so on, away from the explosive.
            for (int i = 0; i < mines; ++i)
                this->mines.push_back(&build_mine(e, "Mine" + std::to_string(i), {-30.0f - 10.0f * i, 0, 0}));
        };
        load(o);
    }
    mission::ItemBlast* item = nullptr;
    ExplosiveObject* explosive = nullptr;
    std::vector<Mine*> mines;
};

TEST_F(BlastObjective, AnExplosiveDestroyedBeforeTheObjectiveShowsStillCompletesIt) {
    load_blast(0, 99);
    // The objective object is still inactive here, so ItemBlast cannot react yet; the shared flag
    // has to hold the news until it is activated.
    ASSERT_TRUE(kit({"explode"}));
    seconds(2.5);
    EXPECT_TRUE(st().ItemBlast.isdestroy);
    EXPECT_FALSE(st().gamecontroler.item_picked);
    s.objective->set_active(true);
    frames(2);
    EXPECT_TRUE(st().gamecontroler.item_picked);
    EXPECT_FALSE(s.objective->alive());
}

TEST_F(BlastObjective, AFlagLeftFromAnEarlierMissionDoesNotComplete) {
    // Shared state outlives a scene, so the flag is raised before loading to imitate a leftover
    // from an earlier mission.
    st().ItemBlast.isdestroy = true;
    load_blast(0, 99);
    EXPECT_FALSE(st().ItemBlast.isdestroy) << "lowered when the mission scene starts";
    s.objective->set_active(true);
    frames(2);
    EXPECT_FALSE(st().gamecontroler.item_picked);
}

TEST_F(BlastObjective, APooledExplosiveNeverRaisesIsdestroy) {
    load_blast(0, 99, true);
    s.objective->set_active(true);
    ASSERT_TRUE(kit({"explode"}));
    // Longer than the 2.5 seconds in which an explosive without a pool raises the flag above, so a
    // late raise would be seen.
    seconds(4);
    EXPECT_FALSE(st().ItemBlast.isdestroy);
    EXPECT_FALSE(st().gamecontroler.item_picked);
    EXPECT_FALSE(explosive->object().active_self()) << "back in its pool";
}

TEST_F(BlastObjective, ThreeMinesCompleteOnTheThirdCounted) {
    load_blast(4, 3);
    // A stale count above the total of 3. Without the reset at the objective's start, it would
    // complete the objective at once.
    st().ItemBlast.MinBlast = 7;
    s.objective->set_active(true);
    frames(1);
    EXPECT_EQ(st().ItemBlast.MinBlast, 0) << "reset when the objective starts";
    ASSERT_TRUE(kit({"mine", "2"}));
    seconds(2);
    EXPECT_EQ(st().ItemBlast.MinBlast, 2);
    EXPECT_FALSE(st().gamecontroler.item_picked);
    EXPECT_FALSE(mines[0]->object().alive());
    EXPECT_TRUE(mines[0]->object().get<MinimapMarker>()->removed());
    ASSERT_TRUE(kit({"mine"}));
    // Bounds the wait to 200 frames, so a mine that never counts fails the assertion below instead
    // of hanging the test.
    int guard = 0;
    while (st().ItemBlast.MinBlast < 3 && ++guard < 200) {
        EXPECT_FALSE(st().gamecontroler.item_picked);
        frames(1);
    }
    ASSERT_EQ(st().ItemBlast.MinBlast, 3);
    // The count and its effect are a frame apart at most: item_picked is still down when the
    // counter reaches 3, and this frame lets ItemBlast see it.
    frames(1);
    EXPECT_TRUE(st().gamecontroler.item_picked);
}

TEST_F(BlastObjective, EachMineCountsOnce) {
    load_blast(1, 99);
    s.objective->set_active(true);
    frames(1);
    mines[0]->NotMineBlast = false;  // as if already counted
    ASSERT_TRUE(kit({"mine"}));
    // Enough time for a mine to blow up and be counted, as the three-mine test shows, so a count
    // of 0 means it was skipped.
    seconds(2);
    EXPECT_EQ(st().ItemBlast.MinBlast, 0);
}

TEST_F(MissionKitTest, TwoMetalEntriesRaiseItemPickedOnce2sAfterTheFirst) {
    mission::Blast* blast = nullptr;
    SceneObject* metal = nullptr;
    MissionOptions o;
    o.mission = 30;
    o.target_phase = false;
    o.extra = [&](Engine& e) {
        SceneObject& ship = e.create("Spaceship");
        ship.position = {0, 0, 50};
        add_trigger(e, ship, {3, 3, 3});
        blast = &e.add<mission::Blast>(ship);
        metal = &e.create("Scrap");
        metal->set_tag("Metal");
        SceneObject& rock = e.create("Rock");
        rock.set_tag("Untagged");
    };
    load(o);
    int raised_at = -1, raises = 0;
    ASSERT_TRUE(kit({"metal"}));
    for (int f = 1; f <= 300; ++f) {
        if (f == 60) {
            // The first entry is due at 2 seconds, about frame 120. This one, made at frame 60,
            // would be due near frame 180, but the ship is removed with the first raise. Running
            // to frame 300 leaves time to notice a second raise.
            ASSERT_TRUE(kit({"metal"}));
        }
        frames(1);
        if (st().gamecontroler.item_picked) {
            if (raised_at < 0) raised_at = f;
            ++raises;
            st().gamecontroler.item_picked = false;  // to see a second raise
        }
    }
    EXPECT_NEAR(raised_at, 120, 1);
    EXPECT_EQ(raises, 1) << "the call still pending went with the object";
    EXPECT_EQ(engine().find_by_name("Spaceship"), nullptr);
    (void)blast;
    (void)metal;

    // Another tag does nothing.
    st().gamecontroler.item_picked = false;
    // Reloads the scene to get a fresh Spaceship, since the first one was removed.
    engine().load_scene(engine().scene_index());
    frames(1);
    SceneObject* rock = engine().find_by_name("Rock");
    // Puts the untagged rock at the ship's centre, inside its trigger. The 3 seconds that follow
    // exceed the 2 second delay.
    world_of(engine()).place(*rock, {0, 0, 50});
    seconds(3);
    EXPECT_FALSE(st().gamecontroler.item_picked);
}

}  // namespace
}  // namespace mission_kit_test
