// The world as a player sees it, in a real window: the ground and the walls show their surfaces, and a
// person standing in the sun casts a shadow away from it.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>

#include "content/mission_data.h"
#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;

// Mission 0's fight, the player hard to kill so the enemies keep to their places a while.
const std::string kMission0 =
    "load 0\nframe 3\npref set Load_Things 0\nload 1\nframe 3\nwait 0.2\npress btnSkip\n"
    "set ShooterPlayer.hitPoints 1000000\n";

double luma(const Picture& p, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) + x) * 3;
    return 0.3 * p.rgb[i] + 0.59 * p.rgb[i + 1] + 0.11 * p.rgb[i + 2];
}

struct Box {
    int x0, y0, x1, y1;
};

// The spread of brightness inside a rectangle of window pixels.
double spread_in(const Picture& p, Box b) {
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n) {
            const double l = luma(p, x, y);
            sum += l;
            sq += l * l;
        }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

double mean_near(const Picture& p, int x, int y) {
    double sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            sum += luma(p, std::clamp(x + dx, 0, p.w - 1), std::clamp(y + dy, 0, p.h - 1));
    return sum / 9;
}

// Turned round at the start of mission 0 to the low wall behind it: at this window's size its upper
// half crosses the view at the middle, and the ground a few metres off fills the lower left (clear of
// the crosshair, the gun in hand and the buttons).
constexpr Box kWall{20, 176, 290, 190};
constexpr Box kGround{20, 255, 330, 330};

TEST(WorldLook, TheGroundAndTheWallsShowTheirSurfacesWhereFlatColoursShowNone) {
    const std::string script = kMission0 + "set ShooterPlayer.yaw 180\nframe 3\nscreenshot wall\n";
    struct Case {
        const char* name;
        const char* settings;
        bool textured;
    } cases[] = {
        {"surfaces", "", true},
        {"flat", "[graphics]\npreset = \"custom\"\ntexture_size = \"plain\"\nshadow_size = \"off\"\n", false},
    };
    constexpr double kGrain = 2.0;  // brightness levels
    for (const Case& c : cases) {
        const fs::path d = fresh(std::string("world_look_") + c.name, c.settings);
        const PlayRun r = play(script, d);
        ASSERT_EQ(r.status, 0) << r.err;
        Picture p;
        ASSERT_TRUE(p.load(d / "shots" / "wall.png"));
        ASSERT_EQ(p.w, kWidth);
        for (const auto& [what, box] : {std::pair{"wall", kWall}, std::pair{"ground", kGround}}) {
            if (c.textured)
                EXPECT_GT(spread_in(p, box), kGrain) << what << " shows no surface";
            else
                EXPECT_LT(spread_in(p, box), kGrain / 2) << what << " is not flat in plain colours";
        }
    }
}

// The textures are made after the first frame: a mission entered at once waits for them, one entered
// after a while in the menu finds them given and the driver's shaders built piece by piece. Either
// way the world looks the same, to the byte.
TEST(WorldLook, TheWorldLooksTheSameWhetherItsTexturesWereWaitedForOrMadeMeanwhile) {
    const std::string tail = kMission0.substr(std::string("load 0\nframe 3\n").size()) +
                             "set ShooterPlayer.yaw 180\nframe 3\nscreenshot wall\n";
    Picture shot[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path d = fresh(std::string("world_look_start_") + (i ? "later" : "at_once"));
        const PlayRun r = play(std::string("load 0\nframe ") + (i ? "60" : "1") + "\n" + tail, d);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(shot[i].load(d / "shots" / "wall.png"));
    }
    for (const Box& b : {kWall, kGround}) {
        EXPECT_GT(spread_in(shot[1], b), 2.0) << "no surface after a while in the menu";
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                ASSERT_EQ(luma(shot[0], x, y), luma(shot[1], x, y)) << "at " << x << ", " << y;
    }
}

// The browser build reads the world's boxes from a texture by plain draws of up to 256 at a time,
// rather than as instances: mission 34's fight (hundreds of boxes in view, more than a draw's and a
// texture row's worth) looks the same to the byte either way, at the preset with the most to draw.
TEST(WorldLook, TheBoxesReadFromATextureDrawTheSamePictureAsInstances) {
    const std::string script =
        "load 0\nframe 3\npref set Load_Things 34\nload 35\nframe 3\nwait 0.2\npress btnSkip\n"
        "set ShooterPlayer.hitPoints 1000000\nframe 3\nscreenshot fight\n";
    Started runs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path d = fresh(std::string("world_look_boxes_") + (i ? "texture" : "instances"),
                                 "[graphics]\npreset = \"high\"\n");
        runs[i] = start(script, d, {},
                        i ? std::vector<std::string>{"--boxes-from-texture"} : std::vector<std::string>{});
    }
    Picture shot[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path d = runs[i].dir;
        const PlayRun r = finish(std::move(runs[i]));
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(shot[i].load(d / "shots" / "fight.png"));
    }
    EXPECT_GT(spread_in(shot[0], {0, 0, kWidth, kHeight}), 10.0) << "nothing drawn";
    ASSERT_EQ(shot[0].rgb.size(), shot[1].rgb.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < shot[0].rgb.size(); ++i)
        differ += shot[0].rgb[i] != shot[1].rgb[i];
    EXPECT_EQ(differ, 0u) << "of " << shot[0].rgb.size() << " channel values";
}

// How much the brightness changes from one pixel to the next across a rectangle: fine detail.
double detail_in(const Picture& p, Box b) {
    double sum = 0;
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x + 1 < b.x1; ++x, ++n)
            sum += std::abs(luma(p, x + 1, y) - luma(p, x, y));
    return sum / n;
}

double mean_in(const Picture& p, Box b) {
    double sum = 0;
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n)
            sum += luma(p, x, y);
    return sum / n;
}

// The world at half the window's pixels a side, stretched over it: the same view, softer, while the
// 2D layer keeps all of them (the kills panel's figures as sharp as at full resolution).
TEST(WorldLook, AtHalfResolutionTheWorldIsSofterAndTheInterfaceAsSharp) {
    const std::string script = kMission0 + "set ShooterPlayer.yaw 180\nframe 3\nscreenshot wall\n";
    constexpr Box kPanel{12, 12, 138, 36};  // the kills panel, top left
    Picture at[2];
    const char* settings[2] = {"", "[graphics]\nresolution = \"50%\"\n"};
    for (int i = 0; i < 2; ++i) {
        const fs::path d = fresh(std::string("world_look_resolution_") + (i ? "half" : "full"), settings[i]);
        const PlayRun r = play(script, d);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(at[i].load(d / "shots" / "wall.png"));
        ASSERT_EQ(at[i].w, kWidth);
    }
    EXPECT_NEAR(mean_in(at[1], kGround), mean_in(at[0], kGround), 8) << "the same view";
    EXPECT_LT(detail_in(at[1], kGround), 0.8 * detail_in(at[0], kGround)) << "the world is not softer";
    EXPECT_GT(detail_in(at[0], kPanel), 1.5) << "no figures in the kills panel";
    EXPECT_NEAR(detail_in(at[1], kPanel), detail_in(at[0], kPanel), 0.15 * detail_in(at[0], kPanel))
        << "the interface is not as sharp";
}

// At high the ground takes its shadows by another way than the boxes (the still scenery's baked, the
// moving boxes' from a map of their own), so both presets with shadows are checked.
class PersonsShadow : public ::testing::TestWithParam<const char*> {};

TEST_P(PersonsShadow, APersonInTheSunCastsAShadowAwayFromIt) {
    const fs::path d = fresh(std::string("world_look_shadow_") + GetParam(),
                             std::string("[graphics]\npreset = \"") + GetParam() + "\"\n");
    const PlayRun r = play(kMission0 + "frame 20\ninput scene\nscreenshot shadow\n", d);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p;
    ASSERT_TRUE(p.load(d / "shots" / "shadow.png"));

    // Where the window's camera puts a point of the ground (as the front end builds its view).
    std::istringstream out(r.out);
    std::string line;
    glm::vec3 eye(0);
    float yaw = 0, pitch = 0;
    std::vector<glm::vec2> enemies;
    while (std::getline(out, line)) {
        char name[64];
        float x = 0, z = 0, hp = 0;
        int alive = 0;
        if (std::sscanf(line.c_str(), "input: eye %f %f %f yaw %f pitch %f", &eye.x, &eye.y, &eye.z, &yaw,
                        &pitch) == 5)
            continue;
        if (std::sscanf(line.c_str(), "input: enemy %63s %f %f hp %f alive %d", name, &x, &z, &hp, &alive) ==
                5 &&
            alive)
            enemies.emplace_back(x, z);
    }
    ASSERT_FALSE(enemies.empty()) << r.out;
    const float y = glm::radians(yaw), pt = glm::radians(pitch);
    const glm::vec3 fwd(std::sin(y) * std::cos(pt), std::sin(pt), std::cos(y) * std::cos(pt));
    const glm::mat4 vp =
        glm::perspective(glm::radians(70.0f), static_cast<float>(kWidth) / kHeight, 0.05f, 400.0f) *
        glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) * glm::lookAt(eye, eye + fwd, glm::vec3(0, 1, 0));
    const auto on_screen = [&](glm::vec3 w, int& px, int& py) {
        const glm::vec4 c = vp * glm::vec4(w, 1);
        if (c.w <= 0) return false;
        px = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kWidth);
        py = static_cast<int>((0.5f - c.y / c.w * 0.5f) * kHeight);
        return px > 2 && px < kWidth - 3 && py > kHeight / 2 && py < kHeight - 3;
    };

    // The sun of the mission's theme; a shadow falls on the ground away from it.
    std::string error;
    auto m = commando::content::load_mission_data(commando::content::mission_file(0), 0, -1, error);
    ASSERT_TRUE(m) << error;
    const float az = glm::radians(m->theme.sun_azimuth);
    const glm::vec3 away(-std::sin(az), 0, -std::cos(az));

    // The nearest enemy both of whose sides are in view: 0.8 m from its feet away from the sun lies
    // the shadow of its body, as far toward the sun the lit ground.
    std::sort(enemies.begin(), enemies.end(), [&](glm::vec2 a, glm::vec2 b) {
        return glm::distance(a, glm::vec2(eye.x, eye.z)) < glm::distance(b, glm::vec2(eye.x, eye.z));
    });
    bool checked = false;
    for (const glm::vec2& e : enemies) {
        const glm::vec3 feet(e.x, 0, e.y);
        int sx, sy, lx, ly;
        if (!on_screen(feet + away * 0.8f, sx, sy) || !on_screen(feet - away * 0.8f, lx, ly)) continue;
        const double shade = mean_near(p, sx, sy), lit = mean_near(p, lx, ly);
        EXPECT_LT(shade, 0.8 * lit) << "the ground away from the sun at (" << sx << ", " << sy << ") is "
                                    << shade << ", toward it at (" << lx << ", " << ly << ") " << lit;
        checked = true;
        break;
    }
    EXPECT_TRUE(checked) << "no enemy stands in view\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(WorldLook, PersonsShadow, ::testing::Values("medium", "high"));

}  // namespace
