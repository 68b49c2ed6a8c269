// The player's settings in a real window: a remapped key and SDL's virtual controller drive the game
// through the bindings, the controller walks the menus to a mission and plays it, and the palettes and
// captions show in the pictures.
#include <gtest/gtest.h>

#include <regex>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

struct Report {
    int scene = -1;
    float x = 0, z = 0, yaw = 0;
    int shots = 0;
    std::string focus;
};

// The "input report" lines of a run, in order.
std::vector<Report> reports(const std::string& out) {
    std::vector<Report> r;
    const std::regex line(R"(input: scene (-?\d+) player (\S+) (\S+) yaw (\S+) shots (\d+) focus (\S+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        r.push_back(
            {std::stoi(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stoi(m[5]), m[6]});
    }
    return r;
}

float moved(const Report& a, const Report& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

// Straight into mission 1 with its panel closed, then the player's hands on the devices.
const std::string kMission =
    "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\ninput report\n";

TEST(SettingsWindow, ARemappedKeyDrivesItsActionAndTheOldOneNoLonger) {
    const fs::path d = fresh("remap", "[bindings]\nmove_forward = [\"key:I\"]\n");
    const PlayRun r = play(kMission +
                               "input down key:I\ninput frames 30\ninput up key:I\ninput report\n"
                               "input down key:W\ninput frames 30\ninput up key:W\ninput report\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rep = reports(r.out);
    ASSERT_EQ(rep.size(), 3u) << r.out;
    EXPECT_EQ(rep[0].scene, 1);
    EXPECT_GT(moved(rep[0], rep[1]), 1.0f) << "I walks forward";
    EXPECT_LT(moved(rep[1], rep[2]), 0.01f) << "W is no longer bound";
    // Reading the file wrote nothing back.
    EXPECT_EQ(slurp(d / "config" / "commando" / "settings.toml"), "[bindings]\nmove_forward = [\"key:I\"]\n");
}

// The same walk and play with a controller alone and with the keyboard alone.
struct Hands {
    const char* name;
    const char* plug;  // lines before the first push
    const char* down;
    const char* confirm;
    const char* walk;
    const char* turn;
    const char* fire;
};
class SettingsWindowHands : public ::testing::TestWithParam<Hands> {};

TEST_P(SettingsWindowHands, WalkTheMenusToAMissionAndPlayIt) {
    const Hands& h = GetParam();
    const fs::path d = fresh(std::string("hands_") + h.name);
    const auto sub = [&](std::string text) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"pad:dpdown", h.down},
                                       {"pad:a", h.confirm},
                                       {"pad:lefty-", h.walk},
                                       {"pad:rightx+", h.turn},
                                       {"pad:righttrigger", h.fire},
                                       {"input pad plug\n", h.plug},
                                       {"input pad unplug\n", ""}})
            for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
                text.replace(at, from.size(), to);
        return text;
    };
    const std::string walk =
        "load 0\nframe\nwait 2.1\n"
        "input pad plug\n"
        "input tap pad:dpdown\ninput frames 2\ninput report\n"  // the first push shows the focus
        "input tap pad:a\ninput frames 3\ninput report\n"       // Play: the mission list
        "input tap pad:a\ninput frames 3\ninput report\n"       // the first mission: the store
        "input tap pad:dpdown\ninput frames 2\ninput report\n"  // Start
        "input tap pad:a\ninput frames 3\nwait 3\ninput report\n"
        "input tap pad:a\ninput frames 3\n"  // Battle
        "expect scene 1\nwait 0.3\n"
        "expect Mission_control.missionpanel self=true effective=true\n"
        "input tap pad:a\ninput frames 3\n"
        "expect Mission_control.missionpanel self=false effective=false\ninput report\n"
        "input down pad:lefty-\ninput frames 30\ninput up pad:lefty-\ninput report\n"
        "input down pad:rightx+\ninput frames 30\ninput up pad:rightx+\ninput report\n"
        "input down pad:righttrigger\ninput frames 30\ninput up pad:righttrigger\ninput report\n"
        "input pad unplug\ninput frames 2\n";
    const PlayRun r = play(sub(walk), d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto rep = reports(r.out);
    ASSERT_EQ(rep.size(), 9u) << r.out;
    const char* focus[] = {"btnPlay", "btnLevel0", "btnNext", "btnStart", "btnBattle"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rep[i].focus, focus[i]) << i;
    EXPECT_EQ(rep[5].scene, 1);
    EXPECT_GT(moved(rep[5], rep[6]), 1.0f) << "the left stick walks";
    EXPECT_NEAR(rep[7].yaw - rep[6].yaw, 90.0f, 2.0f) << "the right stick turns, 180 degrees a second";
    EXPECT_GT(rep[8].shots, rep[7].shots) << "the right trigger fires";
}

INSTANTIATE_TEST_SUITE_P(Alone, SettingsWindowHands,
                         ::testing::Values(Hands{"controller", "input pad plug\n", "pad:dpdown", "pad:a",
                                                 "pad:lefty-", "pad:rightx+", "pad:righttrigger"},
                                           Hands{"keyboard", "", "key:Down", "key:Enter", "key:W",
                                                 "key:Right", "key:LeftCtrl"}),
                         [](const ::testing::TestParamInfo<Hands>& i) { return std::string(i.param.name); });

TEST(SettingsWindow, TheScreenOpensOverTheMenuChangesASettingAtOnceAndSavesIt) {
    const fs::path d = fresh("screen");
    const fs::path file = d / "config" / "commando" / "settings.toml";
    // F1 opens it over the main menu; Down twice reaches "Invert look", Enter ticks it, Escape closes
    // the screen without the game seeing a back key.
    const PlayRun r = play(
        "load 0\nframe\nwait 2.1\ninput tap key:F1\ninput frames 3\nscreenshot settings\n"
        "input tap key:Down\ninput frames 2\ninput tap key:Down\ninput frames 2\n"
        "input tap key:Enter\ninput frames 2\ninput tap key:Escape\ninput frames 3\n"
        "expect MainmenuManager.Exit self=false effective=false\nscreenshot closed\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string saved = slurp(file);
    EXPECT_NE(saved.find("invert_look = true"), std::string::npos) << saved;
    Picture open, closed;
    ASSERT_TRUE(open.load(d / "shots" / "settings.png"));
    ASSERT_TRUE(closed.load(d / "shots" / "closed.png"));
    EXPECT_GT(difference(open, closed, {400, 100, 480, 500}), 6.0) << "the screen does not show";
}

TEST(SettingsWindow, PalettesAndCaptionsShowInThePictures) {
    // The enemies down first, so the only sound is the player's shot.
    const std::string shots = kMission +
                              "kit kill 4\nframe 10\nkit aim wall\nkit fire 1\nframe\nscreenshot shot\n"
                              "frame 100\nscreenshot later\n";
    struct Run {
        const char* name;
        const char* settings;
    };
    const Run runs[] = {{"palette_default", "[interface]\npalette = \"default\"\n"},
                        {"palette_colour_blind", "[interface]\npalette = \"colour-blind\"\n"},
                        {"captions", "[interface]\ncaptions = true\n"}};
    std::vector<Started> started;
    for (const Run& run : runs)
        started.push_back(start(shots, fresh(run.name, run.settings)));
    Picture pics[3][2];
    for (int i = 0; i < 3; ++i) {
        const PlayRun r = finish(std::move(started[i]));
        ASSERT_EQ(r.status, 0) << runs[i].name << ": " << r.err;
        const fs::path dir = fs::path(kBuild) / "desktop_test" / runs[i].name / "shots";
        ASSERT_TRUE(pics[i][0].load(dir / "shot.png")) << runs[i].name;
        ASSERT_TRUE(pics[i][1].load(dir / "later.png")) << runs[i].name;
        EXPECT_GT(pics[i][0].spread(), 8.0) << runs[i].name << " is blank";
    }
    // The colour-blind palette recolours the minimap and the health bar.
    const commando::content::Rect minimap{1280 - 190, 164, 170, 170}, health{0, 0, 420, 140};
    EXPECT_GT(difference(pics[0][0], pics[1][0], minimap) + difference(pics[0][0], pics[1][0], health), 1.0);
    // A caption shows, bottom centre, while the shot's sound plays, and is gone once it is over.
    const commando::content::Rect caption{440, 540, 400, 60};
    EXPECT_GT(difference(pics[2][0], pics[0][0], caption), 4.0) << "no caption while the shot sounds";
    EXPECT_LT(difference(pics[2][1], pics[0][1], caption), 1.0) << "the caption outlived its sound";
}

}  // namespace
