// The interface scale in a real window: the menus, the HUD and the panels grow about their anchors,
// stay inside the window and clear of each other, and clicks find the grown buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool inside(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The "area NAME x y w h" lines of a run.
std::map<std::string, Box> areas(const std::string& out) {
    std::map<std::string, Box> r;
    const std::regex line(R"(area (\S+) (\S+) (\S+) (\S+) (\S+))");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        r[m[1]] = {std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stof(m[5])};
    }
    return r;
}

bool overlap(const Box& a, const Box& b) {
    constexpr float e = 0.5f;
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

// The widest gap between two boxes along either axis (0 or less when they meet).
float separation(const Box& a, const Box& b) {
    return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}

fs::path fresh(const std::string& name, int scale) {
    return commando::window_rig::fresh(name, "[interface]\nscale = " + std::to_string(scale) + "\n");
}

// A run in a window made 1280 x 720 (`script` after the window is sized) and the one picture it takes
// at its end.
struct Shot {
    PlayRun run;
    Picture picture;
};
Shot shot_at_720p(const std::string& name, int scale, const std::string& script) {
    Shot s;
    const fs::path d = fresh(name, scale);
    s.run = play("load 0\nframe\nwindow size 1280 720\n" + script + "screenshot shot\n", d);
    if (!s.picture.load(d / "shots" / "shot.png")) s.picture = {};
    return s;
}
// A pixel's red, green and blue.
const unsigned char* px(const Picture& p, int x, int y) {
    return &p.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) + x) * 3];
}

const char* const kMenu[] = {"btnPlay", "btnExit", "btnRate", "btnMore"};
const char* const kHud[] = {"EnemyCounter", "HealthBar", "btnPause", "btnFire", "AutoFireToggle"};
const char* const kPause[] = {"PausePanel", "btnResume", "btnRetry", "btnMenu"};

std::string lines(std::string_view verb, std::span<const char* const> names) {
    std::string s;
    for (const char* n : names)
        s += std::string(verb) + " " + n + "\n";
    return s;
}

// The main menu, mission 1's HUD, and its pause panel.
std::string tour() {
    return "load 0\nframe\nwait 2.1\n" + lines("area", kMenu) +
           "pref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\n" + lines("area", kHud) +
           "screenshot hud\n" + "press btnPause\nframe 3\n" + lines("area", kPause) + "screenshot paused\n";
}

TEST(InterfaceScale, At200PercentWidgetsGrowInsideTheWindowAndClearOfEachOther) {
    Started small = start(tour(), fresh("scale_100", 100));
    Started large = start(tour(), fresh("scale_200", 200));
    PlayRun at100 = finish(std::move(small)), at200 = finish(std::move(large));
    ASSERT_EQ(at100.status, 0) << at100.err;
    ASSERT_EQ(at200.status, 0) << at200.err;
    const auto a = areas(at100.out), b = areas(at200.out);
    for (auto names : {std::span<const char* const>(kMenu), std::span<const char* const>(kHud),
                       std::span<const char* const>(kPause)}) {
        for (const char* n : names) {
            ASSERT_TRUE(a.count(n) && b.count(n)) << n << "\n" << at200.out;
            const Box& s = a.at(n);
            const Box& l = b.at(n);
            // Rate us and More games sit beside the front end's Settings button, which at 200 % in this
            // small window reaches them: they keep their size rather than go under it.
            const bool beside_settings = std::string_view(n) == "btnRate" || std::string_view(n) == "btnMore";
            EXPECT_GT(l.w, s.w * (beside_settings ? 0.99f : 1.15f)) << n;
            EXPECT_GT(l.h, s.h * (beside_settings ? 0.99f : 1.15f)) << n;
            EXPECT_NEAR(l.w / s.w, l.h / s.h, 0.01f) << n << " keeps its shape";
            EXPECT_TRUE(l.x >= -0.5f && l.y >= -0.5f && l.x + l.w <= kWidth + 0.5f &&
                        l.y + l.h <= kHeight + 0.5f)
                << n << " leaves the window: " << l.x << " " << l.y << " " << l.w << " " << l.h;
        }
        // What is clear of each other at 100 % stays so, with a little of the gap between them kept
        // (8 pixels at 1280 x 720), so that two boxes never grow edge to edge.
        const float keep = 8.0f * kWidth / 1280;
        for (const char* i : names)
            for (const char* j : names)
                if (std::string_view(i) < j && !overlap(a.at(i), a.at(j))) {
                    EXPECT_FALSE(overlap(b.at(i), b.at(j))) << i << " and " << j;
                    EXPECT_GE(separation(b.at(i), b.at(j)),
                              std::min(separation(a.at(i), a.at(j)), keep) - 0.6f)
                        << i << " and " << j << " grow edge to edge";
                }
    }
}

// The mission list's title is centred in what the banner and the grown Back button leave of the top
// (at 200 % the Back button reaches where the title would stand between the window's edge and the
// banner).
TEST(InterfaceScale, TheMissionListsTitleKeepsClearOfItsGrownBackButton) {
    const Shot s = shot_at_720p("scale_levels", 200, "wait 2.1\nclick btnPlay\nframe 2\narea btnLevelBack\n");
    ASSERT_EQ(s.run.status, 0) << s.run.err;
    const auto a = areas(s.run.out);
    ASSERT_TRUE(a.count("btnLevelBack")) << s.run.out;
    const Box back = a.at("btnLevelBack");
    const Picture& p = s.picture;
    ASSERT_EQ(p.w, 1280);
    // The heading's gold, in the band the title takes at the top, and inside the Back button.
    int title = 0, on_back = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < p.w; ++x) {
            const unsigned char* c = px(p, x, y);
            if (!(c[0] > 200 && c[1] > 170 && c[2] < 120)) continue;
            ++title;
            if (back.inside(static_cast<float>(x), static_cast<float>(y))) ++on_back;
        }
    EXPECT_GT(title, 300) << "no title";
    EXPECT_EQ(on_back, 0) << "the title runs into the Back button";
}

// The splash's emblem (a star in a ring over two chevrons, drawn with the backdrop) keeps clear of the
// title under it, which grows with the interface scale.
TEST(InterfaceScale, TheSplashsEmblemStandsClearOfTheTitleAtEveryScale) {
    for (const int scale : {100, 200}) {
        const Shot s = shot_at_720p("scale_splash_" + std::to_string(scale), scale, "frame\n");
        ASSERT_EQ(s.run.status, 0) << s.run.err;
        const Picture& p = s.picture;
        ASSERT_EQ(p.w, 1280);
        const auto gold = [&](int y, int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                if (const unsigned char* c = px(p, x, y); c[0] > 200 && c[1] > 160 && c[2] < 130) return true;
            return false;
        };
        // The title's rows are those with gold out to the side, past the emblem's width.
        int top = -1;
        for (int y = 80; y < 560 && top < 0; ++y)
            if (gold(y, 420, 540) || gold(y, 740, 860)) top = y;
        ASSERT_GT(top, 100) << scale << " %: no title";
        bool emblem = false;
        for (int y = 80; y < top - 10; ++y)
            emblem = emblem || gold(y, 560, 720);
        EXPECT_TRUE(emblem) << scale << " %: no emblem over the title";
        for (int y = top - 10; y < top; ++y)
            EXPECT_FALSE(gold(y, 540, 740)) << scale << " %: the emblem touches the title at row " << y;
    }
}

// A click lands on the grown button: the main menu's "More" button (anchored at the bottom right, far
// from the corner) has its centre at 200 % outside its rectangle at 100 %, so a hit test at 100 % would
// miss it.
TEST(InterfaceScale, At200PercentAClickOnAGrownMenuButtonDoesWhatPressDoes) {
    const std::string lead = "load 0\npref set Unlocked_level 10\nframe\nwait 2.1\n";
    const std::string probe = "frame 3\nget MainmenuManager.levelsPanel\nscene\nbuttons\n";
    PlayRun sizes = play(lead + "area btnMore\n", fresh("scale_sizes_100", 100));
    PlayRun grown = play(lead + "area btnMore\n", fresh("scale_sizes_200", 200));
    ASSERT_EQ(sizes.status, 0) << sizes.err;
    ASSERT_EQ(grown.status, 0) << grown.err;
    const Box small = areas(sizes.out).at("btnMore"), large = areas(grown.out).at("btnMore");
    EXPECT_FALSE(small.inside(large.x + large.w / 2, large.y + large.h / 2));
    const struct {
        const char* button;
        const char* event;
    } buttons[] = {{"btnMore", "kelto_morebtn"}, {"btnPlay", "kelto_playbtn"}};
    for (const auto& [button, event] : buttons) {
        Started c =
            start(lead + "click " + button + "\n" + probe, fresh(std::string("scale_click_") + button, 200));
        Started p = start(lead + "press " + button + "\nframe\n" + probe,
                          fresh(std::string("scale_press_") + button, 200));
        PlayRun clicked = finish(std::move(c)), pressed = finish(std::move(p));
        ASSERT_EQ(clicked.status, 0) << button << ": " << clicked.err;
        ASSERT_EQ(pressed.status, 0) << button << ": " << pressed.err;
        EXPECT_EQ(clicked.out, pressed.out) << button;
        EXPECT_NE(clicked.out.find(event), std::string::npos) << button << ": " << clicked.out;
    }
}

// In the store the full banner (468x60, drawn 1.2 times its size from the top right corner) leaves the
// coin count clear, and the settings screen opened over the store covers the banner.
TEST(Banners, StayClearOfTheStoresCoinsAndUnderTheSettingsScreen) {
    const fs::path d = fresh("banner_store", 100);
    PlayRun r = play(
        "load 0\nframe\nwait 2.1\nclick btnPlay\nframe 2\nclick btnLevel0\nframe 2\narea TotalCoins\n"
        "input tap key:F1\ninput frames 3\nscreenshot settings\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err;
    const float scale = static_cast<float>(kWidth) / commando::content::kCanvasWidth;
    const Box coins = areas(r.out).at("TotalCoins");
    EXPECT_GE(coins.y, 60 * 1.2f * scale - 0.5f);
    Picture p;
    ASSERT_TRUE(p.load(d / "shots" / "settings.png"));
    // Where the banner's rectangle and the settings window meet, the window is drawn: dark, not the
    // banner's light grey.
    double light = 0;
    int n = 0;
    for (int y = 24; y < 34; ++y)
        for (int x = 400; x < 500; ++x, ++n) {
            const unsigned char* c = px(p, x, y);
            light += (c[0] + c[1] + c[2]) / 3.0;
        }
    EXPECT_LT(light / n, 120.0);
}

// A banner's stand-in names its size and place in a line that shrinks to stay inside its frame, clear of
// the edges: the native one by mission 0's panel, 240 pixels wide here, has the longest name.
TEST(Banners, ABannersNameStaysInsideItsFrame) {
    const Shot s = shot_at_720p("banner_name", 100, "pref set Load_Things 0\nload 1\nframe 3\nwait 0.2\n");
    ASSERT_EQ(s.run.status, 0) << s.run.err;
    const Picture& p = s.picture;
    ASSERT_EQ(p.w, 1280);
    // The banner stands at the bottom left, [0 480 240 240]; its name is the darkest there.
    int left = p.w, right = -1;
    for (int y = 480; y < 720; ++y)
        for (int x = 0; x < 300; ++x) {
            if (const unsigned char* c = px(p, x, y); std::max({c[0], c[1], c[2]}) >= 70) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "no name on the banner";
    EXPECT_GE(left, 5) << "the name runs into the frame's left edge";
    EXPECT_LE(right, 234) << "the name runs into the frame's right edge";
}

}  // namespace
