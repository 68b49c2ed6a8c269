// The window system's own events in a real window, made through the X server as a window manager's
// would come: the input focus going and coming back, and the window resized.
#include <gtest/gtest.h>

#include <regex>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;
using commando::content::Rect;

// The unscaled times the run's `clock` lines print, in order.
std::vector<double> clocks(const std::string& out) {
    std::vector<double> t;
    const std::regex line(R"(clock scale=\S+ scaled=\S+ unscaled=(\S+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        t.push_back(std::stod((*it)[1]));
    return t;
}

// "shots N" and the player's place from each "input report" line.
struct Report {
    float x = 0, z = 0;
    int shots = 0;
};
std::vector<Report> reports(const std::string& out) {
    std::vector<Report> r;
    const std::regex line(R"(input: scene \S+ player (\S+) (\S+) yaw \S+ shots (\d+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        r.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stoi((*it)[3])});
    return r;
}

// Mean difference per channel between a rectangle of one picture and one of the same size in another.
double difference_at(const Picture& a, const Rect& ra, const Picture& b, const Rect& rb) {
    double total = 0;
    long n = 0;
    for (int y = 0; y < static_cast<int>(ra.h); ++y)
        for (int x = 0; x < static_cast<int>(ra.w); ++x) {
            const int ax = static_cast<int>(ra.x) + x, ay = static_cast<int>(ra.y) + y;
            const int bx = static_cast<int>(rb.x) + x, by = static_cast<int>(rb.y) + y;
            if (ax < 0 || ay < 0 || bx < 0 || by < 0 || ax >= a.w || ay >= a.h || bx >= b.w || by >= b.h)
                return 255;  // off the picture: the widget is not where it belongs
            for (int c = 0; c < 3; ++c, ++n)
                total += std::abs(static_cast<int>(a.rgb[(static_cast<std::size_t>(ay) * a.w + ax) * 3 + c]) -
                                  static_cast<int>(b.rgb[(static_cast<std::size_t>(by) * b.w + bx) * 3 + c]));
        }
    return n ? total / static_cast<double>(n) : 255;
}

const std::string kMission =
    "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\nkit kill 4\nframe\n";

TEST(WindowEvents, FocusLostOutsidePlayHoldsTheGameUntilItComesBack) {
    struct Case {
        const char* name;
        const char* lead;   // up to the screen the focus leaves
        const char* held;   // what shows while away
        const char* after;  // what holds once back and the frames ran
    };
    const Case cases[] = {
        // Away for longer than the splash lasts; back, it ends on time.
        {"splash", "load 0\nframe\n", "expect MainmenuManager.splash self=true effective=true\n",
         "expect MainmenuManager.Mian self=true effective=true\n"},
        // A mission's panel is no play: the game waits, and its pause button is not pressed.
        {"mission_panel", "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\n",
         "expect Mission_control.missionpanel self=true effective=true\n",
         "expect Mission_control.missionpanel self=true effective=true\n"
         "expect gamecontroler.gamepause self=false effective=false\n"},
    };
    std::vector<Started> runs;
    for (const Case& c : cases)
        runs.push_back(start(std::string(c.lead) + "clock\nwindow focus out\ninput frames 200\n" + c.held +
                                 "clock\nwindow focus in\ninput frames 130\nclock\n" + c.after,
                             fresh(std::string("focus_hold_") + c.name)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PlayRun r = finish(std::move(runs[i]));
        ASSERT_EQ(r.status, 0) << cases[i].name << ":\n" << r.err;
        const auto t = clocks(r.out);
        ASSERT_EQ(t.size(), 3u) << r.out;
        EXPECT_DOUBLE_EQ(t[1], t[0]) << cases[i].name << ": the game ran on while away";
        EXPECT_NEAR(t[2] - t[1], 130.0 / 60, 1e-3) << cases[i].name << ": the game did not go on once back";
    }
}

TEST(WindowEvents, KeysAndButtonsPressedWhileAwayNeverReachTheGame) {
    struct Case {
        const char* name;
        const char* plug;
        const char* down;
        const char* confirm;
    };
    const Case cases[] = {{"keyboard", "", "key:Down", "key:Enter"},
                          {"controller", "input pad plug\n", "pad:dpdown", "pad:a"}};
    std::vector<Started> runs;
    for (const Case& c : cases) {
        const std::string push = std::string("input tap ") + c.down + "\ninput frames 2\ninput tap " +
                                 c.confirm + "\ninput frames 3\n";
        // Away, pushes of Play go to the other window; back, one presses it.
        runs.push_back(start(std::string("load 0\nframe\nwait 2.1\n") + c.plug + "window focus out\n" + push +
                                 push +
                                 "window focus in\ninput frames 3\n"
                                 "expect MainmenuManager.Mian self=true effective=true\n" +
                                 push + "expect MainmenuManager.levelsPanel self=true effective=true\n",
                             fresh(std::string("focus_away_") + c.name)));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PlayRun r = finish(std::move(runs[i]));
        EXPECT_EQ(r.status, 0) << cases[i].name << ":\n" << r.err;
    }
}

TEST(WindowEvents, FocusLostInPlayBringsThePlayerBackToThePauseWithNothingHeld) {
    // Walking and firing (fire toggled on) when the focus goes; W is let go while away, so its release
    // goes to the other window.
    const fs::path d = fresh("focus_play", "[controls]\nfire = \"toggle\"\n");
    const PlayRun r = play(
        kMission +
            "input down key:W\ninput tap key:LeftCtrl\ninput frames 30\ninput report\nscreenshot playing\n"
            "window focus out\ninput up key:W\ninput frames 3\n"
            "expect gamecontroler.gamepause self=true effective=true\ninput frames 30\ninput report\n"
            "window focus in\ninput frames 3\n"
            "expect gamecontroler.gamepause self=true effective=true\nscreenshot back\n"
            // Resume from the keyboard: the first key shows the focus, the second presses Resume.
            "input tap key:Enter\ninput frames 2\ninput tap key:Enter\ninput frames 3\n"
            "expect gamecontroler.gamepause self=false effective=false\ninput report\n"
            "input frames 60\ninput report\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rep = reports(r.out);
    ASSERT_EQ(rep.size(), 4u) << r.out;
    EXPECT_GT(rep[0].z, 1.0f) << "W walks";
    EXPECT_GT(rep[0].shots, 0) << "the toggle fires";
    EXPECT_LE(rep[1].shots - rep[0].shots, 1) << "the game ran on while away";
    EXPECT_NEAR(rep[3].z, rep[2].z, 0.01f) << "the player walks on with no key held";
    EXPECT_EQ(rep[3].shots, rep[2].shots) << "the gun fires on with its toggle let go";

    std::string error;
    const auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    const auto* pause = layout->find(commando::content::Screen::Mission, "Canvas/PausePanel");
    ASSERT_NE(pause, nullptr);
    Picture playing, back;
    ASSERT_TRUE(playing.load(d / "shots" / "playing.png"));
    ASSERT_TRUE(back.load(d / "shots" / "back.png"));
    EXPECT_GT(difference(back, playing, pause->rect), 6.0) << "the pause panel does not show";
}

TEST(WindowEvents, AResizedWindowKeepsItsWidgetsAnchoredAndItsClicksHit) {
    const fs::path d = fresh("resize");
    // Wider, then narrower and taller than the layout's shape; a click after each must land. In a
    // mission, the pause button of the HUD's top right corner still takes its click.
    Started menu_run = start(
        "load 0\nframe\nwait 2.1\nscreenshot menu\nwindow size 1000 360\nscreenshot wide\nclick btnPlay\n"
        "frame 2\nexpect MainmenuManager.levelsPanel self=true effective=true\nwindow size 480 400\n"
        "click btnLevel0\nframe 2\nexpect pref Load_Things 0\nscreenshot tall\n",
        d);
    Started mission_run = start(kMission +
                                    "window size 1000 420\nclick btnPause\nframe\n"
                                    "expect gamecontroler.gamepause self=true effective=true\n"
                                    "window size 400 300\nclick btnResume\nframe\n"
                                    "expect gamecontroler.gamepause self=false effective=false\n",
                                fresh("resize_mission"));
    const PlayRun r = finish(std::move(menu_run)), in_mission = finish(std::move(mission_run));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(in_mission.status, 0) << in_mission.err;
    Picture menu, wide, tall;
    ASSERT_TRUE(menu.load(d / "shots" / "menu.png"));
    ASSERT_TRUE(wide.load(d / "shots" / "wide.png"));
    ASSERT_TRUE(tall.load(d / "shots" / "tall.png"));
    EXPECT_EQ(wide.w, 1000);
    EXPECT_EQ(wide.h, 360);
    EXPECT_EQ(tall.w, 480);
    EXPECT_EQ(tall.h, 400);

    // The main menu's buttons at 640 x 360 and at 1000 x 360 keep their size (the height sets the
    // scale) and their anchors: the corner ones stay in their corners, Play stays in the middle. Each
    // shows at the place the layout gives it at the new size, and not where it was.
    std::string error;
    const auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    for (const char* path : {"Canvas/Mian/btnPlay", "Canvas/Mian/btnRate", "Canvas/Mian/btnMore"}) {
        const auto* w = layout->find(commando::content::Screen::Classic, path);
        ASSERT_NE(w, nullptr) << path;
        const Rect before = commando::content::place(*w, 640, 360),
                   after = commando::content::place(*w, 1000, 360);
        EXPECT_LT(difference_at(menu, before, wide, after), 4.0)
            << path << " is not where its anchor keeps it";
        if (before.x != after.x) {
            EXPECT_GT(difference_at(menu, before, wide, before), 8.0) << path << " stayed where it was";
        }
    }
}

TEST(WindowEvents, WindowCommandsRefuseWhatTheyCannotDo) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"window focus in", "the window has the focus already"},
        {"window size 10 10", "64 to 8192, not '10'"},
        {"window size 800 x", "not 'x'"},
        {"window shake it", "'window' takes focus out, focus in or size W H"},
    };
    std::vector<Started> runs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        runs.push_back(start(std::string("load 0\nframe\n") + cases[i].line + "\n",
                             fresh("window_refused_" + std::to_string(i))));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const PlayRun r = finish(std::move(runs[i]));
        EXPECT_EQ(r.status, 2) << cases[i].line;
        EXPECT_NE(r.err.find(std::string("script.scn:3: ")), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(cases[i].message), std::string::npos) << cases[i].line << ": " << r.err;
    }
}

}  // namespace
