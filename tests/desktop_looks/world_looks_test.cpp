// The world drawn from the looks table, without a window: each kind of prop wears its model's colours,
// a spent one its remains, the dummy falls and the door swings once set going, the store's gun and its
// stand come from the table, the gun in view sits in the bottom-right quarter with its hand, and the
// direction arrow floats in view below the crosshair, pointing level toward the nearest target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/looks.h"
#include "desktop/settings.h"
#include "desktop/world.h"

namespace commando::desktop {
namespace {

using content::Model;

std::string hex(const float* c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", static_cast<int>(std::lround(c[0] * 255)),
                  static_cast<int>(std::lround(c[1] * 255)), static_cast<int>(std::lround(c[2] * 255)));
    return s;
}
std::string hex(content::Colour c) {
    const float f[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    return hex(f);
}

// The colours of what the cubes would draw seen from `view_proj`, and empties the queue.
std::set<std::string> drawn(Cubes& cubes, const glm::mat4& view_proj, glm::vec3 eye) {
    cubes.plan(view_proj, eye, 1000);
    std::set<std::string> out;
    for (const Cubes::Instance& i : cubes.planned())
        out.insert(hex(i.colour));
    cubes.clear();
    return out;
}

// The planned box of this colour (the first), or null.
const Cubes::Instance* box_of(const Cubes& cubes, const std::string& colour) {
    for (const Cubes::Instance& i : cubes.planned())
        if (hex(i.colour) == colour) return &i;
    return nullptr;
}

// Every part shows, in its own colour or, for a part of a role, in that role's colour of one of the
// model's variants.
bool wears(const std::set<std::string>& colours, const Model& m) {
    for (const content::ModelPart& p : m.parts) {
        bool shown = colours.count(hex(p.colour)) > 0;
        for (const content::Variant& v : m.variants)
            for (const auto& [role, colour] : v.colours)
                shown = shown || (role == p.role && colours.count(hex(colour)));
        if (!shown) return false;
    }
    return true;
}

class WorldLooks : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto loaded = content::load_looks(content::looks_file(), error);
        ASSERT_TRUE(loaded) << error;
        looks = std::move(*loaded);
        view.theme.mission = true;
        view.theme.item = "laptop";
        world.set_theme(view.theme, &looks);
        view.camera.present = true;
        view.camera.eye = {0, 1.7f, 0};
        view.scene_index = 1;
    }
    view::Prop& prop(view::Kind kind) {
        view::Prop& p = view.props.push();
        p.handle = {static_cast<uint32_t>(view.props.size()), 1};
        p.kind = kind;
        p.position = {0, 0, 6};
        return p;
    }
    // Reads `view` at `time` as after a step, then queues the world at `draw_time`.
    std::set<std::string> step_and_draw(double time, double draw_time) {
        view.time = time;
        world.before_read(view);
        world.after_read(view);
        view.scene_changed = false;
        world.build(view, 1, draw_time, cubes, gun);
        glm::vec3 eye;
        vp = world.view_proj(view, 1, 16.0f / 9.0f, eye);
        cubes.plan(vp, eye, 1000);
        std::set<std::string> out;
        for (const Cubes::Instance& i : cubes.planned())
            out.insert(hex(i.colour));
        return out;
    }
    glm::vec3 view_eye() const { return {view.camera.eye.x, view.camera.eye.y, view.camera.eye.z}; }
    const Model& look(const char* key) {
        const Model* m = looks.model(key);
        EXPECT_NE(m, nullptr) << key;
        static const Model none;
        return m ? *m : none;
    }

    content::Looks looks;
    Settings settings;
    World world{settings};
    view::SceneView view;
    Cubes cubes, gun;
    glm::mat4 vp{1.0f};
};

TEST_F(WorldLooks, EachKindOfPropWearsItsModelAndASpentOneItsRemains) {
    struct Case {
        view::Kind kind;
        bool broken;
        int weapon;
        const char* look;
        const char* gone;  // a model none of whose own colours may show, or null
    };
    const Case cases[] = {
        {view::Kind::Pickup, false, 6, "pickup.sniper gun", nullptr},
        {view::Kind::Pickup, false, -1, "pickup.laptop", nullptr},
        {view::Kind::Dummy, false, -1, "prop.dummy", nullptr},
        {view::Kind::Explosive, false, -1, "prop.oil supply", nullptr},
        {view::Kind::Explosive, true, -1, "model.burnt drum", "prop.oil supply"},
        {view::Kind::Mine, false, -1, "prop.mine", nullptr},
        {view::Kind::Mine, true, -1, "model.crater", "prop.mine"},
        {view::Kind::Door, false, -1, "prop.door", nullptr},
        {view::Kind::Arrow, false, -1, "prop.arrow", nullptr},
        {view::Kind::Marked, false, -1, "prop.marker", nullptr},
        {view::Kind::Spot, false, -1, "prop.spot", nullptr},
        {view::Kind::Server, false, -1, "prop.server", nullptr},
        {view::Kind::BlastTarget, false, -1, "prop.spaceship", nullptr},
        {view::Kind::Debris, false, -1, "prop.tank debris", nullptr},
    };
    for (const Case& c : cases) {
        view.props.clear();
        cubes.clear();
        view::Prop& p = prop(c.kind);
        p.broken = c.broken;
        p.weapon_index = c.weapon;
        p.sniper = c.weapon == 6;
        // The arrow is drawn in view, and only with something to point at.
        if (c.kind == view::Kind::Arrow) prop(view::Kind::Dummy).position = {4, 0, 20};
        auto colours = step_and_draw(1, 1);
        gun.plan(vp, view_eye(), 1000);
        for (const Cubes::Instance& i : gun.planned())
            colours.insert(hex(i.colour));
        gun.clear();
        EXPECT_TRUE(wears(colours, look(c.look))) << c.look;
        if (!c.gone) continue;
        for (const content::ModelPart& part : look(c.gone).parts)
            EXPECT_FALSE(colours.count(hex(part.colour))) << c.gone << "'s " << part.name << " still shows";
    }
}

TEST_F(WorldLooks, SniperTargetsWearTheirOwnBodyAndAReplacedEnemyItsModel) {
    struct Case {
        view::ActorLook body;
        bool replaced;
        const char* look;
        const char* not_look;
    };
    using view::ActorLook;
    const Case cases[] = {{ActorLook::Soldier, false, "enemy.soldier", "enemy.target"},
                          {ActorLook::Target, false, "enemy.target", "enemy.soldier"},
                          {ActorLook::Soldier, true, "model.soldier down", "enemy.soldier"},
                          {ActorLook::Target, true, "model.target down", "enemy.target"}};
    for (const Case& c : cases) {
        view.actors.clear();
        cubes.clear();
        view::Actor& a = view.actors.push();
        a.handle = {1, 1};
        a.position = {0, 0, 6};
        a.look = c.body;
        a.alive = !c.replaced;
        a.replaced = c.replaced;
        const auto colours = step_and_draw(1, 1);
        EXPECT_TRUE(wears(colours, look(c.look))) << c.look;
        EXPECT_FALSE(wears(colours, look(c.not_look))) << c.not_look;
    }
}

TEST_F(WorldLooks, TheDummyFallsAndTheDoorSwingsOnceSetGoingAndStayThere) {
    prop(view::Kind::Dummy);
    prop(view::Kind::Door).position = {3, 0, 6};
    const std::string board = hex(look("prop.dummy").parts[1].colour);
    const std::string leaf = hex(look("prop.door").parts[0].colour);
    step_and_draw(0, 0);
    const float board_up = box_of(cubes, board)->model[13], leaf_x = box_of(cubes, leaf)->model[12];
    cubes.clear();
    // Hit and opened at 1 s; drawn when both animations are over.
    view.props[0].broken = true;
    view.props[1].animating = true;
    step_and_draw(1, 3);
    EXPECT_LT(box_of(cubes, board)->model[13], board_up - 0.8f) << "the board did not come down";
    EXPECT_GT(std::fabs(box_of(cubes, leaf)->model[12] - leaf_x), 0.5f) << "the leaf did not swing";
    // The door's animator stopping leaves it open.
    cubes.clear();
    view.props[1].animating = false;
    step_and_draw(4, 4);
    EXPECT_GT(std::fabs(box_of(cubes, leaf)->model[12] - leaf_x), 0.5f) << "the door closed again";
}

TEST_F(WorldLooks, TheArrowFloatsInViewAndPointsLevelTowardTheNearestTarget) {
    const std::string yellow = hex(look("prop.arrow").parts[0].colour);
    auto width = [](const Cubes::Instance& i) {
        return glm::length(glm::vec3(i.model[0], i.model[1], i.model[2]));
    };
    // The target of the target phase, and a nearer or farther dummy that must not win: one already hit,
    // or one farther off.
    struct Case {
        const char* what;
        glm::vec3 eye, forward;
        bool enemy;  // the target is a target enemy rather than a dummy
        platform::Vec3 target, other;
        bool other_hit;
    };
    const Case cases[] = {
        {"a dummy ahead-left, looking along +z",
         {0, 1.7f, 0},
         {0, 0, 1},
         false,
         {-20, 0, 30},
         {40, 0, 60},
         false},
        {"an enemy behind-right, looking down along +x",
         {5, 1.6f, 19},
         {0.8f, -0.4f, 0.2f},
         true,
         {10, 0, -10},
         {9, 0, 22},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.props.clear();
        view.actors.clear();
        cubes.clear();
        gun.clear();
        view.camera.eye = {c.eye.x, c.eye.y, c.eye.z};
        view.camera.forward = {c.forward.x, c.forward.y, c.forward.z};
        // The scene leaves the arrow's object at the origin, facing +z.
        prop(view::Kind::Arrow).position = {0, 0, 0};
        if (c.enemy) {
            view::Actor& a = view.actors.push();
            a.handle = {100, 1};
            a.position = c.target;
            a.look = view::ActorLook::Target;
        } else {
            prop(view::Kind::Dummy).position = c.target;
        }
        view::Prop& other = prop(view::Kind::Dummy);
        other.position = c.other;
        other.broken = c.other_hit;
        step_and_draw(1, 1);
        gun.plan(vp, view_eye(), 1000);
        const Cubes::Instance* shaft = nullptr;
        const Cubes::Instance* head = nullptr;
        for (const Cubes::Instance& i : gun.planned()) {
            if (hex(i.colour) != yellow) continue;
            // The shaft is the narrower part (the plan orders the parts by distance, not as queued).
            if (!shaft) {
                shaft = &i;
            } else {
                head = &i;
                if (width(*head) < width(*shaft)) std::swap(shaft, head);
            }
            // Every corner in front of the eye, on screen and below the crosshair.
            for (int k = 0; k < 8; ++k) {
                const glm::vec4 corner((k & 1) - 0.5f, ((k >> 1) & 1) - 0.5f, ((k >> 2) & 1) - 0.5f, 1);
                const glm::vec4 clip = vp * glm::make_mat4(i.model) * corner;
                ASSERT_GT(clip.w, 0.1f) << "a part behind the eye";
                EXPECT_LT(std::fabs(clip.x / clip.w), 0.9f) << "a part off the side of the screen";
                EXPECT_LT(clip.y / clip.w, -0.1f) << "a part over the crosshair";
                EXPECT_GT(clip.y / clip.w, -0.95f) << "a part off the bottom of the screen";
            }
        }
        ASSERT_TRUE(shaft && head) << "the arrow is not drawn in view";
        for (const Cubes::Instance& i : cubes.planned())
            EXPECT_NE(hex(i.colour), yellow) << "the arrow is drawn in the world too";
        // Level, and from its tail to its head toward the target.
        const glm::vec3 along(head->model[12] - shaft->model[12], head->model[13] - shaft->model[13],
                              head->model[14] - shaft->model[14]);
        EXPECT_NEAR(along.y, 0, 1e-4f);
        const glm::vec2 points = glm::normalize(glm::vec2(along.x, along.z));
        const glm::vec2 want =
            glm::normalize(glm::vec2(c.target.x - shaft->model[12], c.target.z - shaft->model[14]));
        EXPECT_GT(glm::dot(points, want), 0.995f)
            << "points (" << points.x << ", " << points.y << "), the target lies (" << want.x << ", "
            << want.y << ")";
    }
    // With every target down there is nothing to point at.
    view.actors.clear();
    for (view::Prop& p : view.props)
        p.broken = p.kind == view::Kind::Dummy;
    gun.clear();
    cubes.clear();
    step_and_draw(2, 2);
    EXPECT_EQ(gun.queued(), 0u);
}

TEST_F(WorldLooks, TheMinesFuseBlinks) {
    prop(view::Kind::Mine);
    const Model& mine = look("prop.mine");
    ASSERT_GE(mine.blink_part, 0);
    const std::string fuse = hex(mine.parts[static_cast<std::size_t>(mine.blink_part)].colour);
    const std::string dark = hex(mine.blink_colour);
    const double half = mine.blink_seconds / 2;
    auto lit = step_and_draw(1, 1 + half * 0.5);
    cubes.clear();
    auto unlit = step_and_draw(1, 1 + half * 1.5);
    EXPECT_TRUE(lit.count(fuse) && !lit.count(dark));
    EXPECT_TRUE(unlit.count(dark) && !unlit.count(fuse));
}

TEST_F(WorldLooks, TheStoresGunAndStandComeFromTheTableWithoutTheHand) {
    glm::mat4 store_vp;
    World::build_store_gun(&looks, 0, 0, cubes, store_vp, 600.0f / 340.0f);
    const auto colours = drawn(cubes, store_vp, glm::vec3(0, 0.5f, -2.3f));
    EXPECT_TRUE(wears(colours, look("gun.Pistol")));
    EXPECT_TRUE(wears(colours, look("prop.gun stand")));
    for (const content::ModelPart& part : look("model.hand").parts)
        EXPECT_FALSE(colours.count(hex(part.colour))) << part.name << " shows in the store";
}

// Each of the store's guns, at any point of its turn, rests by its lowest part on the stand's top (just
// above it, over the top's footprint) and stays wholly in frame.
TEST_F(WorldLooks, TheStoresGunsRestOnTheStandAndStayInFrame) {
    std::set<std::string> stand_colours;
    for (const content::ModelPart& p : look("prop.gun stand").parts)
        stand_colours.insert(hex(p.colour));
    const char* guns[] = {"Pistol", "Mp4", "Mp5", "Ak47", "Shotgun"};
    for (int index = 0; index < 5; ++index) {
        const Model& gun = look((std::string("gun.") + guns[index]).c_str());
        for (const content::ModelPart& p : gun.parts)
            ASSERT_FALSE(stand_colours.count(hex(p.colour)))
                << guns[index] << " shares a colour with the stand";
        for (double time : {0.0, 1.1, 2.3, 4.5, 6.7}) {
            const std::string at = std::string(guns[index]) + " at " + std::to_string(time);
            glm::mat4 vp;
            World::build_store_gun(&looks, index, time, cubes, vp, 600.0f / 340.0f);
            cubes.plan(vp, glm::vec3(0, 0.5f, -2.3f), 1000);
            float gun_bottom = 1e9f, top_y = -1e9f;
            glm::vec3 resting{};
            glm::mat4 top{};
            std::size_t gun_boxes = 0;
            for (const Cubes::Instance& box : cubes.planned()) {
                const glm::mat4 m = glm::make_mat4(box.model);
                if (stand_colours.count(hex(box.colour))) {
                    if (const float y = (m * glm::vec4(0, 0.5f, 0, 1)).y; y > top_y) top_y = y, top = m;
                    continue;
                }
                ++gun_boxes;
                for (int c = 0; c < 8; ++c) {
                    const glm::vec4 corner =
                        m * glm::vec4(c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f, 1);
                    const glm::vec4 clip = vp * corner;
                    EXPECT_LE(std::abs(clip.x), clip.w) << at << ": out of frame";
                    EXPECT_LE(std::abs(clip.y), clip.w) << at << ": out of frame";
                    if (corner.y < gun_bottom) gun_bottom = corner.y, resting = glm::vec3(m[3]);
                }
            }
            EXPECT_EQ(gun_boxes, gun.parts.size()) << at << ": a part is out of view";
            EXPECT_GE(gun_bottom, top_y) << at << ": sinks into the stand";
            EXPECT_LE(gun_bottom, top_y + 0.02f) << at << ": floats over the stand";
            const glm::vec4 under = glm::inverse(top) * glm::vec4(resting, 1);
            EXPECT_LE(std::abs(under.x), 0.5f) << at << ": beside the stand";
            EXPECT_LE(std::abs(under.z), 0.5f) << at << ": beside the stand";
            cubes.clear();
        }
    }
}

TEST_F(WorldLooks, TheGunInViewSitsInTheBottomRightQuarterWithItsHand) {
    view.player.present = true;
    view.player.weapon_index = 0;
    for (const char* weapon : {"Pistol", "Mp4", "Mp5", "Ak47", "Shotgun", "M16", "Sniper"}) {
        view.player.weapon = weapon;
        step_and_draw(1, 1);
        cubes.clear();
        glm::vec3 eye;
        const glm::mat4 m = world.view_proj(view, 1, 16.0f / 9.0f, eye);
        gun.plan(m, eye, 1000);
        ASSERT_FALSE(gun.planned().empty()) << weapon;
        std::set<std::string> colours;
        for (const Cubes::Instance& i : gun.planned()) {
            colours.insert(hex(i.colour));
            const glm::vec4 c = m * glm::vec4(i.model[12], i.model[13], i.model[14], 1);
            if (c.w <= 0) continue;  // a part reaching behind the eye (a rifle's stock)
            EXPECT_GT(c.x / c.w, 0.0f) << weapon << ": a part left of the crosshair";
            EXPECT_LT(c.y / c.w, 0.0f) << weapon << ": a part above the crosshair";
        }
        EXPECT_TRUE(wears(colours, look((std::string("gun.") + weapon).c_str()))) << weapon;
        EXPECT_TRUE(wears(colours, look("model.hand"))) << weapon;
        gun.clear();
    }
}

TEST_F(WorldLooks, TheGunInViewTurnsWithTheViewBetweenSteps) {
    view.player.present = true;
    view.player.weapon_index = 0;
    view.player.weapon = "Mp4";
    // Where the gun's parts land on screen, drawn `alpha` of the way from the last step to this one.
    auto on_screen = [&](float alpha) {
        world.build(view, alpha, 1, cubes, gun);
        glm::vec3 eye;
        const glm::mat4 m = world.view_proj(view, alpha, 16.0f / 9.0f, eye);
        gun.plan(m, eye, 1000);
        std::vector<glm::vec3> at;
        for (const Cubes::Instance& i : gun.planned()) {
            const glm::vec4 c = m * glm::vec4(i.model[12], i.model[13], i.model[14], 1);
            at.emplace_back(c.x / c.w, c.y / c.w, c.z / c.w);
        }
        std::sort(at.begin(), at.end(),
                  [](glm::vec3 a, glm::vec3 b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
        cubes.clear();
        gun.clear();
        return at;
    };
    auto read = [&](platform::Vec3 forward) {
        world.before_read(view);
        view.camera.forward = forward;
        world.after_read(view);
        view.scene_changed = false;
    };
    // Half way through a quarter turn, and standing still looking the way it is half way.
    read({0, 0, 1});
    read({1, 0, 0});
    const auto turning = on_screen(0.5f);
    const float h = std::sqrt(0.5f);
    read({h, 0, h});
    read({h, 0, h});
    const auto still = on_screen(1);
    ASSERT_EQ(turning.size(), still.size());
    ASSERT_FALSE(still.empty());
    for (std::size_t i = 0; i < still.size(); ++i)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(turning[i][k], still[i][k], 1e-3f) << "part " << i << " axis " << k;
}

}  // namespace
}  // namespace commando::desktop
