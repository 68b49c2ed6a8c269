// The game's scenes load: the menu and the 35 missions built from their data files, each file read
// and checked before the old scene goes, a faulty one refused with its path and line.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/mission_files.h"
#include "content/mission_scene.h"
#include "mission/Mission_control.h"
#include "mission/catalogue.h"
#include "platform/kit/shooter_enemy.h"
#include "support/temp_dir.h"
#include "tests/content/campaign_harness.h"

namespace commando::testing_campaign {
namespace {

namespace fs = std::filesystem;

// Looks at direct children only, so an enemy nested deeper in the group would be missed.
int enemies_under(SceneObject& group) {
    int n = 0;
    for (SceneObject* c : group.children())
        if (c->get<platform::kit::ShooterEnemy>()) ++n;
    return n;
}

// One game goes through the scenes in turn, so each load also has to replace the scene before it
// without leftovers.
TEST(CampaignLoad, EveryScene0To35Loads) {
    CampaignRun run;
    for (int n = 0; n <= mission::kMissionCount; ++n) {
        run.engine().load_scene(n);
        run.frames(2);
        ASSERT_EQ(run.engine().scene_index(), n);
        if (n == 0) continue;
        // Scene 0 is the menu, which shifts the missions by one: scene 6 plays mission 5.
        const int m = n - 1;
        EXPECT_EQ(run.engine().scene_name(), content::mission_scene_name(n));
        auto* mc = run.first<mission::Mission_control>();
        ASSERT_NE(mc, nullptr);
        // Both lists have a slot for each mission in whichever scene is loaded; the sizes are
        // asserted first because the loop below indexes them unchecked.
        ASSERT_EQ(mc->Enemies.size(), 35u);
        ASSERT_EQ(mc->missions.size(), 35u);
        // Only the mission's own entries hold content.
        for (int i = 0; i < mission::kMissionCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // In scene 3, m is 2: group 2 must hold the catalogue's number of enemies and the
            // other 34 groups none.
            EXPECT_EQ(enemies_under(*mc->Enemies[k]), i == m ? *mission::enemy_count(m) : 0) << n << " " << i;
            EXPECT_EQ(mc->missions[k]->children().empty(), i != m) << n << " " << i;
        }
    }
    EXPECT_EQ(run.engine().scene_name(), "Level 35");
    // The streamed message is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(run.errors().empty()) << run.errors().front();
}

TEST(CampaignLoad, ScenesElevenToTwentyKeepTheirNames) {
    for (int n = 11; n <= 20; ++n)
        EXPECT_EQ(content::mission_scene_name(n), "Level " + std::to_string(n) + " zorun");
    EXPECT_EQ(content::mission_scene_name(10), "Level 10");
    EXPECT_EQ(content::mission_scene_name(21), "Level 21");
}

// A copy of the shipped files in a folder of the test's own, one of them damaged on demand.
class DamagedFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = commando::testing::fresh_test_dir("commando-campaign");
        for (int i = 0; i < mission::kMissionCount; ++i)
            fs::copy_file(content::mission_file(i), dir / fs::path(content::mission_file(i)).filename());
    }
    void TearDown() override { fs::remove_all(dir); }

    // The loader's messages are compared with this string, so it has to be spelled as the loader
    // builds it from the folder given to set_dir.
    std::string path(int mission) {
        return (dir / fs::path(content::mission_file(mission)).filename()).string();
    }
    void replace(int mission, const std::string& from, const std::string& to) {
        commando::testing::replace_first_in_file(path(mission), from, to);
    }

    fs::path dir;
};

// Mission 5's file belongs to scene 6. The menu is opened first so that there is a scene to keep
// when the load is refused.
TEST_F(DamagedFile, IsRefusedWithPathAndLineAndTheSceneStays) {
    replace(5, "damage = 2.3", "damage = \"high\"");
    CampaignRun run;
    content::mission_files(run.engine()).set_dir(dir.string());
    run.open_menu();
    run.prefs().set(state::keys::Load_Things, 5);
    run.engine().load_scene(6);
    run.frames(3);
    EXPECT_EQ(run.engine().scene_index(), 0) << "the menu stays";
    // Three frames have run since the request, yet one error is logged: a refused load isn't tried
    // again by itself.
    ASSERT_EQ(run.errors().size(), 1u);
    // 20:10 is line and column: "damage = " fills columns 1 to 9, so the bad value starts at 10.
    // Moving that line in the shipped mission file breaks this expectation.
    EXPECT_EQ(run.errors()[0], "Scene 6 \"Level 6\" couldn't be loaded: " + path(5) +
                                   ":20:10: 'enemies.damage' must be a number");
    EXPECT_EQ(run.first<mission::Mission_control>(), nullptr);

    // Mended, the file is read again on the next try.
    replace(5, "damage = \"high\"", "damage = 2.3");
    run.engine().load_scene(6);
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), 6);
    EXPECT_NE(run.first<mission::Mission_control>(), nullptr);
}

TEST_F(DamagedFile, AMissingFileOrAWrongCountIsRefused) {
    fs::remove(path(20));
    // 18 is a well-formed number, so this refusal comes from comparing the file with the mission's
    // known enemy count, not from parsing.
    replace(30, "count = 19", "count = 18");
    CampaignRun run;
    content::mission_files(run.engine()).set_dir(dir.string());
    run.engine().load_scene(21);
    run.frames(1);
    EXPECT_EQ(run.engine().scene_index(), -1) << "nothing was loaded";
    run.engine().load_scene(31);
    run.frames(1);
    ASSERT_EQ(run.errors().size(), 2u);
    // With no file there is no position to name, so the path is followed directly by the reason.
    EXPECT_EQ(run.errors()[0],
              "Scene 21 \"Level 21\" couldn't be loaded: " + path(20) + ": no such mission file");
    // Only the path and the reason are matched here, which leaves the line and column free to
    // change.
    EXPECT_NE(run.errors()[1].find(path(30) + ":"), std::string::npos) << run.errors()[1];
    EXPECT_NE(run.errors()[1].find("'enemies.count' is 18 but mission 30 has 19 enemies"), std::string::npos)
        << run.errors()[1];
}

// Each game reads a file once, on the first load of its scene; a retry plays what was checked then.
TEST_F(DamagedFile, IsReadOncePerGame) {
    CampaignRun first;
    content::mission_files(first.engine()).set_dir(dir.string());
    first.engine().load_scene(3);
    first.frames(1);
    ASSERT_EQ(first.engine().scene_index(), 3);
    replace(2, "index = 2", "index = 7");
    first.engine().load_scene(3);
    first.frames(1);
    EXPECT_EQ(first.engine().scene_index(), 3);
    // The index would read 3 even if the reload had been refused, since the old scene stays; the
    // empty error list is what shows that the damaged file wasn't read.
    EXPECT_TRUE(first.errors().empty());

    CampaignRun second;
    content::mission_files(second.engine()).set_dir(dir.string());
    second.engine().load_scene(3);
    second.frames(1);
    // The second game has no earlier scene to fall back on, so the refusal leaves it at -1.
    EXPECT_EQ(second.engine().scene_index(), -1);
    ASSERT_EQ(second.errors().size(), 1u);
    EXPECT_NE(second.errors()[0].find("'index' is 7 but the file is for mission 2"), std::string::npos);
}

// Games that read the same text share the data checked once; a file changed in any way is parsed again.
TEST_F(DamagedFile, AnUnchangedFileIsParsedOncePerProcess) {
    auto loaded = [&](CampaignRun& run) {
        content::mission_files(run.engine()).set_dir(dir.string());
        run.engine().load_scene(3);
        run.frames(1);
        EXPECT_EQ(run.engine().scene_index(), 3);
        return content::loaded_mission_data(run.engine());
    };
    // The three games live until the end of the test. If the first were gone, its data might be
    // freed and the address reused, and comparing pointers would prove nothing.
    CampaignRun first, second, third;
    const content::MissionData* a = loaded(first);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(loaded(second), a);
    // The added comment changes the text but none of the values, so this shows that sharing goes
    // by the file's text and not by what it parses to.
    replace(2, "index = 2", "index = 2  # checked again");
    const content::MissionData* c = loaded(third);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->walls.size(), a->walls.size());
    EXPECT_EQ(content::loaded_mission_data(first.engine()), a) << "a game keeps what it read";
}

}  // namespace
}  // namespace commando::testing_campaign
