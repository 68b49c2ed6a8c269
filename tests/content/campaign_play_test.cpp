// Every mission played from its mission panel to its clear panel on the shipped scenes, through
// on-screen buttons, calls of bound operations and the console's kit actions only.
#include <cstdio>

#include "content/mission_files.h"
#include "content/mission_pane.h"
#include "mission/catalogue.h"
#include "platform/kit/collider.h"
#include "platform/kit/shooter_player.h"
#include "tests/content/campaign_harness.h"

namespace commando::testing_campaign {
namespace {

using content::ObjectiveKind;

// Shoots the objective's bullet-proof pane as a player does: aim at it, tap fire until it gives way.
void shoot_through(CampaignRun& run, SceneObject& pane) {
    // A failed ASSERT in here leaves only this helper. The calling test carries on and fails
    // later, when the mission is not cleared.
    auto* player = run.first<platform::kit::ShooterPlayer>();
    ASSERT_NE(player, nullptr);
    const platform::Vec3 aim = pane.get<platform::kit::Collider>()->centre();
    auto* glass = pane.get<content::BreakablePane>();
    // Fire is pressed on every check without asking whether the weapon is ready. A press that does
    // nothing costs only time, and the 20 s limit allows for it.
    ASSERT_TRUE(run.wait_for(
        [&] {
            player->face(aim);
            run.press("btnFire");
            return glass->broken;
        },
        20))
        << "the pane did not break";
    // Its break animation ends, the animation stops, and the pane goes 0.8 s later.
    ASSERT_TRUE(run.wait_for([&] { return run.find(pane.name()) == nullptr; }, 3));
}

// The parameter is the mission number, counted from 0.
class EveryMission : public ::testing::TestWithParam<int> {};

// Each mission runs through the same opening, then splits by number: up to 19 a gun is picked up
// and targets are shot, from 20 on an item objective is carried out. Both branches meet again at
// the clear panel, where the pay and the error log are checked.
TEST_P(EveryMission, PlaysFromTheMissionPanelToTheClear) {
    const int m = GetParam();
    CampaignRun run;
    run.open_menu();
    // Read after the menu has opened and before the mission loads, so the comparison at the end
    // measures only what the mission pays.
    const int32_t cash = run.prefs().get(state::keys::Cash);
    run.load_mission(m);
    // Scene numbers run one ahead of mission numbers: mission 0 is scene 1.
    ASSERT_EQ(run.engine().scene_index(), m + 1);
    const content::MissionData* data = content::mission_files(run.engine()).cached(m);
    ASSERT_NE(data, nullptr);

    run.wait(0.2);
    ASSERT_TRUE(run.press("btnSkip"));
    ASSERT_TRUE(run.kit({"kill", std::to_string(*mission::enemy_count(m))}));
    // The kills are made between frames, and one frame has to run before the mission control is
    // asked whether the enemy phase is over.
    run.frames(1);
    ASSERT_TRUE(run.st().Mission_control.died);
    run.wait(2.1);
    ASSERT_TRUE(run.press("btnCrossDesc1"));

    if (m <= 19) {
        ASSERT_TRUE(run.kit({"pickup"}));
        EXPECT_TRUE(run.flags().target);
        run.wait(2.1);
        ASSERT_TRUE(run.press("btnCrossDesc2"));
        // The health offer that closing the first description made comes 3 s of running time later.
        ASSERT_TRUE(run.wait_for([&] { return run.shown("HealthPanel"); }, 2));
        ASSERT_TRUE(run.press("btnSkipHealth"));
        // One action per target, with a frame after each, because the target counter takes at most
        // one a frame. Two hits in the same frame could count as one and leave the mission
        // uncleared.
        for (std::size_t i = 0; i < data->objective.target_positions.size(); ++i) {
            if (data->objective.targets == content::TargetKind::Dummies)
                ASSERT_TRUE(run.kit({"hit"}));
            else
                ASSERT_TRUE(run.kit({"kill"}));
            run.frames(1);
        }
    } else {
        // The pane bars the way to the objective, so it goes first. Missions without a pane get
        // null here and skip this.
        if (SceneObject* pane = run.find(m == 25 ? "BulletProofDoor" : "BulletProofGlass", true))
            shoot_through(run, *pane);
        switch (data->objective.kind) {
            case ObjectiveKind::Pickup:
                ASSERT_TRUE(run.kit({"pickup"}));
                break;
            case ObjectiveKind::Proximity:
                ASSERT_TRUE(run.kit({"goto", "objective"}));
                // The button belongs to being near the objective, so a frame runs between the move
                // and the press.
                run.frames(1);
                ASSERT_TRUE(run.press("btnDo"));
                break;
            case ObjectiveKind::Explosive:
            case ObjectiveKind::Blast:
                ASSERT_TRUE(run.kit({"explode"}));
                break;
            case ObjectiveKind::Mines:
                ASSERT_TRUE(run.kit({"mine", std::to_string(data->objective.required)}));
                break;
            case ObjectiveKind::Hacking:
                // The hack is started through its bound operation and not by its button. It takes
                // 2 s to finish, which the 10 s wait for the clear panel covers.
                ASSERT_TRUE(run.call("HackingTerminal", "StartHacking"));
                break;
            case ObjectiveKind::Sniper:
                FAIL() << "an item mission with a sniper objective";
        }
    }
    ASSERT_TRUE(run.wait_for([&] { return run.shown("GameClearPanel"); }, 10))
        << "mission " << m << " was not cleared";
    EXPECT_FALSE(run.shown("GameOverPanel"));
    // coins_for_scene takes the scene number, hence m + 1.
    EXPECT_EQ(run.prefs().get(state::keys::Cash), cash + mission::coins_for_scene(m + 1));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(run.errors().empty()) << run.errors().front();
}

// The end of Range is exclusive, so the last mission run is kMissionCount - 1.
INSTANTIATE_TEST_SUITE_P(Campaign, EveryMission, ::testing::Range(0, mission::kMissionCount),
                         [](const ::testing::TestParamInfo<int>& i) {
                             char name[16];
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. Mission 7 becomes mission_07, and the fixed width
                             // keeps the names in numeric order.
                             std::snprintf(name, sizeof name, "mission_%02d", i.param);
                             return std::string(name);
                         });

}  // namespace
}  // namespace commando::testing_campaign
