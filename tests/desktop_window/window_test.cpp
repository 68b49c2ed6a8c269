// The front end in a real window: a virtual X server (Xvfb) started by the test, Mesa's software
// OpenGL, `commando play --lockstep --script` driving the game through real clicks, and the pictures
// and sound checked for what they must show.
#include <gtest/gtest.h>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

class Window : public ::testing::Test {
  protected:
    static fs::path dir(const std::string& name) {
        fs::path d = fs::path(kBuild) / "desktop_test" / name;
        std::error_code ec;
        fs::remove_all(d, ec);
        return d;
    }
};

TEST_F(Window, TourDrawsEveryScreenTheSameTwice) {
    const std::string tour = slurp(kData + "/desktop_window/tour.scn");
    const fs::path a = dir("tour_a"), b = dir("tour_b");
    Started sa = start(tour, a), sb = start(tour, b);
    PlayRun ra = finish(std::move(sa)), rb = finish(std::move(sb));
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;

    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(a / "shots"))
        shots.push_back(e.path());
    ASSERT_GE(shots.size(), 20u);
    for (const fs::path& p : shots) {
        Picture pic;
        ASSERT_TRUE(pic.load(p)) << p;
        EXPECT_EQ(pic.w, kWidth);
        EXPECT_GT(pic.spread(), 8.0) << p.filename() << " is blank";
        EXPECT_EQ(slurp(p), slurp(b / "shots" / p.filename())) << p.filename() << " differs between two runs";
    }

    // Each dialog the state says is up (the script's expects hold) shows in its rectangle: there the
    // picture differs from one taken just before it opened.
    std::string error;
    auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    using commando::content::Screen;
    struct Case {
        const char* shot;
        const char* before;
        Screen screen;
        const char* panel;
    };
    const Case cases[] = {
        {"exit", "main", Screen::Classic, "Canvas/Exit"},
        {"levels", "main", Screen::Classic, "Canvas/levelsPanel"},
        {"store", "levels", Screen::Classic, "Canvas/Store"},
        {"briefing", "store", Screen::Classic, "Canvas/desc"},
        {"mission_panel", "fight", Screen::Mission, "Canvas/MissionPanel"},
        {"pause", "firing", Screen::Mission, "Canvas/PausePanel"},
        {"desc1", "fallen", Screen::Mission, "Canvas/Desc1Panel"},
        {"health_offer", "fallen", Screen::Mission, "Canvas/HealthPanel"},
        {"desc2", "sniper", Screen::Mission, "Canvas/Desc2Panel"},
        {"clear", "target_down", Screen::Mission, "Canvas/GameClearPanel"},
        {"interstitial", "main", Screen::Classic, "Canvas/Mian"},
    };
    for (const Case& c : cases) {
        Picture with, without;
        ASSERT_TRUE(with.load(a / "shots" / (std::string(c.shot) + ".png"))) << c.shot;
        ASSERT_TRUE(without.load(a / "shots" / (std::string(c.before) + ".png"))) << c.before;
        const commando::content::WidgetLayout* w = layout->find(c.screen, c.panel);
        ASSERT_NE(w, nullptr) << c.panel;
        EXPECT_GT(difference(with, without, w->rect), 6.0) << c.panel << " does not show in " << c.shot;
    }
}

// A click through the window system does what the console's press does: the same log, events, ad
// calls and state afterwards.
TEST_F(Window, ClickOnEachMenuButtonDoesWhatPressDoes) {
    const std::string lead = "load 0\nframe\nwait 2.1\n";
    const std::string probe =
        "frame 3\nget MainmenuManager.Mian\nget MainmenuManager.Exit\nget MainmenuManager.levelsPanel\n"
        "get MainmenuManager.Store\nscene\nbuttons\n";
    struct Case {
        const char* before;  // lines that lead to the button
        const char* button;
    };
    const Case cases[] = {{"", "btnPlay"},
                          {"", "btnExit"},
                          {"", "btnRate"},
                          {"", "btnMore"},
                          {"press btnExit\nframe\n", "btnYes"},
                          {"press btnExit\nframe\n", "btnNo"}};
    std::vector<Started> runs;
    for (const Case& c : cases) {
        const std::string head = lead + c.before;
        runs.push_back(
            start(head + "click " + c.button + "\n" + probe, dir(std::string("click_") + c.button)));
        runs.push_back(
            start(head + "press " + c.button + "\nframe\n" + probe, dir(std::string("press_") + c.button)));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        PlayRun clicked = finish(std::move(runs[2 * i]));
        PlayRun pressed = finish(std::move(runs[2 * i + 1]));
        ASSERT_EQ(clicked.status, 0) << c.button << ": " << clicked.err;
        ASSERT_EQ(pressed.status, 0) << c.button << ": " << pressed.err;
        EXPECT_EQ(clicked.out, pressed.out) << c.button;
        EXPECT_NE(clicked.out.find("MainmenuManager.Mian"), std::string::npos);
    }
}

TEST_F(Window, ClickOnAHiddenOrLockedButtonIsRefused) {
    PlayRun hidden = play("load 0\nframe\nclick btnPlay\n", dir("click_hidden"));
    EXPECT_EQ(hidden.status, 2);
    EXPECT_NE(hidden.err.find("script.scn:3: no widget 'btnPlay' is on screen"), std::string::npos)
        << hidden.err;
    PlayRun locked =
        play("load 0\nframe\nwait 2.1\npress btnPlay\nframe\nclick btnLevel5\n", dir("click_locked"));
    EXPECT_EQ(locked.status, 2);
    EXPECT_NE(locked.err.find("script.scn:6:"), std::string::npos) << locked.err;
}

// The disk audio driver writes what the mixer plays: with the music off and the enemies down, one shot
// of the player's gun is heard over what the mission's ambience and the kills make without it (each
// run plays out in the silent menu). More of what is heard in tests/desktop_sound/sound_window_test.cpp.
TEST_F(Window, AShotIsHeard) {
    const std::string lead = "load 0\nframe\npref set Load_Things 0\nload 1\nframe 3\nkit kill 4\nframe 30\n";
    const std::string out = "frame 10\nload 0\nframe 150\n";
    const fs::path shot = fresh("sound_shot", "[audio]\nmusic_volume = 0\n"),
                   quiet = fresh("sound_quiet", "[audio]\nmusic_volume = 0\n");
    Started a = start(lead + "kit fire 1\n" + out, shot,
                      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (shot / "audio.raw").string()});
    Started b = start(lead + out, quiet,
                      {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (quiet / "audio.raw").string()});
    PlayRun ra = finish(std::move(a)), rb = finish(std::move(b));
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    EXPECT_EQ(ra.err.find("playing silent"), std::string::npos) << ra.err;
    const std::string heard = slurp(shot / "audio.raw"), silence = slurp(quiet / "audio.raw");
    ASSERT_GT(heard.size(), 4096u);
    ASSERT_GT(silence.size(), 4096u);
    const auto energy = [](const std::string& pcm) {
        double e = 0;
        for (std::size_t i = 0; i + 4 <= pcm.size(); i += 4) {
            float v;
            std::memcpy(&v, pcm.data() + i, 4);
            e += static_cast<double>(v) * v;
        }
        return e;
    };
    EXPECT_GT(energy(heard), energy(silence) + 50);
}

TEST_F(Window, NoDisplaySaysWhatToDoInstead) {
    const fs::path d = dir("no_display");
    fs::create_directories(d);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        int err = ::open((d / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        ::execl(kBinary.c_str(), kBinary.c_str(), "play", "--save", (d / "save.db").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_EQ(WEXITSTATUS(st), 1);
    const std::string err = slurp(d / "stderr");
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("commando autoplay"), std::string::npos) << err;
}

}  // namespace
