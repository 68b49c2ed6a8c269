// Mission scenery: theme and pieces read from the mission file (a bad piece refused with its line), a
// solid piece blocks the player and shots as a wall does, and decor is only drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/game.h"
#include "content/mission_checks.h"
#include "content/mission_data.h"
#include "content/mission_files.h"
#include "content/mission_scene.h"
#include "platform/kit/kit_world.h"
#include "platform/scene_object.h"
#include "state/missions.h"

using namespace commando;
using namespace commando::content;

namespace {

// Hands back the mission file's raw text, so a test can append to it or damage it before parsing.
// A file that can't be opened yields an empty string, not an error here.
std::string mission_text(int i) {
    std::ifstream in(mission_file(i));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A count of solid pieces above zero but below the size of the list means that at least one piece
// is solid and at least one is decor. The size is cast to long because count_if returns a signed
// count.
TEST(Scenery, ShippedMissionsHaveAThemeAndBothKindsOfScenery) {
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        std::string error;
        auto m = load_mission_data(mission_file(i), i, expected_enemy_count(i), error);
        ASSERT_TRUE(m) << error;
        const auto solid =
            std::count_if(m->scenery.begin(), m->scenery.end(), [](const Scenery& s) { return s.solid; });
        EXPECT_GT(solid, 0) << i;
        EXPECT_LT(solid, static_cast<long>(m->scenery.size())) << i;
        EXPECT_NE(m->theme.sky, m->theme.ground) << i;
    }
}

// A front end finds the loaded mission's theme and decor through the mission files.
TEST(Scenery, TheLoadedMissionsDataIsAtHand) {
    // Scene 0 is the menu and scene n holds mission n - 1, so scene 8 must give index 7.
    // load_scene is followed by a frame because the load is carried out when the next frame runs.
    Game game;
    game.engine().load_scene(0);
    game.engine().run_frame(1.0 / 60);
    EXPECT_EQ(loaded_mission_data(game.engine()), nullptr) << "the menu";
    game.engine().load_scene(8);
    game.engine().run_frame(1.0 / 60);
    const MissionData* d = loaded_mission_data(game.engine());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->index, 7);
    EXPECT_FALSE(d->scenery.empty());
}

// Each case appends one faulty piece to a shipped mission that parses by itself, so the refusal
// can come from nothing but that piece. The messages are matched as substrings.
TEST(Scenery, BadPiecesAreRefusedWithTheirLine) {
    const std::string base = mission_text(0);
    const int lines = static_cast<int>(std::count(base.begin(), base.end(), '\n'));
    struct Case {
        std::string piece;
        std::string fault;
    };
    const Case cases[] = {
        {"kind = \"crate\"\nmin = [0, 0, 0]\nmax = [1, 1, 1]\n",
         "mission_00.toml:" + std::to_string(lines + 2) + ":1: missing field 'scenery[N].solid'"},
        {"kind = \"crate\"\nmin = [0, 0, 0]\nmax = [1, 1, 1]\nsolid = \"yes\"\n", ".solid' must be true"},
        {"kind = \"crate\"\nmin = [2, 0, 0]\nmax = [1, 1, 1]\nsolid = false\n", "has min above max"},
        {"kind = \"crate\"\nmin = [0, 0, 0]\nmax = [400, 1, 1]\nsolid = false\n", "reaches off the ground"},
        {"kind = \"crate\"\nmin = [0, 0, 0]\nmax = [1, 1, 1]\nsolid = false\nheight = 3\n",
         "unknown field 'scenery["},
        // A solid piece over the player's start would wall him in.
        {"kind = \"crate\"\nmin = [-1, 0, -1]\nmax = [1, 1, 1]\nsolid = true\n",
         "'player.start' [0, 0, 0] lies inside the solid crate of line " + std::to_string(lines + 2)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_mission_data(base + "\n[[scenery]]\n" + c.piece, "mission_00.toml", 0, -1, error))
            << c.piece;
        std::string want = c.fault;
        // The index in the message counts from zero, so a piece added to a mission that has 12 is
        // scenery[12]. The unchanged text is parsed to learn that size. This parse shares the
        // error string with the refusal checked below, so a successful parse has to leave the
        // string as it was.
        if (const auto n = want.find("[N]"); n != std::string::npos) {
            // The new piece is the last of the list.
            auto m = parse_mission_data(base, "mission_00.toml", 0, -1, error);
            ASSERT_TRUE(m) << error;
            want.replace(n, 3, "[" + std::to_string(m->scenery.size()) + "]");
        }
        EXPECT_NE(error.find(want), std::string::npos) << "got: " << error << "\nwanted: " << want;
    }
    std::string error;
    std::string bad_sky = base;
    const auto sky = bad_sky.find("sky = \"");
    ASSERT_NE(sky, std::string::npos);
    // Puts "blue" in front of the old value and keeps its closing quote. The line is still a
    // well-formed string, so the refusal comes from the colour check and not from the file's
    // syntax.
    bad_sky.replace(sky, 7, "sky = \"blue");
    EXPECT_FALSE(parse_mission_data(bad_sky, "mission_00.toml", 0, -1, error));
    EXPECT_NE(error.find("'theme.sky' must be a colour"), std::string::npos) << error;
}

// Mission 0 with a solid crate 3 m ahead of the player and a decor crate 3 m behind him.
class SceneryPlay : public ::testing::Test {
  protected:
    // The start and yaw are pinned so that forward is +z and the distances in the test can be
    // worked out by hand. The data must be complete before the frame below runs, since the
    // registered builder reads the member when the scene loads. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override {
        std::string error;
        auto m = load_mission_data(mission_file(0), 0, expected_enemy_count(0), error);
        ASSERT_TRUE(m) << error;
        data = *m;
        data.player_start = {0, 0, 0};
        data.player_yaw = 0;
        // Both crates are 4 m wide and 2 m high. The solid one spans z 3 to 4 and the decor one z
        // -4 to -3, so they differ in side and solidity but not in shape.
        data.scenery = {{"crate", {{-2, 0, 3}, {2, 2, 4}}, true, 1},
                        {"crate", {{-2, 0, -4}, {2, 2, -3}}, false, 2}};
        game.engine().register_scene(1, "Level 1",
                                     [this](platform::Engine& e) { scene = build_mission_scene(e, data); });
        game.engine().load_scene(1);
        game.engine().run_frame(kDt);
        ASSERT_EQ(scene.scenery.size(), 2u);
        // The mission's enemies are in the scene too, and their fire must not end a walk early.
        scene.shooter->invulnerable = true;
    }
    // Holds the input for the given time, then clears it so that the next walk starts from rest.
    // The frame count is cut to a whole number: 2 s is about 120 frames.
    void walk(float forward, double seconds) {
        scene.shooter->moveInput = {0, 0, forward};
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i)
            game.engine().run_frame(kDt);
        scene.shooter->moveInput = {};
    }
    static GameOptions options() {
        GameOptions o;
        o.register_content = false;
        return o;
    }
    static constexpr double kDt = 1.0 / 60;
    Game game{options()};
    MissionData data;
    MissionScene scene;
};

TEST_F(SceneryPlay, SolidBlocksThePlayerAndShotsDecorDoesNot) {
    platform::kit::RayHit hit;
    auto& world = platform::kit::world_of(game.engine());
    // The ray leaves z 0 at a height of 1.6, under the crate's top at 2, and meets its near face
    // at z 3, hence the distance of 3.
    ASSERT_TRUE(world.raycast({0, 1.6f, 0}, {0, 0, 1}, 100, platform::kit::kShotMask, hit));
    EXPECT_EQ(hit.object, scene.scenery[0]);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    // Decor stands behind: a shot backwards passes it.
    if (world.raycast({0, 1.6f, 0}, {0, 0, -1}, 100, platform::kit::kShotMask, hit)) {
        // The ray may hit something further back or nothing at all. Both are fine as long as the
        // decor crate isn't what it hits.
        EXPECT_NE(hit.object, scene.scenery[1]);
    }

    walk(1, 2);
    // His centre has to stop one radius short of the face at z 3. The lower bound shows that he
    // did walk up to the crate and wasn't held near the start.
    EXPECT_LE(scene.player->position.z, 3.0f - scene.shooter->radius + 1e-3f) << "the solid crate stops him";
    EXPECT_GT(scene.player->position.z, 2.0f);
    // From beyond z 2 he has to get past z -4, the far face of the decor crate, so more than 6 m
    // in 2.5 s. Stopping inside the crate would fail.
    walk(-1, 2.5);
    EXPECT_LT(scene.player->position.z, -4.0f) << "he walks through the decor crate";
}

}  // namespace
