// The game answering the player, in a real window at 1280 x 720: a shot that hits shows the hit marker
// round the crosshair, a hit taken reddens the screen's edge and points to the shooter's side, the
// sniper's scope shows a far target tall enough to aim at, and an explosion changes the picture across
// its size. Mouse motion and buttons come through the devices, as a player's would.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

constexpr int kW = 1280, kH = 720;
constexpr double kPi = 3.14159265358979;

// Mission N's scene with its mission panel closed, the window at 1280 x 720.
std::string mission(int index) {
    return "load 0\nframe\nwindow size 1280 720\npref set Load_Things " + std::to_string(index) + "\nload " +
           std::to_string(index + 1) + "\nframe 3\nwait 0.2\npress btnSkip\n";
}

// Mission N once its K enemies are down and the description that follows is closed: what the mission
// sends the player to next is in play.
std::string cleared(int index, int kills) {
    return mission(index) + "kit kill " + std::to_string(kills) +
           "\nframe 30\nwait 2.2\npress btnCrossDesc1\nframe 2\n";
}

struct Rgb {
    int r, g, b;
};
Rgb at(const Picture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) + x) * 3;
    return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Pixels of the picture for which `pick` holds, among those `where` takes.
template <class Where, class Pick>
int count(const Picture& p, Where where, Pick pick) {
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (where(x, y) && pick(at(p, x, y))) ++n;
    return n;
}

Picture shot(const fs::path& dir, const std::string& name) {
    Picture p;
    EXPECT_TRUE(p.load(dir / "shots" / (name + ".png"))) << name;
    EXPECT_EQ(p.w, kW) << name;
    EXPECT_EQ(p.h, kH) << name;
    return p;
}

// "input: eye X Y Z yaw Y pitch P ..." and "input: enemy NAME X Z ..." / "input: prop NAME X Z ...".
struct Scene {
    double x = 0, y = 0, z = 0, yaw = 0, pitch = 0;
    bool found = false;
};
Scene eye_of(const std::string& out) {
    std::smatch m;
    Scene s;
    if (std::regex_search(out, m, std::regex(R"(input: eye (\S+) (\S+) (\S+) yaw (\S+) pitch (\S+))"))) {
        s = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), true};
    }
    return s;
}
bool where_is(const std::string& out, const std::string& what, double& x, double& z) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("input: " + what + R"( (\S+) (\S+))"))) return false;
    x = std::stod(m[1]);
    z = std::stod(m[2]);
    return true;
}

TEST(FeelWindow, AShotThatHitsShowsTheHitMarkerRoundTheCrosshair) {
    // The enemy walking straight at the start stands under the crosshair; the other run looks up into
    // the sky first and its shot hits nothing.
    const std::string lead = mission(0) + "frame 20\n";
    const std::string fire =
        "input down mouse:left\ninput frames 1\nscreenshot fired\ninput up mouse:left\n"
        "input frames 1\ninput report\n";
    const fs::path hit = fresh("feel_hit"), miss = fresh("feel_miss");
    Started a = start(lead + "screenshot before\n" + fire, hit);
    Started b = start(lead + "input move 0 -300\ninput frames 1\n" + fire, miss);
    const PlayRun ra = finish(std::move(a)), rb = finish(std::move(b));
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    EXPECT_NE(ra.out.find("shots 1"), std::string::npos) << ra.out;
    EXPECT_NE(rb.out.find("shots 1"), std::string::npos) << rb.out;
    // The marker's arms run out diagonally from the crosshair, 7 to 16 pixels at this size; the
    // tracer comes in from the lower right, so the other three are counted.
    const int cx = kW / 2, cy = kH / 2;
    const auto arms = [&](int x, int y) {
        const int dx = x - cx, dy = y - cy;
        return std::abs(dx) >= 8 && std::abs(dx) <= 15 && std::abs(dy) >= 8 && std::abs(dy) <= 15 &&
               !(dx > 0 && dy > 0);
    };
    const auto white = [](Rgb c) { return c.r >= 225 && c.g >= 225 && c.b >= 225; };
    EXPECT_GT(count(shot(hit, "fired"), arms, white), 30) << "no hit marker at the hit";
    EXPECT_EQ(count(shot(hit, "before"), arms, white), 0) << "a marker before the shot";
    EXPECT_EQ(count(shot(miss, "fired"), arms, white), 0) << "a marker for a shot that hit nothing";
}

TEST(FeelWindow, AHitTakenReddensTheEdgeAndPointsToTheShootersSide) {
    // One enemy left, ahead and to the right, firing four times a second; it always hits in one run
    // and never in the other. The player cannot die here.
    const std::string lead = mission(0) +
                             "kit kill 3\nset ShooterEnemy#3.fireInterval 0.25\n"
                             "set ShooterPlayer.hitPoints 1000\n";
    const fs::path hurt = fresh("feel_hurt"), spared = fresh("feel_spared");
    Started a =
        start(lead + "set ShooterEnemy#3.accuracy 1\nframe 90\ninput scene\nscreenshot taken\n", hurt);
    Started b =
        start(lead + "set ShooterEnemy#3.accuracy 0\nframe 90\ninput scene\nscreenshot taken\n", spared);
    const PlayRun ra = finish(std::move(a)), rb = finish(std::move(b));
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    double ex = 0, ez = 0;
    ASSERT_TRUE(where_is(ra.out, "enemy Enemy_03", ex, ez)) << ra.out;
    ASSERT_GT(ex, 1.0) << "the shooter is not on the right";
    ASSERT_EQ(ra.out.find("hp 1000.0"), std::string::npos) << "the shots did not hit";

    const Picture h = shot(hurt, "taken"), s = shot(spared, "taken");
    // The edges, left and right: redder when hit, by how much red stands above the other channels.
    const auto redness = [](const Picture& p) {
        double sum = 0;
        int n = 0;
        for (int y = 160; y < kH - 160; ++y)
            for (const int x : {2, 6, 10, kW - 11, kW - 7, kW - 3}) {
                const Rgb c = at(p, x, y);
                sum += c.r - (c.g + c.b) / 2.0;
                ++n;
            }
        return sum / n;
    };
    EXPECT_GT(redness(h), redness(s) + 8) << "no red edge";
    // The marker: red on a ring round the crosshair, on the shooter's side only.
    const auto ring = [](int x, int y, bool right) {
        const double d = std::hypot(x - kW / 2.0, y - kH / 2.0);
        return d > 140 && d < 205 && (right ? x > kW / 2 + 20 : x < kW / 2 - 20);
    };
    const auto marker = [](Rgb c) { return c.r > 170 && c.g < 80 && c.b < 80; };
    const auto right = [&](int x, int y) { return ring(x, y, true); };
    const auto left = [&](int x, int y) { return ring(x, y, false); };
    EXPECT_GT(count(h, right, marker), 100) << "no marker toward the shooter";
    EXPECT_LT(count(h, left, marker), 10) << "a marker on the side away from the shooter";
    EXPECT_LT(count(s, right, marker), 10) << "a marker with no hit taken";
}

TEST(FeelWindow, AShotThatMissesEverythingRaisesDustWhereItMeetsTheGround) {
    // Looking down at the open ground a few metres ahead: the game's ray hits nothing, the dust shows
    // under the crosshair all the same.
    const fs::path d = fresh("feel_ground");
    const PlayRun r = play(mission(0) +
                               "frame 20\ninput move 0 250\ninput frames 1\nscreenshot before\n"
                               "input down mouse:left\ninput frames 1\ninput up mouse:left\ninput frames 12\n"
                               "screenshot after\ninput report\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("shots 1"), std::string::npos) << r.out;
    const Picture before = shot(d, "before"), after = shot(d, "after");
    // Round the crosshair, outside its own lines: paler where the dust hangs.
    const auto round = [](int x, int y) {
        const int dx = std::abs(x - kW / 2), dy = std::abs(y - kH / 2);
        return dx < 60 && dy < 40 && (dx > 14 || dy > 14);
    };
    int paler = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (round(x, y)) {
                const Rgb a = at(before, x, y), b = at(after, x, y);
                if (b.r + b.g + b.b > a.r + a.g + a.b + 45) ++paler;
            }
    EXPECT_GT(paler, 400) << "no dust where the shot met the ground";
}

TEST(FeelWindow, TheScopeShowsAFarSniperTargetAtLeastFortyPixelsTall) {
    // Mission 5's target phase: its enemies down, the panels closed, the sniper gun in hand; its
    // target stands some 70 m off.
    const std::string phase = mission(5) +
                              "kit kill 8\nframe 1\nwait 2.2\ncall gamecontroler.crossdesc1\nwait 3.2\n"
                              "call gamecontroler.SkipReward\nkit pickup\nframe 1\nwait 2.2\n"
                              "call gamecontroler.crossdesc2\nframe 2\ninput scene\n";
    const fs::path first = fresh("feel_scope_plan");
    const PlayRun plan = play(phase, first);
    ASSERT_EQ(plan.status, 0) << plan.err;
    const Scene eye = eye_of(plan.out);
    double tx = 0, tz = 0;
    ASSERT_TRUE(eye.found) << plan.out;
    ASSERT_TRUE(where_is(plan.out, "enemy TargetEnemy_00", tx, tz)) << plan.out;
    const double dist = std::hypot(tx - eye.x, tz - eye.z);
    ASSERT_GT(dist, 50.0);
    // Turned by the mouse (0.1 degree a pixel) to the target's middle, then the aim held.
    const double yaw = std::atan2(tx - eye.x, tz - eye.z) * 180 / kPi;
    const double pitch = std::atan2(0.9 - eye.y, dist) * 180 / kPi;
    double turn = yaw - eye.yaw;
    while (turn > 180)
        turn -= 360;
    while (turn < -180)
        turn += 360;
    const int dx = static_cast<int>(std::lround(turn * 10)),
              dy = static_cast<int>(std::lround(-(pitch - eye.pitch) * 10));
    const fs::path d = fresh("feel_scope");
    const PlayRun r = play(phase + "input move " + std::to_string(dx) + " " + std::to_string(dy) +
                               "\ninput frames 1\nscreenshot plain\ninput down mouse:right\ninput frames 20\n"
                               "screenshot scoped\nkit kill 1\ninput frames 50\nscreenshot fallen\n"
                               "input up mouse:right\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture plain = shot(d, "plain"), scoped = shot(d, "scoped"), fallen = shot(d, "fallen");
    // Until the scope is first looked through, a line at the top in the middle, under the targets'
    // count, says how; low in the middle, where the direction arrow floats, it would cover it.
    const auto hint = [](int x, int y) { return x > 380 && x < 900 && y > 148 && y < 196; };
    const auto low = [](int x, int y) { return x > 380 && x < 900 && y > 540 && y < 640; };
    const auto light = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_GT(count(plain, hint, light), 200) << "no word of the scope";
    EXPECT_LT(count(plain, low, light), 20) << "the word of the scope low in the middle";
    EXPECT_LT(count(fallen, hint, light), 20) << "the word of the scope stays once it was used";
    // The scope: black round the glass, the world inside it.
    const auto corner = [](int x, int y) { return x >= 20 && x < 280 && y >= 250 && y < 450; };
    const auto black = [](Rgb c) { return c.r < 12 && c.g < 12 && c.b < 12; };
    EXPECT_GT(count(scoped, corner, black), 260 * 200 * 9 / 10) << "no scope";
    EXPECT_LT(count(plain, corner, black), 260 * 200 / 10) << "black without the scope";
    // The target's height: the rows near the middle where the standing target and the fallen one differ.
    int top = kH, bottom = -1;
    for (int y = 60; y < kH - 60; ++y)
        for (int x = kW / 2 - 60; x < kW / 2 + 60; ++x) {
            const Rgb a = at(scoped, x, y), b = at(fallen, x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(bottom, top) << "the target does not show in the scope";
    EXPECT_GE(bottom - top + 1, 40) << "the target stands " << bottom - top + 1 << " px tall at " << dist
                                    << " m";
    EXPECT_LT(bottom - top + 1, kH * 0.8) << "the whole picture changed, not the target";
}

TEST(FeelWindow, TheScopeHintStaysAtTheTopInANarrowWindowAtTwiceTheScale) {
    // 4:3 at 200 %: the minimap reaches in toward the middle; the hint's type shrinks to pass beside
    // it under the targets' count rather than drop below it into the view.
    const fs::path d = fresh("feel_scope_hint_4_3", "[interface]\nscale = 200\n");
    const PlayRun r = play(
        "load 0\nframe\nwindow size 960 720\npref set Load_Things 5\nload 6\nframe 3\nwait 0.2\n"
        "press btnSkip\nkit kill 8\nframe 1\nwait 2.2\ncall gamecontroler.crossdesc1\nwait 3.2\n"
        "call gamecontroler.SkipReward\nkit pickup\nset ShooterPlayer.pitch 0\nframe 1\nwait 2.2\n"
        "call gamecontroler.crossdesc2\nframe 2\nscreenshot hint\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p;
    ASSERT_TRUE(p.load(d / "shots" / "hint.png"));
    ASSERT_EQ(p.w, 960);
    const auto light = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    const auto top = [](int x, int y) { return x > 200 && x < 760 && y > 150 && y < 240; };
    const auto middle = [](int x, int y) { return x > 200 && x < 700 && y > 400 && y < 500; };
    EXPECT_GT(count(p, top, light), 150) << "no word of the scope under the targets' count";
    EXPECT_LT(count(p, middle, light), 20) << "the word of the scope in the middle of the view";
}

TEST(FeelWindow, TheServerRackFacesTheWayInAndLightsAsTheHackGoes) {
    // Mission 29: its enemies down, the player walks (quickly) from the start to the rack ahead, looks
    // at its front, and hacks it.
    const fs::path d = fresh("feel_rack");
    const PlayRun r = play(cleared(29, 17) +
                               "set ShooterPlayer.walkSpeed 20\ninput down key:W\ninput frames 143\n"
                               "input up key:W\ninput frames 2\ninput scene\nscreenshot idle\npress btnHack\n"
                               "frame 66\nscreenshot half\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err;
    const Scene eye = eye_of(r.out);
    ASSERT_TRUE(eye.found) << r.out;
    ASSERT_GT(eye.z, 45.0) << "the player did not reach the rack";
    ASSERT_LT(eye.z, 49.0);
    const Picture idle = shot(d, "idle"), half = shot(d, "half");
    // The rack's front, less the band where the screen's own hack bar is drawn.
    const auto rack = [](int x, int y) { return x > 480 && x < 800 && y > 240 && (y < 525 || y > 612); };
    const auto amber = [](Rgb c) { return c.r > 200 && c.g > 110 && c.g < 200 && c.b < 90; };
    const auto green = [](Rgb c) { return c.g > 90 && c.g > c.r + 50 && c.g > c.b + 25; };
    // Idle, its front shows each unit's status light; the back, were it turned away, has none.
    EXPECT_GT(count(idle, rack, amber), 40) << "no front with its status lights";
    // Standing at it, the objective's marker that floats over it from afar steps aside.
    const auto overhead = [](int x, int y) { return x > 400 && x < 880 && y < 200; };
    // (Its gold in the shade it stands in against the sky.)
    const auto gold = [](Rgb c) { return c.r > 140 && c.g > 120 && c.b < 60 && c.r > c.b + 80; };
    EXPECT_LT(count(idle, overhead, gold), 50) << "the marker looms over the rack";
    // Half way, the lower units are lit and the bar along the foot part filled.
    const int before = count(idle, rack, green), after = count(half, rack, green);
    EXPECT_GT(after, before + 1500) << "the hack does not show on the rack (" << before << " -> " << after
                                    << ")";
}

TEST(FeelWindow, TheAlternateStoreShowsTheChosenGunOnItsStand) {
    // The alternate store has no widget for its gun: the front end gives it a display above the price,
    // where the gun swings on its stand while the rest of the screen holds still.
    const fs::path d = fresh("feel_alternate_store");
    Started s = start(
        "load 0\nframe\nwindow size 1280 720\nwait 2.1\npress btnStore\nframe 2\npress btnGun3\n"
        "frame 5\nscreenshot a\nframe 40\nscreenshot b\n",
        d, {}, {"--frontend", "alternate"});
    const PlayRun r = finish(std::move(s));
    ASSERT_EQ(r.status, 0) << r.err;
    const Picture a = shot(d, "a"), b = shot(d, "b");
    EXPECT_GT(difference(a, b, {480, 180, 480, 260}), 0.25) << "no gun turning above the price";
    EXPECT_LT(difference(a, b, {40, 120, 260, 480}), 0.1) << "the gun buttons changed";
}

TEST(FeelWindow, TheItemToFetchIsMarkedOnScreenWithItsDistanceClearOfTheCrosshair) {
    // Mission 20: while its enemies stand, nothing marks the key; once they are down the key, 48 m
    // straight ahead, has a marker over it on screen, at either end of the interface scale: above the
    // crosshair, never on it or on what it points at.
    const fs::path d = fresh("feel_waypoint"), big = fresh("feel_waypoint_200", "[interface]\nscale = 200\n");
    Started a = start(mission(20) + "frame 30\nscreenshot fight\n", d / "fight");
    Started b = start(cleared(20, 5) + "frame 3\nscreenshot fetch\n", d / "fetch");
    Started c = start(cleared(20, 5) + "frame 3\nscreenshot fetch\n", big);
    const PlayRun ra = finish(std::move(a)), rb = finish(std::move(b)), rc = finish(std::move(c));
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    ASSERT_EQ(rc.status, 0) << rc.err;
    const auto above = [](int x, int y) { return std::abs(x - kW / 2) < 60 && y > 200 && y < 340; };
    const auto near = [](int x, int y) { return std::abs(x - kW / 2) < 26 && std::abs(y - kH / 2) < 26; };
    const auto gold = [](Rgb c) { return c.r > 220 && c.g > 170 && c.b < 90; };
    // The distance is drawn in a pale yellow, apart from the crosshair's white and the marker's gold.
    const auto label = [](Rgb c) { return c.r > 230 && c.g > 205 && c.b > 110 && c.b < 190; };
    EXPECT_LT(count(shot(d / "fight", "fight"), above, gold), 10)
        << "a marker before there is anything to fetch";
    for (const fs::path& run : {d / "fetch", big}) {
        const Picture p = shot(run, "fetch");
        EXPECT_GT(count(p, above, gold), 60) << run << ": no marker over the key ahead";
        EXPECT_GT(count(p, above, label), 20) << run << ": no distance over the key ahead";
        // The key's own marker in the world (a thin stem and a small point at this distance) may show
        // there; the on-screen one may not.
        EXPECT_LT(count(p, near, gold), 25) << run << ": the marker covers the crosshair";
        EXPECT_EQ(count(p, near, label), 0) << run << ": the distance covers the crosshair";
    }
}

TEST(FeelWindow, TheMarkerOfAnItemOutOfSightStandsOnItsSideClearOfTheMinimap) {
    // Mission 20's key, 48 m straight ahead at the start, once the player has turned away from it, at
    // 200 % where the minimap is large. Turned 80 degrees left of it, the marker is held at the right
    // edge, beside the minimap and not under it; turned further either way, the key lies behind on
    // one side and the marker shows on that side.
    struct Case {
        int yaw;
        bool right;  // the key lies to the player's right
    };
    const Case cases[] = {{-80, true}, {-100, true}, {100, false}};
    std::vector<fs::path> dirs;
    std::vector<Started> runs;
    for (const Case& c : cases) {
        dirs.push_back(fresh("feel_waypoint_turned_" + std::to_string(c.yaw), "[interface]\nscale = 200\n"));
        runs.push_back(start(cleared(20, 5) + "set ShooterPlayer.yaw " + std::to_string(c.yaw) +
                                 "\nframe 3\nscreenshot turned\n",
                             dirs.back()));
    }
    // The minimap at 200 % (its own dot for the key aside).
    const auto minimap = [](int x, int y) { return x >= 1030 && x < 1258 && y >= 206 && y < 436; };
    const auto gold = [](Rgb c) { return c.r > 220 && c.g > 170 && c.b < 90; };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PlayRun r = finish(std::move(runs[i]));
        ASSERT_EQ(r.status, 0) << r.err;
        const Picture p = shot(dirs[i], "turned");
        const auto side = [&](bool right) {
            return [&minimap, right](int x, int y) {
                return (right ? x >= kW / 2 : x < kW / 2) && !minimap(x, y);
            };
        };
        EXPECT_GT(count(p, side(c.right), gold), 100) << c.yaw << ": no marker on the key's side";
        EXPECT_LT(count(p, side(!c.right), gold), 10) << c.yaw << ": a marker on the side away from the key";
        EXPECT_LT(count(p, minimap, gold), 40) << c.yaw << ": the marker under the minimap";
    }
}

TEST(FeelWindow, AnExplosionChangesThePictureAcrossItsSize) {
    // Mission 26: its enemies down and the description closed, the oil supply ahead is set off.
    const fs::path d = fresh("feel_blast");
    const PlayRun r = play(mission(26) +
                               "kit kill 16\nframe 200\npress btnCrossDesc1\nframe 2\ninput scene\n"
                               "screenshot before\nkit explode\nframe 4\nscreenshot blast\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err;
    const Scene eye = eye_of(r.out);
    double bx = 0, bz = 0;
    ASSERT_TRUE(eye.found);
    ASSERT_TRUE(where_is(r.out, "prop OilSupply", bx, bz)) << r.out;
    ASSERT_NEAR(eye.yaw, 0, 1e-3);
    // The blast's radius (the kit's explosive, 6 m) across the screen at its distance, 70 degrees high.
    const double dist = std::hypot(bx - eye.x, bz - eye.z);
    const double half = 6.0 / (dist * std::tan(35 * kPi / 180)) * kH / 2;
    ASSERT_GT(half, 20.0);
    const Picture before = shot(d, "before"), blast = shot(d, "blast");
    const double aside = std::tan(std::atan2(bx - eye.x, bz - eye.z));
    const double sx = kW / 2.0 * (1 + aside / (std::tan(35 * kPi / 180) * kW / kH));
    const commando::content::Rect region{static_cast<float>(sx - half), static_cast<float>(kH / 2.0 - half),
                                         static_cast<float>(2 * half), static_cast<float>(2 * half)};
    EXPECT_GT(difference(before, blast, region), 10.0) << "the blast's region did not change";
    // Away from it the picture holds (the sky and ground to the left).
    EXPECT_LT(difference(before, blast, {20, 250, 200, 200}), 1.0);
}

}  // namespace
