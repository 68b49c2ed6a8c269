#include <gtest/gtest.h>

#include <set>
#include <string>

#include "desktop/captions.h"
#include "desktop/palette.h"

namespace commando::desktop {
namespace {

std::string text(const Caption& c) {
    char buf[64];
    return std::string(buf, format_caption(c, buf));
}

view::Sound& sound(view::SceneView& v, const char* clip, view::Vec3 at, float seconds,
                   bool positional = true) {
    view::Sound& s = v.sounds.push();
    s.clip = clip;
    s.position = at;
    s.seconds = seconds;
    s.positional = positional;
    return s;
}

TEST(Captions, SoundCuesAreCaptionedWithTheirSideForTheirDuration) {
    view::SceneView v;
    v.scene_changed = false;
    v.camera.present = true;
    v.camera.eye = {0, 1.6f, 0};
    v.camera.yaw = 90;  // looking along +x: +z is on the left
    sound(v, "enemy_shot", {0, 1, 10}, 0.3f);
    sound(v, "blast", {20, 0, 0}, 3.0f);
    sound(v, "shot/Pistol", {0, 1.6f, 0.2f}, 0.2f);  // the player's own gun: no side
    sound(v, "click", {}, 0.1f, false);              // an interface click carries nothing
    Captions c;
    c.step(v, 0);
    ASSERT_EQ(c.shown().size(), 3u);
    EXPECT_EQ(text(c.shown()[0]), "[Enemy gunfire, left]");
    EXPECT_EQ(text(c.shown()[1]), "[Explosion, ahead]");
    EXPECT_EQ(text(c.shown()[2]), "[Gunfire]");
    // The same cue again while shown counts up.
    v.sounds.clear();
    sound(v, "enemy_shot", {0, 1, 12}, 0.3f);
    c.step(v, 0.5f);
    EXPECT_EQ(text(c.shown()[0]), "[Enemy gunfire, left] x2");
    // Short sounds stay up long enough to read; long ones as long as they play.
    v.sounds.clear();
    c.step(v, 1.51f);
    ASSERT_EQ(c.shown().size(), 1u);
    EXPECT_EQ(c.shown()[0].kind, CaptionKind::blast);
    c.step(v, 2.0f);
    EXPECT_TRUE(c.shown().empty());
}

// A sound the game stops before its clip's end (the briefing's typing, an hour long, stopped when its
// text is out) takes its caption with it; a new scene starts with no captions.
TEST(Captions, GoWhenTheirSoundIsStoppedAndWithTheScene) {
    view::SceneView v;
    v.scene_changed = false;
    Captions c;
    sound(v, "typing", {}, 3600, false).source = {3, 1};
    sound(v, "pickup", {}, 0.3f, false).source = {4, 1};
    c.step(v, 0);
    ASSERT_EQ(c.shown().size(), 2u);
    v.sounds.clear();
    v.sounds_ended.push().source = {3, 2};  // another object in the same slot: not this sound
    c.step(v, 0.1f);
    ASSERT_EQ(c.shown().size(), 2u);
    v.sounds_ended.clear();
    v.sounds_ended.push().source = {3, 1};
    c.step(v, 0.1f);
    ASSERT_EQ(c.shown().size(), 1u);
    EXPECT_EQ(c.shown()[0].kind, CaptionKind::pickup);
    v.sounds_ended.clear();
    v.scene_changed = true;
    c.step(v, 0.1f);
    EXPECT_TRUE(c.shown().empty());
}

TEST(Captions, SidesAndAFullList) {
    const view::Vec3 eye{5, 0, 5};
    EXPECT_EQ(side_of(eye, 0, {5, 0, 9}), CaptionSide::ahead);
    EXPECT_EQ(side_of(eye, 0, {5, 0, 1}), CaptionSide::behind);
    EXPECT_EQ(side_of(eye, 0, {9, 0, 5}), CaptionSide::right);
    EXPECT_EQ(side_of(eye, 0, {1, 0, 5}), CaptionSide::left);
    EXPECT_EQ(side_of(eye, 180, {1, 0, 5}), CaptionSide::right);
    EXPECT_EQ(side_of(eye, 0, {5, 9, 5}), CaptionSide::none);  // straight above

    view::SceneView v;
    v.scene_changed = false;
    Captions c;
    const char* clips[] = {"typing", "pickup", "door", "alarm", "hit", "blast", "shot/Mp4", "enemy_shot"};
    for (int i = 0; i < 8; ++i) {
        v.sounds.clear();
        sound(v, clips[i], {}, 2.0f + static_cast<float>(i), false);
        c.step(v, 0);
    }
    ASSERT_EQ(c.shown().size(), kMaxCaptions);
    std::set<CaptionKind> kinds;
    for (const Caption& cap : c.shown())
        kinds.insert(cap.kind);
    EXPECT_FALSE(kinds.count(CaptionKind::typing));  // the shortest-lived made room
    EXPECT_TRUE(kinds.count(CaptionKind::enemy_fire));
    char tiny[4];
    EXPECT_EQ(format_caption(c.shown()[0], tiny), 3u);
}

TEST(Palette, ColourBlindSafePaletteKeepsRolesApartAndShapesCarryMeaning) {
    // The roles a player must tell apart at a glance differ in each palette, and the markers by shape.
    const Role apart[] = {Role::enemy, Role::player, Role::pickup, Role::objective, Role::hazard};
    for (Palette p : {Palette::standard, Palette::colour_blind})
        for (Role a : apart)
            for (Role b : apart)
                if (a != b) {
                    EXPECT_NE(colour(p, a), colour(p, b));
                    EXPECT_NE(marker_shape(a), marker_shape(b));
                }
    EXPECT_NE(colour(Palette::standard, Role::enemy), colour(Palette::colour_blind, Role::enemy));
    // Health levels by fraction, and the two ends differ in lightness, not only hue.
    EXPECT_EQ(health_role(100, 100), Role::health_good);
    EXPECT_EQ(health_role(40, 100), Role::health_low);
    EXPECT_EQ(health_role(10, 100), Role::health_danger);
    EXPECT_EQ(health_role(10, 0), Role::health_danger);
    const auto light = [](Rgba c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
    EXPECT_GT(std::abs(light(colour(Palette::colour_blind, Role::health_good)) -
                       light(colour(Palette::colour_blind, Role::health_danger))),
              30);
}

}  // namespace
}  // namespace commando::desktop
